# Checks that every source of a folder's library includes project headers only from its own
# folder and from the folders of the libraries it links (cmake -P). LAYERS names each folder
# with the folders it may include, "folder=allowed,allowed" separated by "|"; folders not named
# there (tests, resources) are not checked, and neither are the files under SKIP (relative
# paths separated by "|"), which belong to another target. Prints each include that points the
# wrong way and fails when there is one.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" _layers "${LAYERS}")
string(REPLACE "|" ";" _skipped "${SKIP}")
set(_folders)
foreach(_layer IN LISTS _layers)
  string(REGEX REPLACE "=.*" "" _folder "${_layer}")
  list(APPEND _folders ${_folder})
endforeach()

set(_violations)
foreach(_layer IN LISTS _layers)
  string(REGEX REPLACE "=.*" "" _folder "${_layer}")
  string(REGEX REPLACE "^[^=]*=" "" _allowed "${_layer}")
  string(REPLACE "," ";" _allowed "${_allowed}")
  list(APPEND _allowed ${_folder})
  file(GLOB_RECURSE _files RELATIVE ${ROOT} ${ROOT}/${_folder}/*.h ${ROOT}/${_folder}/*.cpp)
  foreach(_file IN LISTS _files)
    set(_skip OFF)
    foreach(_prefix IN LISTS _skipped)
      if(_file MATCHES "^${_prefix}/")
        set(_skip ON)
      endif()
    endforeach()
    if(_skip)
      continue()
    endif()
    file(STRINGS ${ROOT}/${_file} _includes REGEX "^#include \"[^\"/]+/")
    foreach(_include IN LISTS _includes)
      string(REGEX REPLACE "^#include \"([^\"/]+)/.*" "\\1" _target_folder "${_include}")
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" _header "${_include}")
      if(_target_folder IN_LIST _folders AND NOT _target_folder IN_LIST _allowed)
        list(APPEND _violations "${_file}: includes ${_header}, but ${_folder} does not link ${_target_folder}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(_violations)
  list(JOIN _violations "\n" _text)
  message(FATAL_ERROR "Includes against the layering:\n${_text}")
endif()
message(STATUS "Every folder includes only what it links")
