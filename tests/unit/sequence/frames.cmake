# Proxy and compressed cache particle frames, and the frame handle.
kestrano_test(sequence_particle_proxy SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/particle_proxy_test.cpp LINK kestrano_formats)
kestrano_test(sequence_cache_element SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cache_element_test.cpp LINK kestrano_formats)
kestrano_test(sequence_particle_cache SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/particle_cache_test.cpp LINK kestrano_formats)
kestrano_test(sequence_frame_handle SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/frame_handle_test.cpp LINK kestrano_formats)
