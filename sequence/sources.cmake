# Sequence naming, frame mapping, the particle frame formats and the check of
# a whole sequence on disk (read by a few threads).
target_sources(kestrano_formats PRIVATE
    ${PROJECT_SOURCE_DIR}/sequence/frame_file_type.cpp
    ${PROJECT_SOURCE_DIR}/sequence/sequence_path.cpp
    ${PROJECT_SOURCE_DIR}/sequence/sequence_type.cpp
    ${PROJECT_SOURCE_DIR}/sequence/frame_range.cpp
    ${PROJECT_SOURCE_DIR}/sequence/frame_mapping.cpp
    ${PROJECT_SOURCE_DIR}/sequence/particle_bin.cpp
    ${PROJECT_SOURCE_DIR}/sequence/particle_bin_read.cpp
    ${PROJECT_SOURCE_DIR}/sequence/particle_bin_write.cpp
    ${PROJECT_SOURCE_DIR}/sequence/particle_bin_format.cpp
    ${PROJECT_SOURCE_DIR}/sequence/mesh_frame_formats.cpp
    ${PROJECT_SOURCE_DIR}/sequence/frame_format_table.cpp
    ${PROJECT_SOURCE_DIR}/sequence/frame_extent.cpp
    ${PROJECT_SOURCE_DIR}/sequence/sequence_check.cpp)
