# The Particle Export tab: its settings, saved block, panel and export run.
target_sources(kestrano_module_code PRIVATE
    ${PROJECT_SOURCE_DIR}/particle_export/frame_statistics.cpp
    ${PROJECT_SOURCE_DIR}/particle_export/particle_file_settings.cpp
    ${PROJECT_SOURCE_DIR}/particle_export/particle_export_setup.cpp
    ${PROJECT_SOURCE_DIR}/particle_export/particle_export_run.cpp
    ${PROJECT_SOURCE_DIR}/particle_export/particle_export_tab.cpp
)
