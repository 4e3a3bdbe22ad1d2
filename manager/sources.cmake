# The plug-in manager RERevezuv: its panel, tabs, saved block and item tables.
target_sources(kestrano_module_code PRIVATE
    ${PROJECT_SOURCE_DIR}/manager/item_tables.cpp
    ${PROJECT_SOURCE_DIR}/manager/mesh_import_tab.cpp
    ${PROJECT_SOURCE_DIR}/manager/particle_import_tab.cpp
    ${PROJECT_SOURCE_DIR}/manager/manager_panel.cpp
    ${PROJECT_SOURCE_DIR}/manager/manager_instance.cpp
    ${PROJECT_SOURCE_DIR}/manager/manager_server.cpp
)
