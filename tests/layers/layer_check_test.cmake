# Configures throwaway trees on the project's own layer check: two library
# folders, low under high. The tree where high includes low configures; one
# where low includes a header of high, or links high, must fail, naming the
# file and the header. Run by ctest: cmake -DSOURCE_DIR=... -DWORK_DIR=... -P.

# Each run its own folder: two runs of the suite in one build folder must not
# configure into each other's trees.
string(RANDOM LENGTH 12 _run)
set(WORK_DIR "${WORK_DIR}/${_run}")

function(configure_tree name low_include low_deps expect_ok expect_text)
  set(_tree "${WORK_DIR}/${name}")
  file(REMOVE_RECURSE "${_tree}")
  file(MAKE_DIRECTORY "${_tree}/src/low" "${_tree}/src/high")
  file(WRITE "${_tree}/src/low/low.h" "#pragma once\nint Low();\n")
  file(WRITE "${_tree}/src/low/low.cpp" "#include \"low/low.h\"\n${low_include}\nint Low() { return 1; }\n")
  file(WRITE "${_tree}/src/high/high.h" "#pragma once\nint High();\n")
  file(WRITE "${_tree}/src/high/high.cpp" "#include \"high/high.h\"\n#include \"low/low.h\"\n#include <QString>\nint High() { return Low() + 1; }\n")
  file(WRITE "${_tree}/CMakeLists.txt"
    "cmake_minimum_required(VERSION 3.25)\n"
    "project(LayerCheck LANGUAGES CXX)\n"
    "include(\"${SOURCE_DIR}/cmake/Coinharbor.cmake\")\n"
    "add_subdirectory(src)\n")
  file(WRITE "${_tree}/src/CMakeLists.txt"
    "coinharbor_library(ch_low low DEPS ${low_deps})\n"
    "coinharbor_library(ch_high high DEPS ch_low)\n"
    "coinharbor_check_layers(ORDER low high)\n")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${_tree}" -B "${_tree}/build"
    RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  string(REGEX REPLACE "[ \n\t]+" " " _said "${_out}${_err}")
  if(expect_ok AND NOT _result EQUAL 0)
    message(FATAL_ERROR "${name}: the sound tree failed to configure:\n${_out}${_err}")
  endif()
  if(NOT expect_ok)
    if(_result EQUAL 0)
      message(FATAL_ERROR "${name}: the tree configured, but its layers are crossed")
    endif()
    string(FIND "${_said}" "${expect_text}" _at)
    if(_at EQUAL -1)
      message(FATAL_ERROR "${name}: the failure does not say \"${expect_text}\":\n${_out}${_err}")
    endif()
  endif()
endfunction()

configure_tree(downward "" "" TRUE "")
configure_tree(upward_include "#include \"high/high.h\"" "" FALSE
  "low/low.cpp includes high/high.h, but ch_low does not stand on ch_high")
configure_tree(upward_link "" "ch_high" FALSE
  "ch_low (low) links ch_high (high), which sits above it in the layer order")

file(REMOVE_RECURSE "${WORK_DIR}")
