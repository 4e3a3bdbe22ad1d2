# Windows x64 (kestrano64.dll) with mingw-w64's posix-thread g++.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(KESTRANO_MINGW_TRIPLE x86_64-w64-mingw32)
set(KESTRANO_WINE_BITS 64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
