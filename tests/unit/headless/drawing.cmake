# Tests of the host's custom-object drawing, snapshots, surfaces and nodes.
kestrano_test(headless_draw_recorder SOURCES draw_recorder_test.cpp LINK kestrano_headless)
kestrano_test(headless_surfaces SOURCES surfaces_test.cpp LINK kestrano_headless)
kestrano_test(headless_node_editor SOURCES node_editor_test.cpp LINK kestrano_headless)
if(PNG_FOUND)
    kestrano_test(headless_snapshot_png SOURCES snapshot_png_test.cpp LINK kestrano_headless PNG::PNG)
endif()

# A module that draws and shades, seeing only hostapi/ as a real one does.
add_library(headless_drawing_test_module MODULE drawing_test_module.cpp)
target_include_directories(headless_drawing_test_module PRIVATE ${PROJECT_SOURCE_DIR})
set_target_properties(headless_drawing_test_module PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden)
if(PNG_FOUND)
    kestrano_test(headless_drawing_host SOURCES drawing_host_test.cpp LINK kestrano_headless PNG::PNG)
    target_compile_definitions(headless_drawing_host PRIVATE
        DRAWING_TEST_MODULE="$<TARGET_FILE:headless_drawing_test_module>")
    add_dependencies(headless_drawing_host headless_drawing_test_module)
endif()

# Panel pictures, where this tree draws them.
if(KESTRANO_PANEL_PICTURES)
    kestrano_test(headless_panel_picture SOURCES panel_picture_test.cpp LINK kestrano_headless PNG::PNG)
endif()
