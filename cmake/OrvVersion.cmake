# The one version of the product and the texts that name it, where every
# shipped binary's version resource, the manifests and the SDK take them.
#
#   ORV_VERSION                 1.0.0.1, the project's version
#   ORV_PRODUCT_NAME            the product name of every binary
#   ORV_COMPANY_NAME            its maker
#   ORV_LEGAL_COPYRIGHT         the copyright line of every binary: LICENSE's
#   ORV_PROCESSOR_ARCHITECTURE  x86 for a 32-bit build, amd64 for a 64-bit one,
#                               as an assembly identity names them
#   ORV_VERSION_INCLUDE_DIR     holds OrvVersion.h for the resource compiler
#
#   orv_add_version_resource(<target> DESCRIPTION <text>
#                            [INTERNAL_NAME <name>] [SELF_REGISTERING])
#     gives <target> its version resource: this version, the product's
#     name, maker and copyright, the file's own description, internal
#     name (default: the output name) and file name, and, for a DLL that
#     regsvr32 registers, the empty OLESelfRegister entry.
include_guard(GLOBAL)

if(PROJECT_VERSION_TWEAK STREQUAL "")
  message(FATAL_ERROR "project(VERSION ${PROJECT_VERSION}): a version resource and an "
                      "assembly identity need all four parts, for example 1.0.0.1")
endif()
set(ORV_VERSION "${PROJECT_VERSION}")
set(ORV_PRODUCT_NAME "OrvEventLog")
set(ORV_COMPANY_NAME "OrvEventLog project")
# The copyright line is LICENSE's own, so that the two never differ.
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" ORV_LEGAL_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT ORV_LEGAL_COPYRIGHT MATCHES "${ORV_COMPANY_NAME}$")
  message(FATAL_ERROR "LICENSE: no line \"Copyright (c) <year> ${ORV_COMPANY_NAME}\"")
endif()
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${PROJECT_SOURCE_DIR}/LICENSE")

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

set(ORV_VERSION_RESOURCE_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/OrvVersionInfo.rc.in" CACHE INTERNAL
    "The version resource of every shipped binary")

function(orv_add_version_resource target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "SELF_REGISTERING" "DESCRIPTION;INTERNAL_NAME" "")
  if(NOT ARG_DESCRIPTION)
    message(FATAL_ERROR "orv_add_version_resource(${target}): no DESCRIPTION")
  endif()
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(ORV_FILE_TYPE VFT_APP)
    set(ORV_FILE_NAME "${name}.exe")
  elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    set(ORV_FILE_TYPE VFT_DLL)
    set(ORV_FILE_NAME "${name}.dll")
  else()
    message(FATAL_ERROR "orv_add_version_resource(${target}): a ${type} ships no version resource")
  endif()
  set(ORV_FILE_DESCRIPTION "${ARG_DESCRIPTION}")
  set(ORV_INTERNAL_NAME "${name}")
  if(ARG_INTERNAL_NAME)
    set(ORV_INTERNAL_NAME "${ARG_INTERNAL_NAME}")
  endif()
  if(ARG_SELF_REGISTERING)
    set(ORV_SELF_REGISTER_ENTRY "VALUE \"OLESelfRegister\", \"\"")
  else()
    set(ORV_SELF_REGISTER_ENTRY "")
  endif()
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}Version.rc")
  configure_file("${ORV_VERSION_RESOURCE_TEMPLATE}" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
  set_property(SOURCE "${rc}" TARGET_DIRECTORY ${target} APPEND PROPERTY
    INCLUDE_DIRECTORIES "${ORV_VERSION_INCLUDE_DIR}")
  set_property(SOURCE "${rc}" TARGET_DIRECTORY ${target} APPEND PROPERTY
    OBJECT_DEPENDS "${ORV_VERSION_INCLUDE_DIR}/OrvVersion.h")
endfunction()
