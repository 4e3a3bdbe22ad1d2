# Mesh frame formats (.bin, .md), object files read as frames and written,
# and surface files.
target_sources(kestrano_formats PRIVATE
    ${PROJECT_SOURCE_DIR}/mesh/frame_bytes.cpp
    ${PROJECT_SOURCE_DIR}/mesh/frame_source.cpp
    ${PROJECT_SOURCE_DIR}/mesh/mesh_bin_read.cpp
    ${PROJECT_SOURCE_DIR}/mesh/mesh_bin_write.cpp
    ${PROJECT_SOURCE_DIR}/mesh/corner_lookup.cpp
    ${PROJECT_SOURCE_DIR}/mesh/md_channel_table.cpp
    ${PROJECT_SOURCE_DIR}/mesh/md_read.cpp
    ${PROJECT_SOURCE_DIR}/mesh/lwo_write.cpp
    ${PROJECT_SOURCE_DIR}/mesh/lwo_frame_read.cpp
    ${PROJECT_SOURCE_DIR}/mesh/surface_file_read.cpp)
