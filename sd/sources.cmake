# VX_SDAnim and the SD export: the animated object's file side, saved block, registry, instance, panel and server; the objects listed for export.
target_sources(kestrano_module_code PRIVATE
    ${PROJECT_SOURCE_DIR}/sd/sd_frame_mapping.cpp
    ${PROJECT_SOURCE_DIR}/sd/sd_key_angles.cpp
    ${PROJECT_SOURCE_DIR}/sd/sd_animation.cpp
    ${PROJECT_SOURCE_DIR}/sd/sd_anim_block.cpp
    ${PROJECT_SOURCE_DIR}/sd/sd_anim_registry.cpp
    ${PROJECT_SOURCE_DIR}/sd/sd_anim_instance.cpp
    ${PROJECT_SOURCE_DIR}/sd/sd_anim_panel.cpp
    ${PROJECT_SOURCE_DIR}/sd/sd_anim_server.cpp
    ${PROJECT_SOURCE_DIR}/sd/sd_export_object.cpp)
