# Shared part of the Windows toolchains; the including file sets KESTRANO_MINGW_TRIPLE
# and KESTRANO_WINE_BITS first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${KESTRANO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KESTRANO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KESTRANO_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KESTRANO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs and libraries carry their runtimes, so they need no mingw DLLs beside them.
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT -static)
endforeach()

# Tests run under wine, in a prefix of this build tree's own.
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh ${KESTRANO_WINE_BITS} ${CMAKE_BINARY_DIR}/wine-prefix)

set(KESTRANO_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build in the tree")
set(KESTRANO_BUILD_BENCH OFF CACHE BOOL "Build the benchmarks")
