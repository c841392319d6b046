# The SDK: what `cmake --install` of a Windows build writes, and what
# `make sdk` packs per architecture.
#
#   bin/        OrvEventLog.dll, OrvControllerSim.dll, orvlog.exe, OrvEventLog.tlb,
#               the proxy/stub DLLs OrvEventLogPS.dll and OrvControllerSimPS.dll;
#               x64 also bin/x86/: the 32-bit build's DLLs, for a 64-bit client
#               of the 32-bit component in a DLL surrogate (the win32 build
#               must be there, ORV_X86_BIN_DIR; make sdk builds it first)
#   include/    OrvEventLog.h, OrvEventLog_i.c, OrvHolders.h, OrvEventLog.idl
#   lib/        the GUID library; cmake/OrvEventLog/ its package configuration
#   manifests/  the client manifest for registration-free use
#   docs/       the guide with its examples, orvlog's and the simulator's manuals
#   examples/   the guide's scripts; with bin/OrvEventLogAuto.dll, its .tlb and
#               manifests/OrvEventLogAuto.dependency.manifest: the automation layer
#
# The processor architecture of the package is the build's
# (ORV_PROCESSOR_ARCHITECTURE, cmake/OrvVersion.cmake); find_package refuses a
# package of the other one (the version file compares pointer sizes).
include_guard(GLOBAL)
include(CMakePackageConfigHelpers)

set(ORV_SDK_BIN_DIR bin)
set(ORV_SDK_INCLUDE_DIR include)
set(ORV_SDK_LIB_DIR lib)
set(ORV_SDK_CMAKE_DIR lib/cmake/OrvEventLog)
set(ORV_SDK_MANIFEST_DIR manifests)
set(ORV_SDK_DOCS_DIR docs)

# Programs and DLLs as targets, so that `cmake --install --strip` ships them
# without their debugging information. The DLLs' import libraries are of no
# use to a client, which creates the classes through COM.
set(ORV_SDK_PROGRAMS OrvEventLog OrvControllerSim orvlog OrvEventLogPS OrvControllerSimPS)
install(TARGETS ${ORV_SDK_PROGRAMS}
    RUNTIME DESTINATION ${ORV_SDK_BIN_DIR}
    ARCHIVE DESTINATION ${ORV_SDK_LIB_DIR} COMPONENT ImportLibraries EXCLUDE_FROM_ALL)
install(FILES "${ORV_EVENTLOG_TLB}" DESTINATION ${ORV_SDK_BIN_DIR})
# A 64-bit client of a 32-bit connection component uses the 32-bit
# component in the system's DLL surrogate (docs/guide.md, "Deploying").
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    install(FILES
            "${ORV_X86_BIN_DIR}/OrvEventLog.dll"
            "${ORV_X86_BIN_DIR}/OrvEventLogPS.dll"
            "${ORV_X86_BIN_DIR}/OrvControllerSim.dll"
            "${ORV_X86_BIN_DIR}/OrvControllerSimPS.dll"
        DESTINATION ${ORV_SDK_BIN_DIR}/x86)
endif()

install(FILES
        "${PROJECT_SOURCE_DIR}/contract/OrvEventLog.h"
        "${PROJECT_SOURCE_DIR}/contract/OrvHolders.h"
        "${PROJECT_SOURCE_DIR}/contract/OrvEventLog.idl"
        "${ORV_CONTRACT_GUID_SOURCE}"
    DESTINATION ${ORV_SDK_INCLUDE_DIR})

set_target_properties(orv_contract PROPERTIES EXPORT_NAME OrvEventLog)
set_target_properties(orv_platform_sdk PROPERTIES EXPORT_NAME WindowsSdk)
target_include_directories(orv_contract PUBLIC
    "$<INSTALL_INTERFACE:${ORV_SDK_INCLUDE_DIR}>")
install(TARGETS orv_contract orv_platform_sdk EXPORT OrvEventLogTargets
    ARCHIVE DESTINATION ${ORV_SDK_LIB_DIR})
install(EXPORT OrvEventLogTargets NAMESPACE OrvEventLog::
    DESTINATION ${ORV_SDK_CMAKE_DIR})

configure_package_config_file(
    "${CMAKE_CURRENT_LIST_DIR}/sdk/OrvEventLogConfig.cmake.in"
    "${PROJECT_BINARY_DIR}/sdk/OrvEventLogConfig.cmake"
    INSTALL_DESTINATION ${ORV_SDK_CMAKE_DIR}
    PATH_VARS ORV_SDK_INCLUDE_DIR ORV_SDK_BIN_DIR ORV_SDK_MANIFEST_DIR ORV_SDK_DOCS_DIR)
write_basic_package_version_file(
    "${PROJECT_BINARY_DIR}/sdk/OrvEventLogConfigVersion.cmake"
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMajorVersion)
install(FILES
        "${PROJECT_BINARY_DIR}/sdk/OrvEventLogConfig.cmake"
        "${PROJECT_BINARY_DIR}/sdk/OrvEventLogConfigVersion.cmake"
    DESTINATION ${ORV_SDK_CMAKE_DIR})

install(FILES
        "${PROJECT_SOURCE_DIR}/docs/guide.md"
        "${PROJECT_SOURCE_DIR}/docs/orvlog.md"
        "${PROJECT_SOURCE_DIR}/docs/simulator.md"
    DESTINATION ${ORV_SDK_DOCS_DIR})
install(DIRECTORY "${PROJECT_SOURCE_DIR}/docs/examples/"
    DESTINATION ${ORV_SDK_DOCS_DIR}/examples
    FILES_MATCHING PATTERN "*.cpp" PATTERN "*.c")
# The client manifest: a client copies it beside its program as
# <client>.exe.manifest (docs/guide.md, "Deploying").
install(FILES "${ORV_CLIENT_MANIFEST}" DESTINATION ${ORV_SDK_MANIFEST_DIR})

# The automation layer for scripts, Office and .NET (docs/guide.md, "From
# scripts, Office and .NET"): the DLL, its type library, the dependency on
# its assembly for a program's manifest, and the scripts the guide shows.
list(APPEND ORV_SDK_PROGRAMS OrvEventLogAuto)
install(TARGETS OrvEventLogAuto
    RUNTIME DESTINATION ${ORV_SDK_BIN_DIR}
    ARCHIVE DESTINATION ${ORV_SDK_LIB_DIR} COMPONENT ImportLibraries EXCLUDE_FROM_ALL)
install(FILES "${ORV_AUTO_TLB}" DESTINATION ${ORV_SDK_BIN_DIR})
install(FILES "${ORV_AUTO_DEPENDENCY_MANIFEST}" DESTINATION ${ORV_SDK_MANIFEST_DIR})
install(FILES
        "${PROJECT_SOURCE_DIR}/docs/examples/read_events.vbs"
        "${PROJECT_SOURCE_DIR}/docs/examples/watch_events.js"
    DESTINATION examples)

# What `cmake --install` needs built, and nothing else (make sdk builds it).
add_custom_target(orv_sdk DEPENDS ${ORV_SDK_PROGRAMS} orv_contract orv_typelib)
