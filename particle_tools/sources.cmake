target_sources(kestrano_module_code PRIVATE
    ${PROJECT_SOURCE_DIR}/particle_tools/attribute_info_server.cpp
    ${PROJECT_SOURCE_DIR}/particle_tools/particle_display_block.cpp
    ${PROJECT_SOURCE_DIR}/particle_tools/particle_display_draw.cpp
    ${PROJECT_SOURCE_DIR}/particle_tools/host_particle_values.cpp
    ${PROJECT_SOURCE_DIR}/particle_tools/particle_display_instance.cpp
    ${PROJECT_SOURCE_DIR}/particle_tools/particle_display_panel.cpp
    ${PROJECT_SOURCE_DIR}/particle_tools/particle_display_server.cpp
    ${PROJECT_SOURCE_DIR}/particle_tools/particle_spot_match.cpp
    ${PROJECT_SOURCE_DIR}/particle_tools/particle_spot_index.cpp
    ${PROJECT_SOURCE_DIR}/particle_tools/particle_node_block.cpp
    ${PROJECT_SOURCE_DIR}/particle_tools/particle_node_instance.cpp
    ${PROJECT_SOURCE_DIR}/particle_tools/particle_node_panel.cpp
    ${PROJECT_SOURCE_DIR}/particle_tools/particle_node_server.cpp
)
