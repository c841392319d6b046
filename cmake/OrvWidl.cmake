# IDL compilation with widl for the Windows builds (win32 and win64).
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
  find_program(ORV_WIDL_EXECUTABLE NAMES ${ORV_MINGW_TRIPLE}-widl widl NO_CMAKE_FIND_ROOT_PATH)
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

# The type library is compiled for the build's pointer size: its records'
# sizes and offsets, and the key it registers under (win32 or win64), follow
# from it. importlib("stdole2.tlb") reads the compiled OLE Automation type
# library of the same architecture, which is part of the Wine of that size.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_orv_widl_arch --win64)
  set(_orv_stdole_dirs /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib/wine/x86_64-windows)
  set(_orv_stdole_package wine64)
else()
  set(_orv_widl_arch --win32)
  set(_orv_stdole_dirs /usr/lib/i386-linux-gnu/wine/i386-windows /usr/lib/wine/i386-windows)
  set(_orv_stdole_package wine32:i386)
endif()
find_path(ORV_WIDL_IMPORTLIB_DIR stdole2.tlb
          PATHS ${_orv_stdole_dirs}
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT ORV_WIDL_IMPORTLIB_DIR)
  list(GET _orv_stdole_dirs 0 _orv_stdole_dir)
  message(FATAL_ERROR "The ${_orv_widl_arch} stdole2.tlb was not found in "
                      "${_orv_stdole_dir} (install ${_orv_stdole_package}: "
                      "scripts/install-deps.sh)")
endif()

# --nostdinc: only the IDL files we name, never whatever the widl build
# happens to search by default.
set(ORV_WIDL_FLAGS ${_orv_widl_arch} --nostdinc
    "-I${ORV_WIDL_SYSTEM_IDL_DIR}" "-L${ORV_WIDL_IMPORTLIB_DIR}")
unset(_orv_widl_arch)
unset(_orv_stdole_dirs)
unset(_orv_stdole_dir)
unset(_orv_stdole_package)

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
