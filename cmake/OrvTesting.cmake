# Registering tests. Every test, native or under Wine, goes through these
# functions so that it gets the same environment, fixture and working
# directory as every other test of its build.
#
#   orv_add_gtest(<target> [TIMEOUT <seconds>] [LABELS <label>...])
#     One CTest test per GoogleTest executable, named after the target.
#
#   orv_add_wine_command_test(<name> COMMAND <command> [<arg>...]
#                             [WORKING_DIRECTORY <dir>]
#                             [TIMEOUT <seconds>] [LABELS <label>...] [AS_IS])
#     A command that only makes sense on Windows (regsvr32 on our DLL, a
#     client exe with arguments). A first word that is an executable target
#     runs under the emulator by itself; any other first word (regsvr32,
#     reg, cmd) is a program of the Wine prefix and gets Wine put in front:
#     the loader of the build's architecture, so that on win64 it is the
#     64-bit program.
#     Windows programs read a leading "/" as a switch, so hand them file
#     names relative to WORKING_DIRECTORY (default: the runtime output
#     folder, where every DLL and EXE of the build lands), for example
#       orv_add_wine_command_test(register_server
#         COMMAND regsvr32 /s $<TARGET_FILE_NAME:OrvEventLog>)
#
#     With AS_IS the command is a program of the build machine (a script)
#     that runs Windows programs under Wine itself, for what only the
#     outside sees: a pseudo-terminal, a signal. It runs as it is, with the
#     environment and the prefix of every other Wine test.
include_guard(GLOBAL)

set(ORV_TEST_DEFAULT_TIMEOUT 120 CACHE STRING "Default timeout of one test, in seconds")

if(WIN32)
  include(OrvWine)
endif()

# The environment of every test of this build.
function(_orv_test_environment out_var)
  if(WIN32)
    set(env
      "WINEPREFIX=${ORV_WINE_PREFIX}"
      "WINEARCH=${ORV_WINE_ARCH}"
      "WINEDEBUG=-all"
      # No download prompts for Mono or Gecko, which nothing here uses.
      "WINEDLLOVERRIDES=mscoree,mshtml="
      # Without the BSTR cache a use after SysFreeString reads freed memory
      # instead of a recycled string that still looks right.
      "OANOCACHE=1")
  else()
    set(env
      "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
      "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")
  endif()
  set(${out_var} "${env}" PARENT_SCOPE)
endfunction()

function(_orv_set_common_test_properties name timeout labels workdir)
  if(NOT timeout)
    set(timeout ${ORV_TEST_DEFAULT_TIMEOUT})
  endif()
  _orv_test_environment(env)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "${env}")
  set_property(TEST ${name} PROPERTY TIMEOUT ${timeout})
  if(labels)
    set_property(TEST ${name} APPEND PROPERTY LABELS ${labels})
  endif()
  if(WIN32)
    set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED orv_wine_prefix)
    set_property(TEST ${name} APPEND PROPERTY LABELS wine)
    set_property(TEST ${name} PROPERTY WORKING_DIRECTORY "${workdir}")
  endif()
endfunction()

function(orv_add_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "TIMEOUT" "LABELS")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "orv_add_gtest(${target}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "orv_add_gtest(${target}): no such target")
  endif()

  # A folder that sets ORV_TEST_PCH has its test executables reuse that
  # target's precompiled header.
  if(ORV_TEST_PCH)
    target_precompile_headers(${target} REUSE_FROM ${ORV_TEST_PCH})
  endif()

  # COMMAND names the target, so on win32 CTest runs it through the
  # emulator (Wine).
  add_test(NAME ${target} COMMAND ${target})
  _orv_set_common_test_properties(${target} "${ARG_TIMEOUT}" "${ARG_LABELS}"
                                  "$<TARGET_FILE_DIR:${target}>")
endfunction()

function(orv_add_wine_command_test name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "AS_IS" "TIMEOUT;WORKING_DIRECTORY" "COMMAND;LABELS")
  if(NOT WIN32)
    message(FATAL_ERROR "orv_add_wine_command_test(${name}): Windows-only tests belong "
                        "inside if(WIN32)")
  endif()
  if(ARG_UNPARSED_ARGUMENTS OR NOT ARG_COMMAND)
    message(FATAL_ERROR "orv_add_wine_command_test(${name} COMMAND ...): bad arguments "
                        "${ARG_UNPARSED_ARGUMENTS}")
  endif()

  list(GET ARG_COMMAND 0 first)
  if(NOT ARG_AS_IS AND NOT TARGET ${first})
    list(PREPEND ARG_COMMAND "${CMAKE_CROSSCOMPILING_EMULATOR}")
  endif()
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  endif()

  add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  _orv_set_common_test_properties(${name} "${ARG_TIMEOUT}" "${ARG_LABELS}"
                                  "${ARG_WORKING_DIRECTORY}")
endfunction()
