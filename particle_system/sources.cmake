# The particle-system record an importer fills and the module-wide registry
# through which the display, the node and the other tools read it.
target_sources(kestrano_module_code PRIVATE
    ${PROJECT_SOURCE_DIR}/particle_system/particle_system_record.cpp
    ${PROJECT_SOURCE_DIR}/particle_system/particle_system_registry.cpp
)
