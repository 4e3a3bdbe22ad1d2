# Windows x86 (kestrano32.dll) with mingw-w64's posix-thread g++.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(KESTRANO_MINGW_TRIPLE i686-w64-mingw32)
set(KESTRANO_WINE_BITS 32)
# SSE arithmetic, not the x87's wider registers, so float results come out as in
# the 64-bit builds; the stack is realigned because 32-bit Windows callers only
# keep it 4-byte aligned.
foreach(kind C CXX)
    set(CMAKE_${kind}_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
