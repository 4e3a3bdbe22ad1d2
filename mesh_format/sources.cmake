# Mesh frame formats (.bin, .md), object files read as frames and written,
# and surface files.
target_sources(kestrano_formats PRIVATE
    ${PROJECT_SOURCE_DIR}/mesh_format/frame_bytes.cpp
    ${PROJECT_SOURCE_DIR}/mesh_format/frame_source.cpp
    ${PROJECT_SOURCE_DIR}/mesh_format/mesh_bin_read.cpp
    ${PROJECT_SOURCE_DIR}/mesh_format/mesh_bin_write.cpp
    ${PROJECT_SOURCE_DIR}/mesh_format/corner_lookup.cpp
    ${PROJECT_SOURCE_DIR}/mesh_format/md_channel_table.cpp
    ${PROJECT_SOURCE_DIR}/mesh_format/md_read.cpp
    ${PROJECT_SOURCE_DIR}/mesh_format/lwo_write.cpp
    ${PROJECT_SOURCE_DIR}/mesh_format/lwo_frame_read.cpp
    ${PROJECT_SOURCE_DIR}/mesh_format/surface_file_read.cpp)
