# The particle importer: frame caches, evaluation, host particle system, panel,
# and the manager's Particle Import tab.
target_sources(kestrano_module_code PRIVATE
    ${PROJECT_SOURCE_DIR}/particle_import/neighbour_index.cpp
    ${PROJECT_SOURCE_DIR}/particle_import/blocked_gather.cpp
    ${PROJECT_SOURCE_DIR}/particle_import/sequence_on_disk.cpp
    ${PROJECT_SOURCE_DIR}/particle_import/frame_cache.cpp
    ${PROJECT_SOURCE_DIR}/particle_import/frame_demand.cpp
    ${PROJECT_SOURCE_DIR}/particle_import/particle_evaluation.cpp
    ${PROJECT_SOURCE_DIR}/particle_import/pending_import.cpp
    ${PROJECT_SOURCE_DIR}/particle_import/particle_import_block.cpp
    ${PROJECT_SOURCE_DIR}/particle_import/particle_import_instance.cpp
    ${PROJECT_SOURCE_DIR}/particle_import/particle_import_panel.cpp
    ${PROJECT_SOURCE_DIR}/particle_import/particle_import_server.cpp
    ${PROJECT_SOURCE_DIR}/particle_import/particle_import_tab.cpp
)
