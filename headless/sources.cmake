# The headless host: a library that sees hostapi/ and the standard library
# only, and the kestrano-host program.
add_library(kestrano_headless STATIC
    ${PROJECT_SOURCE_DIR}/headless/classic_panels.cpp
    ${PROJECT_SOURCE_DIR}/headless/command_runner.cpp
    ${PROJECT_SOURCE_DIR}/headless/envelopes.cpp
    ${PROJECT_SOURCE_DIR}/headless/fifo.cpp
    ${PROJECT_SOURCE_DIR}/headless/frozen_geometry.cpp
    ${PROJECT_SOURCE_DIR}/headless/peak_memory.cpp
    ${PROJECT_SOURCE_DIR}/headless/form_panels.cpp
    ${PROJECT_SOURCE_DIR}/headless/handler_classes.cpp
    ${PROJECT_SOURCE_DIR}/headless/huge_pages.cpp
    ${PROJECT_SOURCE_DIR}/headless/host.cpp
    ${PROJECT_SOURCE_DIR}/headless/host_kind.cpp
    ${PROJECT_SOURCE_DIR}/headless/host_verbs.cpp
    ${PROJECT_SOURCE_DIR}/headless/images.cpp
    ${PROJECT_SOURCE_DIR}/headless/item_motion.cpp
    ${PROJECT_SOURCE_DIR}/headless/item_instances.cpp
    ${PROJECT_SOURCE_DIR}/headless/json_text.cpp
    ${PROJECT_SOURCE_DIR}/headless/master_handlers.cpp
    ${PROJECT_SOURCE_DIR}/headless/nearest_name.cpp
    ${PROJECT_SOURCE_DIR}/headless/message_log.cpp
    ${PROJECT_SOURCE_DIR}/headless/module_library.cpp
    ${PROJECT_SOURCE_DIR}/headless/module_servers.cpp
    ${PROJECT_SOURCE_DIR}/headless/object_file.cpp
    ${PROJECT_SOURCE_DIR}/headless/object_import_builder.cpp
    ${PROJECT_SOURCE_DIR}/headless/object_verbs.cpp
    ${PROJECT_SOURCE_DIR}/headless/objects.cpp
    ${PROJECT_SOURCE_DIR}/headless/motion_commands.cpp
    ${PROJECT_SOURCE_DIR}/headless/motion_verbs.cpp
    ${PROJECT_SOURCE_DIR}/headless/panel_verbs.cpp
    ${PROJECT_SOURCE_DIR}/headless/particle_systems.cpp
    ${PROJECT_SOURCE_DIR}/headless/progress_monitors.cpp
    ${PROJECT_SOURCE_DIR}/headless/render_pass.cpp
    ${PROJECT_SOURCE_DIR}/headless/textures.cpp
    ${PROJECT_SOURCE_DIR}/headless/vertex_map_ids.cpp
    ${PROJECT_SOURCE_DIR}/headless/report_verbs.cpp
    ${PROJECT_SOURCE_DIR}/headless/ring.cpp
    ${PROJECT_SOURCE_DIR}/headless/scene.cpp
    ${PROJECT_SOURCE_DIR}/headless/scene_commands.cpp
    ${PROJECT_SOURCE_DIR}/headless/scene_file.cpp
    ${PROJECT_SOURCE_DIR}/headless/scene_verbs.cpp
    ${PROJECT_SOURCE_DIR}/headless/script.cpp
    ${PROJECT_SOURCE_DIR}/headless/script_words.cpp
    ${PROJECT_SOURCE_DIR}/headless/service_directory.cpp
    ${PROJECT_SOURCE_DIR}/headless/shared_library.cpp
    ${PROJECT_SOURCE_DIR}/headless/states.cpp)
target_include_directories(kestrano_headless PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kestrano_headless PUBLIC ${CMAKE_DL_LIBS})
target_compile_options(kestrano_headless PRIVATE ${KESTRANO_OUTSIDE_MODULE_OPTIONS})

add_executable(kestrano-host
    ${PROJECT_SOURCE_DIR}/headless/frame_dump.cpp
    ${PROJECT_SOURCE_DIR}/headless/dump_options.cpp
    ${PROJECT_SOURCE_DIR}/headless/host_command_line.cpp
    ${PROJECT_SOURCE_DIR}/headless/open_failure.cpp
    ${PROJECT_SOURCE_DIR}/headless/mesh_frame_dump.cpp
    ${PROJECT_SOURCE_DIR}/headless/sd_file_dump.cpp
    ${PROJECT_SOURCE_DIR}/headless/sequence_check.cpp
    ${PROJECT_SOURCE_DIR}/headless/terminal.cpp
    ${PROJECT_SOURCE_DIR}/headless/kestrano_host_main.cpp)
find_package(Threads REQUIRED)
target_link_libraries(kestrano-host PRIVATE kestrano_headless kestrano_formats Threads::Threads)
target_compile_options(kestrano-host PRIVATE ${KESTRANO_OUTSIDE_MODULE_OPTIONS})
include(${PROJECT_SOURCE_DIR}/headless/cli11.cmake)
target_link_libraries(kestrano-host PRIVATE kestrano_cli11)
include(${PROJECT_SOURCE_DIR}/headless/drawing.cmake)
include(${PROJECT_SOURCE_DIR}/headless/panel_pictures.cmake)
