# The SDK: what `cmake --install` of a Windows build writes, and what
# `make sdk` packs per architecture.
#
#   README.md, LICENSE, VERSION
#   bin/        OrvEventLog.dll, OrvControllerSim.dll, orvlog.exe, OrvEventLog.tlb,
#               the proxy/stub DLLs OrvEventLogPS.dll and OrvControllerSimPS.dll;
#               x64 also bin/x86/: the 32-bit build's DLLs, for a 64-bit client
#               of the 32-bit component in a DLL surrogate (the win32 build
#               must be there and current, ORV_X86_BIN_DIR; make sdk builds
#               it first)
#   debug/      the debugging information of every binary of bin/ (and
#               debug/x86/ of bin/x86/), which each stripped binary names in
#               its .gnu_debuglink
#   include/    OrvEventLog.h, OrvEventLog_i.c, OrvHolders.h, OrvEventLog.idl;
#               for the simulator OrvConnection.h, OrvConnection_i.c,
#               IOrvSimControl.h, OrvSimControl_i.c
#   lib/        the GUID libraries; cmake/OrvEventLog/ the package configuration
#   manifests/  the client manifest for registration-free use
#   docs/       the guide with its examples, orvlog's and the simulator's manuals
#   examples/   the guide's scripts; with bin/OrvEventLogAuto.dll, its .tlb and
#               manifests/OrvEventLogAuto.dependency.manifest: the automation layer
#
# The binaries are listed in cmake/OrvSdkBinaries.cmake.
#
# The processor architecture of the package is the build's
# (ORV_PROCESSOR_ARCHITECTURE, cmake/OrvVersion.cmake); find_package refuses a
# package of the other one (the version file compares pointer sizes).
include_guard(GLOBAL)
include(CMakePackageConfigHelpers)
include(OrvSdkBinaries)

set(ORV_SDK_BIN_DIR bin)
set(ORV_SDK_DEBUG_DIR debug)
set(ORV_SDK_INCLUDE_DIR include)
set(ORV_SDK_LIB_DIR lib)
set(ORV_SDK_CMAKE_DIR lib/cmake/OrvEventLog)
set(ORV_SDK_MANIFEST_DIR manifests)
set(ORV_SDK_DOCS_DIR docs)

# The binaries go in as files, not as targets: their debugging information
# is split off below, which `cmake --install --strip` would throw away first.
# The DLLs' import libraries are of no use to a client, which creates the
# classes through COM.
set(_orv_sdk_installed_binaries "")
foreach(target IN LISTS ORV_SDK_BINARIES)
    install(PROGRAMS "$<TARGET_FILE:${target}>" DESTINATION ${ORV_SDK_BIN_DIR})
    list(APPEND _orv_sdk_installed_binaries "${ORV_SDK_BIN_DIR}/$<TARGET_FILE_NAME:${target}>")
endforeach()
install(FILES "${ORV_EVENTLOG_TLB}" DESTINATION ${ORV_SDK_BIN_DIR})

