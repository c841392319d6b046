# Warnings of our own code, per target. GoogleTest and every other
# third-party source keep the flags their own builds chose: nothing here is
# a directory-wide compile option.
#
#   orv_warnings       interface target: the strict set, for product code
#   orv_test_warnings  interface target: -Wall -Wextra, for test code
#   orv_link_warnings(<target>... [TEST])
#     Links <target> to orv_warnings (orv_test_warnings with TEST).
#   orv_link_warnings_in(<folder>... [TEST])
#     The same for every compiled target defined in <folder> or below it.
#
# The top-level CMakeLists.txt calls orv_link_warnings_in once, after every
# folder, with the product folders and then the test folders: a target added
# to one of them gets its warnings without further ado, and a new top-level
# folder is added to one of the two lists there.
#
# Test code takes the common set only: tests build out-of-range counts,
# negative sizes and mismatched widths on purpose, and a cast at each of them
# would hide what the case means.
#
# ORV_WARNINGS_AS_ERRORS (off by default, so that a newer compiler cannot
# break a clean checkout; `make test` turns it on) makes every warning of
# both sets an error.
include_guard(GLOBAL)

option(ORV_WARNINGS_AS_ERRORS "Treat warnings of our own code as errors" OFF)

add_library(orv_test_warnings INTERFACE)
add_library(orv_warnings INTERFACE)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(_orv_c_cxx "$<COMPILE_LANGUAGE:C,CXX>")
  set(_orv_common -Wall -Wextra)
  if(ORV_WARNINGS_AS_ERRORS)
    list(APPEND _orv_common -Werror)
  endif()
  target_compile_options(orv_test_warnings INTERFACE "$<${_orv_c_cxx}:${_orv_common}>")

  set(_orv_strict
    -Wshadow -Wconversion -Wsign-conversion -Wformat=2 -Wimplicit-fallthrough
    -Wnull-dereference -Wcast-align)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Clang has neither; it would warn about an unknown option instead.
    list(APPEND _orv_strict -Wduplicated-cond -Wlogical-op)
  endif()
  target_compile_options(orv_warnings INTERFACE
    "$<${_orv_c_cxx}:${_orv_common};${_orv_strict}>"
    "$<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual>")
  unset(_orv_c_cxx)
  unset(_orv_common)
  unset(_orv_strict)
endif()

function(orv_link_warnings)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "TEST" "" "")
  set(set orv_warnings)
  if(ARG_TEST)
    set(set orv_test_warnings)
  endif()
  foreach(target IN LISTS ARG_UNPARSED_ARGUMENTS)
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(imported OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    # Never part of an installed package's interface (the GUID library).
    target_link_libraries(${target} PRIVATE "$<BUILD_INTERFACE:${set}>")
  endforeach()
endfunction()

function(_orv_targets_in folder out_var)
  get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subfolders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    _orv_targets_in("${subfolder}" below)
    list(APPEND targets ${below})
  endforeach()
  set(${out_var} "${targets}" PARENT_SCOPE)
endfunction()

function(orv_link_warnings_in)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "TEST" "" "")
  set(test "")
  if(ARG_TEST)
    set(test TEST)
  endif()
  foreach(folder IN LISTS ARG_UNPARSED_ARGUMENTS)
    get_filename_component(folder "${folder}" ABSOLUTE BASE_DIR "${PROJECT_SOURCE_DIR}")
    _orv_targets_in("${folder}" targets)
    orv_link_warnings(${targets} ${test})
  endforeach()
endfunction()
