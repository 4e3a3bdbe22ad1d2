# VX_SDAnim: the animated object's file side, saved block, registry, instance, panel and server;
# the SD Import tab: its settings, texture set-up, import run and panel; the SD Export tab: the
# objects listed, the settings and block, the list's actions and the export run.
target_sources(kestrano_module_code PRIVATE
    ${PROJECT_SOURCE_DIR}/sd/sd_frame_mapping.cpp
    ${PROJECT_SOURCE_DIR}/sd/sd_key_angles.cpp
    ${PROJECT_SOURCE_DIR}/sd/sd_animation.cpp
    ${PROJECT_SOURCE_DIR}/sd/sd_anim_block.cpp
    ${PROJECT_SOURCE_DIR}/sd/sd_anim_registry.cpp
    ${PROJECT_SOURCE_DIR}/sd/sd_anim_instance.cpp
    ${PROJECT_SOURCE_DIR}/sd/sd_anim_panel.cpp
    ${PROJECT_SOURCE_DIR}/sd/sd_anim_server.cpp
    ${PROJECT_SOURCE_DIR}/sd/sd_export_object.cpp
    ${PROJECT_SOURCE_DIR}/sd/sd_export_settings.cpp
    ${PROJECT_SOURCE_DIR}/sd/sd_export_list.cpp
    ${PROJECT_SOURCE_DIR}/sd/sd_export_run.cpp
    ${PROJECT_SOURCE_DIR}/sd/sd_export_tab.cpp
    ${PROJECT_SOURCE_DIR}/sd/sd_import_settings.cpp
    ${PROJECT_SOURCE_DIR}/sd/sd_texture_setup.cpp
    ${PROJECT_SOURCE_DIR}/sd/sd_import_run.cpp
    ${PROJECT_SOURCE_DIR}/sd/sd_import_tab.cpp)
