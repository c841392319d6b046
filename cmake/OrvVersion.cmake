# What the resource scripts and manifests of the DLLs take from the build:
# the project's four-part version and the processor architecture.
#
#   ORV_VERSION                 1.0.0.1, the project's version
#   ORV_PROCESSOR_ARCHITECTURE  x86 for a 32-bit build, amd64 for a 64-bit one,
#                               as an assembly identity names them
#   ORV_VERSION_INCLUDE_DIR     holds OrvVersion.h for the resource compiler
include_guard(GLOBAL)

if(PROJECT_VERSION_TWEAK STREQUAL "")
  message(FATAL_ERROR "project(VERSION ${PROJECT_VERSION}): a version resource and an "
                      "assembly identity need all four parts, for example 1.0.0.1")
endif()
set(ORV_VERSION "${PROJECT_VERSION}")

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(ORV_PROCESSOR_ARCHITECTURE x86)
elseif(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(ORV_PROCESSOR_ARCHITECTURE amd64)
else()
  message(FATAL_ERROR "no processor architecture for pointers of ${CMAKE_SIZEOF_VOID_P} bytes")
endif()

set(ORV_VERSION_INCLUDE_DIR "${PROJECT_BINARY_DIR}/version")
configure_file("${CMAKE_CURRENT_LIST_DIR}/OrvVersion.h.in"
               "${ORV_VERSION_INCLUDE_DIR}/OrvVersion.h" @ONLY)
