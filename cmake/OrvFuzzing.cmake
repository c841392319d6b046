# libFuzzer targets of the native build (preset native-fuzz).
#
# With ORV_FUZZ on, every library of the tree is compiled with
# -fsanitize=fuzzer-no-link, so that the fuzzer sees the coverage of the code
# under test and not only of the target's own file; only the fuzz targets
# link the fuzzer's runtime (and its main). The sanitizers come from
# ORV_SANITIZER (address: ASan + UBSan), set by the preset.
#
#   orv_add_fuzzer(<target> SOURCES <file>... [LIBRARIES <lib>...]
#                  [DICTIONARY <file>])
#     A fuzz target built from SOURCES, with its seed corpus in
#     tests/fuzz/corpus/<target>/ and an optional libFuzzer dictionary of the
#     words its input is made of. It is registered as the CTest test
#     <target>_replay (label "fuzz"): every input of the corpus is run, then
#     the target fuzzes on for ORV_FUZZ_REPLAY_SECONDS, so that a fault
#     found once stays found and a new one near it can surface. New inputs
#     go to a scratch folder in the build tree, never into the repository.
#
# The custom target orv_fuzzers builds every fuzz target.
include_guard(GLOBAL)

option(ORV_FUZZ "Build the libFuzzer targets (clang only)" OFF)
set(ORV_FUZZ_REPLAY_SECONDS 5 CACHE STRING
    "Seconds each fuzz target runs beyond its corpus in the CTest replay")

if(NOT ORV_FUZZ)
  return()
endif()

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "ORV_FUZZ needs clang++ (libFuzzer), not ${CMAKE_CXX_COMPILER_ID}")
endif()
if(WIN32)
  message(FATAL_ERROR "ORV_FUZZ: fuzz targets exist only in the native build")
endif()
if(NOT ORV_SANITIZER STREQUAL "address")
  message(WARNING "ORV_FUZZ without ORV_SANITIZER=address finds crashes only, "
                  "not the overflows and leaks that ASan would report")
endif()

add_compile_options(-fsanitize=fuzzer-no-link)

add_custom_target(orv_fuzzers)

set(ORV_FUZZ_SOURCE_DIR "${PROJECT_SOURCE_DIR}/tests/fuzz")
set(ORV_FUZZ_RUNNER "${ORV_FUZZ_SOURCE_DIR}/run-fuzzer.sh")

function(orv_add_fuzzer target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "DICTIONARY" "SOURCES;LIBRARIES")
  if(ARG_UNPARSED_ARGUMENTS OR NOT ARG_SOURCES)
    message(FATAL_ERROR "orv_add_fuzzer(${target} SOURCES ...): bad arguments "
                        "${ARG_UNPARSED_ARGUMENTS}")
  endif()
  set(corpus "${ORV_FUZZ_SOURCE_DIR}/corpus/${target}")
  if(NOT IS_DIRECTORY "${corpus}")
    message(FATAL_ERROR "orv_add_fuzzer(${target}): no seed corpus in ${corpus}")
  endif()

  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  add_dependencies(orv_fuzzers ${target})

  set(dict "")
  if(ARG_DICTIONARY)
    get_filename_component(dict "${ARG_DICTIONARY}" ABSOLUTE)
  endif()
  add_test(NAME ${target}_replay
           COMMAND sh "${ORV_FUZZ_RUNNER}" "$<TARGET_FILE:${target}>" "${corpus}"
                   "${CMAKE_BINARY_DIR}/fuzz-work" "${ORV_FUZZ_REPLAY_SECONDS}" "${dict}")
  set_property(TEST ${target}_replay PROPERTY LABELS fuzz)
  # The runner's own bound plus the time to read the corpus.
  math(EXPR timeout "${ORV_FUZZ_REPLAY_SECONDS} + 60")
  set_property(TEST ${target}_replay PROPERTY TIMEOUT ${timeout})
  set_property(TEST ${target}_replay PROPERTY ENVIRONMENT
               "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
               "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()
