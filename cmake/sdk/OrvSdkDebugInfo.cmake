# Part of `cmake --install`: splits the debugging information off the
# installed binaries.
#
#   orv_sdk_split_debug_info(<objcopy> <strip> <file>...)
#     for each <file> below the install prefix (bin/..., as installed):
#     its debugging information goes to the same path below debug/ with
#     ".debug" added, the binary is stripped, and a .gnu_debuglink section
#     names the debug file and carries its checksum. A debugger that finds
#     the debug file beside the binary, or in its .debug folder, then
#     symbolises the binary's frames.
#
# In: ORV_SDK_BIN_DIR, ORV_SDK_DEBUG_DIR.
function(orv_sdk_split_debug_info objcopy strip)
    set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    foreach(file IN LISTS ARGN)
        string(REGEX REPLACE "^${ORV_SDK_BIN_DIR}/" "${ORV_SDK_DEBUG_DIR}/" debug "${file}.debug")
        get_filename_component(debug_dir "${root}/${debug}" DIRECTORY)
        file(MAKE_DIRECTORY "${debug_dir}")
        message(STATUS "Splitting: ${root}/${file} -> ${root}/${debug}")
        foreach(step
                "${objcopy};--only-keep-debug;${root}/${file};${root}/${debug}"
                "${strip};--strip-all;${root}/${file}"
                "${objcopy};--add-gnu-debuglink=${root}/${debug};${root}/${file}")
            execute_process(COMMAND ${step} RESULT_VARIABLE status ERROR_VARIABLE error)
            if(NOT status EQUAL 0)
                list(JOIN step " " command)
                message(FATAL_ERROR "${command} failed: ${error}")
            endif()
        endforeach()
    endforeach()
endfunction()
