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
# Windows test programs run through Wine; see tests/e2e/wine-run.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/e2e/wine-run)
