# Shared by both MinGW-w64 toolchain files; SELKO_MINGW_TRIPLET names the target.
# The win32 thread model: the module starts no threads, and the POSIX model would link
# winpthread (some 30 KB) into every copy. The test programs use the POSIX model (see
# tests/CMakeLists.txt).
set(CMAKE_C_COMPILER ${SELKO_MINGW_TRIPLET}-gcc-win32)
set(CMAKE_CXX_COMPILER ${SELKO_MINGW_TRIPLET}-g++-win32)
set(CMAKE_RC_COMPILER ${SELKO_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${SELKO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# zlib built for size by scripts/setup-zlib, in place of Debian's MinGW-w64 build for speed. Set as
# plain variables, which find_package(ZLIB) takes before any search or earlier cached result.
if(DEFINED ENV{SELKO_ZLIB})
  set(_selko_zlib $ENV{SELKO_ZLIB}/${SELKO_MINGW_TRIPLET})
else()
  set(_selko_zlib /opt/selko-zlib/${SELKO_MINGW_TRIPLET})
endif()
if(NOT EXISTS ${_selko_zlib}/lib/libz.a)
  message(FATAL_ERROR "${_selko_zlib}/lib/libz.a is missing: run scripts/setup (as root)")
endif()
set(ZLIB_INCLUDE_DIR ${_selko_zlib}/include)
set(ZLIB_LIBRARY_RELEASE ${_selko_zlib}/lib/libz.a)
# Windows test programs run through Wine; see tests/e2e/wine-run.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/e2e/wine-run)
