# Shared by both MinGW-w64 toolchain files; SELKO_MINGW_TRIPLET names the target.
set(CMAKE_C_COMPILER ${SELKO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SELKO_MINGW_TRIPLET}-g++-posix)
# The POSIX thread model gives the standard library its threads and mutexes (GoogleTest needs
# them); winpthread is linked statically like the rest.
set(CMAKE_RC_COMPILER ${SELKO_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${SELKO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Windows test programs run through Wine; see tests/e2e/wine-run.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/e2e/wine-run)
