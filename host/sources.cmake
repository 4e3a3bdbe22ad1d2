target_sources(kestrano_module_code PRIVATE ${PROJECT_SOURCE_DIR} / host / host_services.cpp ${PROJECT_SOURCE_DIR} /
               host / item_info.cpp ${PROJECT_SOURCE_DIR} / host / interface_info.cpp ${PROJECT_SOURCE_DIR} / host /
               scene_info.cpp ${PROJECT_SOURCE_DIR} / host / time_info.cpp ${PROJECT_SOURCE_DIR} / host /
               camera_info.cpp ${PROJECT_SOURCE_DIR} / host / bone_info.cpp ${PROJECT_SOURCE_DIR} / host /
               host_messages.cpp ${PROJECT_SOURCE_DIR} / host / progress_monitor.cpp ${PROJECT_SOURCE_DIR} / host /
               callback_fault.cpp ${PROJECT_SOURCE_DIR} / host / saved_block.cpp ${PROJECT_SOURCE_DIR} / host /
               ring.cpp ${PROJECT_SOURCE_DIR} / host / particles.cpp ${PROJECT_SOURCE_DIR} / host /
               command_text.cpp ${PROJECT_SOURCE_DIR} / host / host_commands.cpp ${PROJECT_SOURCE_DIR} / host /
               scene_items.cpp ${PROJECT_SOURCE_DIR} / host / content_path.cpp ${PROJECT_SOURCE_DIR} / host /
               selection_memory.cpp ${PROJECT_SOURCE_DIR} / host / form_panel.cpp ${PROJECT_SOURCE_DIR} / host /
               classic_panel.cpp)
