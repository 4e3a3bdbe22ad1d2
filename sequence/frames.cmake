# Proxy and compressed cache particle frames, and the frame handle over all types.
target_sources(kestrano_formats PRIVATE
    ${PROJECT_SOURCE_DIR}/sequence/particle_proxy.cpp
    ${PROJECT_SOURCE_DIR}/sequence/particle_proxy_read.cpp
    ${PROJECT_SOURCE_DIR}/sequence/particle_proxy_format.cpp
    ${PROJECT_SOURCE_DIR}/sequence/cache_element.cpp
    ${PROJECT_SOURCE_DIR}/sequence/cache_channel.cpp
    ${PROJECT_SOURCE_DIR}/sequence/cache_block_inflate.cpp
    ${PROJECT_SOURCE_DIR}/sequence/cache_id_thinning.cpp
    ${PROJECT_SOURCE_DIR}/sequence/particle_cache.cpp
    ${PROJECT_SOURCE_DIR}/sequence/particle_cache_read.cpp
    ${PROJECT_SOURCE_DIR}/sequence/particle_cache_format.cpp
    ${PROJECT_SOURCE_DIR}/sequence/frame_handle.cpp)
