# Cross-compiling kantel.exe and kantel-dump.exe for 64-bit Windows with
# mingw-w64 (Debian: g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64.cmake
# The posix flavour of the compiler has std::thread, which the source map's
# writer uses. The programs are linked statically: they need no DLL beside
# them, only what every Windows has.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KANTEL_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KANTEL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KANTEL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KANTEL_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KANTEL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# mingw's own printf family, which knows C99's formats ("%zu") and formats
# numbers as the C library on Linux does, not the system's msvcrt. GCC still
# checks the formats against msvcrt's, so that check is left to the builds
# for Linux.
set(CMAKE_CXX_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1 -Wno-format")
