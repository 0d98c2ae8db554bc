# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers (g++-mingw-w64-x86-64-posix:
# the POSIX thread model, so that std::thread works). The runtime is linked statically, so
# vortalux.exe and the test programs need no DLL beside them. Used by the `windows` preset.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VORTALUX_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VORTALUX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORTALUX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VORTALUX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VORTALUX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# CTest runs the Windows programs under Wine when it is installed (it needs WINEPREFIX set
# to a prefix of its own; tools/wine_tests.sh makes one).
find_program(VORTALUX_WINE NAMES wine64 wine)
if(VORTALUX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VORTALUX_WINE})
endif()
