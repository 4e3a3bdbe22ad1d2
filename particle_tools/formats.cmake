target_sources(kestrano_formats PRIVATE
    ${PROJECT_SOURCE_DIR}/particle_tools/particle_attribute_stats.cpp
    ${PROJECT_SOURCE_DIR}/particle_tools/attribute_report.cpp
)
