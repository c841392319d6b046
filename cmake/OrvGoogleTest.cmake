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

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
# Static libraries, so that a test executable needs no GoogleTest DLL beside it.
set(BUILD_SHARED_LIBS OFF)

# EXCLUDE_FROM_ALL: only the libraries that a test links get built.
add_subdirectory("${ORV_GOOGLETEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/_deps/googletest"
                 EXCLUDE_FROM_ALL SYSTEM)

foreach(_orv_lib gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${_orv_lib})
    add_library(GTest::${_orv_lib} ALIAS ${_orv_lib})
  endif()
endforeach()
unset(_orv_lib)
