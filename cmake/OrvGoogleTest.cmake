# GoogleTest and GoogleMock from the distribution's source package, built
# with this build's compiler: the host compiler natively, the mingw-w64 cross
# compiler for win32 (a prebuilt host library could never link into a PE
# executable). Provides GTest::gtest, GTest::gtest_main and GTest::gmock.
set(ORV_GOOGLETEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH
    "GoogleTest source tree (Debian package googletest)")

if(NOT EXISTS "${ORV_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
  message(FATAL_ERROR "GoogleTest sources not found in ${ORV_GOOGLETEST_SOURCE_DIR} "
                      "(install the googletest package: scripts/install-deps.sh)")
endif()

# Test code (the tests, their support libraries and GoogleTest itself) is
# compiled without optimisation in every build: the code under test keeps the
# build's own flags, and the tests' assertion macros, which the optimiser
# spends most of the build time on, run as fast either way. A sanitizer sees
# unoptimised code at least as well as optimised code.
set(ORV_TEST_CODE_OPTIONS "-O0" CACHE STRING
    "Compile options of test code (tests, test support, GoogleTest)")

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
# Static libraries, so that a test executable needs no GoogleTest DLL beside it.
set(BUILD_SHARED_LIBS OFF)

# EXCLUDE_FROM_ALL: only the libraries that a test links get built.
add_subdirectory("${ORV_GOOGLETEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/_deps/googletest"
                 EXCLUDE_FROM_ALL SYSTEM)

foreach(_orv_lib gtest gtest_main gmock gmock_main)
  target_compile_options(${_orv_lib} PRIVATE ${ORV_TEST_CODE_OPTIONS})
  if(NOT TARGET GTest::${_orv_lib})
    add_library(GTest::${_orv_lib} ALIAS ${_orv_lib})
  endif()
endforeach()
unset(_orv_lib)
