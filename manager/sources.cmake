# The plug-in manager RERevezuv: its panel, the tab interface, its saved block
# and item tables. The tabs live beside their subsystems.
target_sources(kestrano_module_code PRIVATE
    ${PROJECT_SOURCE_DIR}/manager/item_tables.cpp
    ${PROJECT_SOURCE_DIR}/manager/manager_panel.cpp
    ${PROJECT_SOURCE_DIR}/manager/manager_instance.cpp
    ${PROJECT_SOURCE_DIR}/manager/manager_server.cpp
)
