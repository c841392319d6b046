# IDL compilation with widl for the win32 build.
#
#   orv_compile_typelib(<out_var> <idl_file> [DEPENDS <file>...])
#     Compiles <idl_file> into ${CMAKE_CURRENT_BINARY_DIR}/<name>.tlb and
#     stores that path in <out_var>; list the path among a target's sources
#     (or in a .rc file's OBJECT_DEPENDS) so that it is built first.
#   orv_compile_idl_header(<out_var> <idl_file> [DEPENDS <file>...])
#     The same for a C/C++ header, ${CMAKE_CURRENT_BINARY_DIR}/<name>_idl.h.
#
# DEPENDS names further files that <idl_file> imports or includes from our
# own tree (widl writes no dependency file). ORV_WIDL_EXECUTABLE and
# ORV_WIDL_FLAGS are there for any other widl output.
include_guard(GLOBAL)

if(NOT ORV_WIDL_EXECUTABLE)
  find_program(ORV_WIDL_EXECUTABLE NAMES i686-w64-mingw32-widl widl NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ORV_WIDL_EXECUTABLE)
    message(FATAL_ERROR "widl not found (install mingw-w64-tools: scripts/install-deps.sh)")
  endif()
endif()

# oaidl.idl, ocidl.idl, unknwn.idl ... come from the Wine development files;
# mingw-w64 ships only the headers generated from them.
find_path(ORV_WIDL_SYSTEM_IDL_DIR oaidl.idl
          PATHS /usr/include/wine/wine/windows /usr/include/wine/windows
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT ORV_WIDL_SYSTEM_IDL_DIR)
  message(FATAL_ERROR "The system IDL files (oaidl.idl) were not found in "
                      "/usr/include/wine/wine/windows (install libwine-dev: "
                      "scripts/install-deps.sh)")
endif()

# importlib("stdole2.tlb") reads the compiled OLE Automation type library;
# the 32-bit one is part of the 32-bit Wine.
find_path(ORV_WIDL_IMPORTLIB_DIR stdole2.tlb
          PATHS /usr/lib/i386-linux-gnu/wine/i386-windows /usr/lib/wine/i386-windows
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT ORV_WIDL_IMPORTLIB_DIR)
  message(FATAL_ERROR "The 32-bit stdole2.tlb was not found in "
                      "/usr/lib/i386-linux-gnu/wine/i386-windows (install wine32:i386: "
                      "scripts/install-deps.sh)")
endif()

# --nostdinc: only the IDL files we name, never whatever the widl build
# happens to search by default.
set(ORV_WIDL_FLAGS --win32 --nostdinc
    "-I${ORV_WIDL_SYSTEM_IDL_DIR}" "-L${ORV_WIDL_IMPORTLIB_DIR}")

function(_orv_widl out_var idl_file mode output_suffix)
  cmake_parse_arguments(PARSE_ARGV 4 ARG "" "" "DEPENDS")
  get_filename_component(idl "${idl_file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(idl_dir "${idl}" DIRECTORY)
  get_filename_component(idl_name "${idl}" NAME_WE)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${idl_name}${output_suffix}")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${ORV_WIDL_EXECUTABLE}" ${ORV_WIDL_FLAGS} "-I${idl_dir}"
            ${mode} -o "${output}" "${idl}"
    DEPENDS "${idl}" ${ARG_DEPENDS}
    COMMENT "widl ${mode} ${idl_name}.idl"
    VERBATIM)
  set(${out_var} "${output}" PARENT_SCOPE)
endfunction()

function(orv_compile_typelib out_var idl_file)
  _orv_widl(result "${idl_file}" -t .tlb ${ARGN})
  set(${out_var} "${result}" PARENT_SCOPE)
endfunction()

function(orv_compile_idl_header out_var idl_file)
  _orv_widl(result "${idl_file}" -h _idl.h ${ARGN})
  set(${out_var} "${result}" PARENT_SCOPE)
endfunction()
