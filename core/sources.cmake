# Shared building blocks of the format code: texts, item list, byte cursor, files.
target_sources(kestrano_formats PRIVATE
    ${PROJECT_SOURCE_DIR}/core/string_setting.cpp
    ${PROJECT_SOURCE_DIR}/core/path_text.cpp
    ${PROJECT_SOURCE_DIR}/core/level_of_detail.cpp
    ${PROJECT_SOURCE_DIR}/core/file_stream.cpp
    ${PROJECT_SOURCE_DIR}/core/file_bytes.cpp
    ${PROJECT_SOURCE_DIR}/core/whole_file_commit.cpp
    ${PROJECT_SOURCE_DIR}/core/exclusive_file.cpp
    ${PROJECT_SOURCE_DIR}/core/write_status.cpp
    ${PROJECT_SOURCE_DIR}/core/block_writer.cpp
    ${PROJECT_SOURCE_DIR}/core/number_text.cpp
    ${PROJECT_SOURCE_DIR}/core/large_buffer.cpp
    ${PROJECT_SOURCE_DIR}/core/read_result.cpp
    ${PROJECT_SOURCE_DIR}/core/input_file.cpp
    ${PROJECT_SOURCE_DIR}/core/path_problem.cpp
    ${PROJECT_SOURCE_DIR}/core/export_outcome.cpp
    ${PROJECT_SOURCE_DIR}/core/frame_file_name.cpp
    ${PROJECT_SOURCE_DIR}/core/physical_memory.cpp)
