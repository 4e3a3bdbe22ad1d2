# The SD animation file format: records, sizes and positions, reader and writer.
target_sources(kestrano_formats PRIVATE
    ${PROJECT_SOURCE_DIR}/sd_format/sd_file.cpp
    ${PROJECT_SOURCE_DIR}/sd_format/sd_file_read.cpp
    ${PROJECT_SOURCE_DIR}/sd_format/sd_file_write.cpp
    ${PROJECT_SOURCE_DIR}/sd_format/sd_sizes.cpp
    ${PROJECT_SOURCE_DIR}/sd_format/sd_object_table.cpp
    ${PROJECT_SOURCE_DIR}/sd_format/sd_name.cpp
    ${PROJECT_SOURCE_DIR}/sd_format/sd_camera_angles.cpp
    ${PROJECT_SOURCE_DIR}/sd_format/sd_stored_object.cpp)
