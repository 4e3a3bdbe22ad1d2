# The composition root: the module descriptor and the server table, the one
# place that names every subsystem. Only the plug-in module itself holds it.
target_sources(kestrano_module PRIVATE
    ${PROJECT_SOURCE_DIR}/module/module_descriptor.cpp
    ${PROJECT_SOURCE_DIR}/module/server_table.cpp
    ${PROJECT_SOURCE_DIR}/host/library_entry.cpp
)
# The manager's tab rows join the manager and the tabs in the module code, so
# that a test's manager finds the module's tabs as the module's does.
target_sources(kestrano_module_code PRIVATE ${PROJECT_SOURCE_DIR}/module/manager_tabs.cpp)
