# orv_script_text_source(<script> <namespace> <symbol> <output .cpp>)
#   Writes <output>, a C++ source that defines
#     extern const char <namespace>::<symbol>[]
#   as the text of the registration script <script>, so that a test can hold
#   the script it reads against what a DLL carries or registers. The one
#   place where a script is read at configure time; <script> becomes a
#   configure dependency.
include_guard(GLOBAL)

set(ORV_SCRIPT_TEXT_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/OrvScriptText.cpp.in" CACHE INTERNAL
    "The template of orv_script_text_source")

function(orv_script_text_source script namespace symbol output)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${script}")
    file(READ "${script}" ORV_SCRIPT_TEXT)
    if(ORV_SCRIPT_TEXT MATCHES "\\)orvscript\"")
        message(FATAL_ERROR "${script} contains the raw-string delimiter of ${ORV_SCRIPT_TEXT_TEMPLATE}")
    endif()
    set(ORV_SCRIPT_FILE "${script}")
    set(ORV_SCRIPT_NAMESPACE "${namespace}")
    set(ORV_SCRIPT_SYMBOL "${symbol}")
    configure_file("${ORV_SCRIPT_TEXT_TEMPLATE}" "${output}" @ONLY)
endfunction()