# A 64-bit client of a 32-bit connection component uses the 32-bit
# component in the system's DLL surrogate (docs/guide.md, "Deploying"). The
# win32 build's files are taken only when that build is current: a copy
# of an older build than its sources would ship DLLs that no test ran.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    get_filename_component(_orv_x86_build_dir "${ORV_X86_BIN_DIR}" DIRECTORY)
    find_program(ORV_X86_OBJCOPY i686-w64-mingw32-objcopy)
    find_program(ORV_X86_STRIP i686-w64-mingw32-strip)
    if(NOT ORV_X86_OBJCOPY OR NOT ORV_X86_STRIP)
        message(FATAL_ERROR "the x64 SDK strips its x86 DLLs with i686-w64-mingw32-objcopy and "
                            "-strip: not found (run scripts/install-deps.sh)")
    endif()
    install(CODE "
        set(ORV_X86_BUILD_DIR_DEFAULT \"${_orv_x86_build_dir}\")
        set(ORV_X86_FILES \"${ORV_SDK_X86_BINARIES}\")
        set(ORV_SDK_X86_DESTINATION \"${ORV_SDK_BIN_DIR}/x86\")
        include(\"${CMAKE_CURRENT_LIST_DIR}/sdk/OrvSdkX86Files.cmake\")")
    foreach(file IN LISTS ORV_SDK_X86_BINARIES)
        list(APPEND _orv_sdk_x86_installed "${ORV_SDK_BIN_DIR}/x86/${file}")
    endforeach()
endif()

install(FILES
        "${PROJECT_SOURCE_DIR}/contract/OrvEventLog.h"
        "${PROJECT_SOURCE_DIR}/contract/OrvHolders.h"
        "${PROJECT_SOURCE_DIR}/contract/OrvEventLog.idl"
        "${ORV_CONTRACT_GUID_SOURCE}"
        "${PROJECT_SOURCE_DIR}/connection/OrvConnection.h"
        "${ORV_CONNECTION_GUID_SOURCE}"
        "${PROJECT_SOURCE_DIR}/simulator/IOrvSimControl.h"
        "${PROJECT_SOURCE_DIR}/simulator/OrvSimControl_i.c"
    DESTINATION ${ORV_SDK_INCLUDE_DIR})

# The simulator's ids as a library, for a client that drives the simulator:
# CLSID_OrvConnection (the simulator is this build's connection component),
# its interfaces' ids and IID_IOrvSimControl.
add_library(orv_sdk_simulator_guids STATIC
    "${ORV_CONNECTION_GUID_SOURCE}" "${PROJECT_SOURCE_DIR}/simulator/OrvSimControl_i.c")
set_target_properties(orv_sdk_simulator_guids PROPERTIES
    OUTPUT_NAME OrvControllerSimGuids EXPORT_NAME ControllerSim)
target_include_directories(orv_sdk_simulator_guids PRIVATE
    "${PROJECT_SOURCE_DIR}/connection" "${PROJECT_SOURCE_DIR}/simulator")
target_link_libraries(orv_sdk_simulator_guids PUBLIC orv_contract)

set_target_properties(orv_contract PROPERTIES EXPORT_NAME OrvEventLog)
set_target_properties(orv_platform_sdk PROPERTIES EXPORT_NAME WindowsSdk)
target_include_directories(orv_contract PUBLIC
    "$<INSTALL_INTERFACE:${ORV_SDK_INCLUDE_DIR}>")
install(TARGETS orv_contract orv_platform_sdk orv_sdk_simulator_guids EXPORT OrvEventLogTargets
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
    FILES_MATCHING PATTERN "*.cpp" PATTERN "*.c" PATTERN "*.vbs" PATTERN "*.js")
# The client manifest: a client copies it beside its program as
# <client>.exe.manifest (docs/guide.md, "Deploying").
install(FILES "${ORV_CLIENT_MANIFEST}" DESTINATION ${ORV_SDK_MANIFEST_DIR})

# The automation layer for scripts, Office and .NET (docs/guide.md, "From
# scripts, Office and .NET"): the DLL, its type library, the dependency on
# its assembly for a program's manifest, and the scripts the guide shows.
# The DLL itself is one of ORV_SDK_BINARIES (cmake/OrvSdkBinaries.cmake).
install(FILES "${ORV_AUTO_TLB}" DESTINATION ${ORV_SDK_BIN_DIR})
install(FILES "${ORV_AUTO_DEPENDENCY_MANIFEST}" DESTINATION ${ORV_SDK_MANIFEST_DIR})
install(FILES
        "${PROJECT_SOURCE_DIR}/docs/examples/read_events.vbs"
        "${PROJECT_SOURCE_DIR}/docs/examples/watch_events.js"
    DESTINATION examples)

# The root: what the SDK holds and how to start, its licence, its version.
set(ORV_SDK_PRESET win32)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(ORV_SDK_PRESET win64)
endif()
configure_file("${CMAKE_CURRENT_LIST_DIR}/sdk/README.md.in" "${PROJECT_BINARY_DIR}/sdk/README.md" @ONLY)
file(WRITE "${PROJECT_BINARY_DIR}/sdk/VERSION" "${ORV_VERSION}\n")
install(FILES
        "${PROJECT_BINARY_DIR}/sdk/README.md"
        "${PROJECT_SOURCE_DIR}/LICENSE"
        "${PROJECT_BINARY_DIR}/sdk/VERSION"
    DESTINATION .)

# Last: every binary of bin/ loses its debugging information to a file of
# debug/ that it names, so that a crash in the field can be symbolised.
install(CODE "
    set(ORV_SDK_BIN_DIR \"${ORV_SDK_BIN_DIR}\")
    set(ORV_SDK_DEBUG_DIR \"${ORV_SDK_DEBUG_DIR}\")
    include(\"${CMAKE_CURRENT_LIST_DIR}/sdk/OrvSdkDebugInfo.cmake\")
    orv_sdk_split_debug_info(\"${CMAKE_OBJCOPY}\" \"${CMAKE_STRIP}\" ${_orv_sdk_installed_binaries})")
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    install(CODE "
        orv_sdk_split_debug_info(\"${ORV_X86_OBJCOPY}\" \"${ORV_X86_STRIP}\" ${_orv_sdk_x86_installed})")
endif()

# What `cmake --install` needs built, and nothing else (make sdk builds it).
add_custom_target(orv_sdk DEPENDS
    ${ORV_SDK_BINARIES} orv_contract orv_typelib orv_sdk_simulator_guids)
