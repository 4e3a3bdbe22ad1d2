# The demo's sequence writer (see scripts/demo.sh).
add_executable(kestrano-demo-sequence ${PROJECT_SOURCE_DIR}/demo/write_demo_sequence.cpp)
target_link_libraries(kestrano-demo-sequence PRIVATE kestrano_formats)
add_executable(kestrano-demo-mesh-sequence ${PROJECT_SOURCE_DIR}/demo/write_demo_mesh_sequence.cpp)
target_link_libraries(kestrano-demo-mesh-sequence PRIVATE kestrano_formats)
