# The mesh importer's servers (importer, replacement handler, loader, panel)
# and the manager's Mesh Import and Mesh Export tabs, the export with its run.
target_sources(kestrano_module_code PRIVATE
    ${PROJECT_SOURCE_DIR}/mesh/frame_hand_over.cpp
    ${PROJECT_SOURCE_DIR}/mesh/mesh_export_analysis.cpp
    ${PROJECT_SOURCE_DIR}/mesh/mesh_export_frame.cpp
    ${PROJECT_SOURCE_DIR}/mesh/mesh_export_run.cpp
    ${PROJECT_SOURCE_DIR}/mesh/mesh_export_settings.cpp
    ${PROJECT_SOURCE_DIR}/mesh/mesh_export_tab.cpp
    ${PROJECT_SOURCE_DIR}/mesh/mesh_export_texture.cpp
    ${PROJECT_SOURCE_DIR}/mesh/mesh_import_block.cpp
    ${PROJECT_SOURCE_DIR}/mesh/mesh_import_instance.cpp
    ${PROJECT_SOURCE_DIR}/mesh/mesh_import_panel.cpp
    ${PROJECT_SOURCE_DIR}/mesh/mesh_import_server.cpp
    ${PROJECT_SOURCE_DIR}/mesh/mesh_import_tab.cpp
    ${PROJECT_SOURCE_DIR}/mesh/mesh_loader.cpp
    ${PROJECT_SOURCE_DIR}/mesh/mesh_loader_server.cpp
    ${PROJECT_SOURCE_DIR}/mesh/mesh_replacement.cpp
    ${PROJECT_SOURCE_DIR}/mesh/pending_mesh.cpp
    ${PROJECT_SOURCE_DIR}/mesh/surface_hand_over.cpp
    ${PROJECT_SOURCE_DIR}/mesh/surface_save.cpp
)
