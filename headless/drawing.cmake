# Custom-object drawing with PNG snapshots, surfaces and shading nodes.
target_sources(kestrano_headless PRIVATE
    ${PROJECT_SOURCE_DIR}/headless/bitmap_font.cpp
    ${PROJECT_SOURCE_DIR}/headless/draw_recorder.cpp
    ${PROJECT_SOURCE_DIR}/headless/drawing_verbs.cpp
    ${PROJECT_SOURCE_DIR}/headless/node_editor.cpp
    ${PROJECT_SOURCE_DIR}/headless/shading_nodes.cpp
    ${PROJECT_SOURCE_DIR}/headless/snapshot_png.cpp
    ${PROJECT_SOURCE_DIR}/headless/surfaces.cpp
    ${PROJECT_SOURCE_DIR}/headless/viewport_drawing.cpp
    ${PROJECT_SOURCE_DIR}/headless/viewport_guides.cpp
    ${PROJECT_SOURCE_DIR}/headless/viewport_raster.cpp)
# The default tree must have the PNG library (scripts/install-deps.sh installs
# it); trees for another word size or system may lack it: their host still
# builds and says so when asked for a snapshot.
find_package(PNG)
if(PNG_FOUND)
    target_link_libraries(kestrano_headless PUBLIC PNG::PNG)
    target_compile_definitions(kestrano_headless PRIVATE KESTRANO_HAVE_PNG)
elseif(NOT CMAKE_CROSSCOMPILING AND CMAKE_SIZEOF_VOID_P EQUAL 8)
    message(FATAL_ERROR "The PNG library is missing: install libpng-dev (scripts/install-deps.sh native).")
else()
    message(STATUS "No PNG library for this tree: the headless host writes no snapshots here.")
endif()
