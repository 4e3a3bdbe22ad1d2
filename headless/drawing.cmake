# Custom-object drawing with PNG snapshots, surfaces and shading nodes.
target_sources(kestrano_headless PRIVATE
    ${PROJECT_SOURCE_DIR}/headless/draw_recorder.cpp
    ${PROJECT_SOURCE_DIR}/headless/node_editor.cpp
    ${PROJECT_SOURCE_DIR}/headless/snapshot_png.cpp
    ${PROJECT_SOURCE_DIR}/headless/surfaces.cpp
    ${PROJECT_SOURCE_DIR}/headless/viewport_raster.cpp)
# Trees for another word size or system may lack the PNG library: their host
# still builds and says so when asked for a snapshot.
if(CMAKE_CROSSCOMPILING)
    find_package(PNG)
else()
    find_package(PNG REQUIRED)
endif()
if(PNG_FOUND)
    target_link_libraries(kestrano_headless PUBLIC PNG::PNG)
    target_compile_definitions(kestrano_headless PRIVATE KESTRANO_HAVE_PNG)
endif()
