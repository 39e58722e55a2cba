# 32-bit Windows through Debian's MinGW-w64 (the POSIX thread model, which C++ threads need).
# DURF_WINDOWS_PREFIX names the folder holding Qt, SQLite, OpenSSL, libpq and GoogleTest built
# for this target (scripts/windows-toolchain makes it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
if(DEFINED ENV{DURF_WINDOWS_PREFIX})
  set(DURF_WINDOWS_PREFIX $ENV{DURF_WINDOWS_PREFIX} CACHE PATH "Qt, SQLite, libpq and GoogleTest for Windows")
endif()
if(DURF_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${DURF_WINDOWS_PREFIX}/qt ${DURF_WINDOWS_PREFIX}/sqlite
    ${DURF_WINDOWS_PREFIX}/libpq ${DURF_WINDOWS_PREFIX}/gtest)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Programs built here run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
