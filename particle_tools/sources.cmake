target_sources(kestrano_module_code PRIVATE
    ${PROJECT_SOURCE_DIR}/particle_tools/attribute_info_server.cpp
)
