# Part of `cmake --install` of the x64 build: copies the win32 build's DLLs
# into the SDK's bin/x86/, but only from a win32 build that is current, so
# that the SDK never ships DLLs older than their sources. The environment
# variable ORV_X86_BUILD_DIR names another win32 build than the one beside
# this build.
#
# In: ORV_X86_BUILD_DIR_DEFAULT, ORV_X86_FILES (file names in its bin/),
#     ORV_SDK_X86_DESTINATION (below the install prefix).
set(ORV_X86_BUILD_DIR "${ORV_X86_BUILD_DIR_DEFAULT}")
if(DEFINED ENV{ORV_X86_BUILD_DIR})
    set(ORV_X86_BUILD_DIR "$ENV{ORV_X86_BUILD_DIR}")
endif()
set(_orv_build_first "build it first (make sdk builds win32 before win64)")
if(NOT EXISTS "${ORV_X86_BUILD_DIR}/CMakeCache.txt")
    message(FATAL_ERROR "the x64 SDK takes its bin/x86/ from the win32 build, and there is none "
                        "in ${ORV_X86_BUILD_DIR}: ${_orv_build_first}")
endif()
# A dry run of the win32 build's SDK target: anything it would do means
# that a source, or the build's configuration, is newer than a binary.
execute_process(
    COMMAND "${CMAKE_COMMAND}" --build "${ORV_X86_BUILD_DIR}" --target orv_sdk -- -n
    OUTPUT_VARIABLE _orv_dry_run ERROR_VARIABLE _orv_dry_run RESULT_VARIABLE _orv_status)
if(NOT _orv_status EQUAL 0 OR NOT _orv_dry_run MATCHES "no work to do")
    message(FATAL_ERROR "the win32 build in ${ORV_X86_BUILD_DIR} is older than its sources: "
                        "${_orv_build_first}\n${_orv_dry_run}")
endif()
set(_orv_x86_sources "")
foreach(_orv_file IN LISTS ORV_X86_FILES)
    list(APPEND _orv_x86_sources "${ORV_X86_BUILD_DIR}/bin/${_orv_file}")
endforeach()
file(INSTALL DESTINATION "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${ORV_SDK_X86_DESTINATION}"
     TYPE PROGRAM FILES ${_orv_x86_sources})
