# Linux x86 (kestrano32.so): the machine's gcc with -m32 (g++-multilib) and
# lib32z1-dev's zlib. The binaries run natively, so this is no cross build.
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# SSE arithmetic, not the x87's wider registers: float results (level-of-detail
# thinning, for one) must come out as in the 64-bit builds.
foreach(kind C CXX)
    set(CMAKE_${kind}_FLAGS_INIT "-m32 -msse2 -mfpmath=sse")
endforeach()
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT -m32)
endforeach()
# Only the 32-bit libraries: never pick up the x86-64 zlib beside them.
set(CMAKE_LIBRARY_PATH /usr/lib32)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)

# The system's GoogleTest and Google Benchmark are 64-bit only.
set(KESTRANO_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build in the tree")
set(KESTRANO_BUILD_BENCH OFF CACHE BOOL "Build the benchmarks")
