# The private Wine prefix of a Windows build, as a CTest fixture: every test
# that runs under Wine requires "orv_wine_prefix", so CTest creates the
# prefix before the first of them and stops its wineserver after the last.
# Nothing outside <build>/wineprefix is ever touched: the user's ~/.wine and
# other builds' servers stay as they are.
include_guard(GLOBAL)

set(ORV_WINE_PREFIX "${CMAKE_BINARY_DIR}/wineprefix")
# The 32-bit server meets a 32-bit prefix as it meets a 32-bit Windows, and
# that prefix is half the size and boots faster than a 64-bit one. The 64-bit
# build needs a 64-bit prefix, which also runs 32-bit programs, each
# architecture with its own view of the registry.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(ORV_WINE_ARCH win64)
else()
  set(ORV_WINE_ARCH win32)
endif()

get_filename_component(_orv_wine_bindir "${ORV_WINE_EXECUTABLE}" DIRECTORY)
foreach(_orv_tool wineboot wineserver)
  string(TOUPPER "${_orv_tool}" _orv_var)
  find_program(ORV_${_orv_var}_EXECUTABLE ${_orv_tool}
               HINTS "${_orv_wine_bindir}" NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ORV_${_orv_var}_EXECUTABLE)
    message(FATAL_ERROR "${_orv_tool} not found (install wine: scripts/install-deps.sh)")
  endif()
endforeach()
unset(_orv_tool)
unset(_orv_var)
unset(_orv_wine_bindir)

set(_orv_wine_prefix_env
  "ORV_WINE=${ORV_WINE_EXECUTABLE}"
  "ORV_WINEBOOT=${ORV_WINEBOOT_EXECUTABLE}"
  "ORV_WINESERVER=${ORV_WINESERVER_EXECUTABLE}"
  "WINEARCH=${ORV_WINE_ARCH}")

add_test(NAME orv_wine_prefix_setup
         COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/wine-prefix.sh" setup "${ORV_WINE_PREFIX}")
set_tests_properties(orv_wine_prefix_setup PROPERTIES
  FIXTURES_SETUP orv_wine_prefix
  ENVIRONMENT "${_orv_wine_prefix_env}"
  TIMEOUT 300
  LABELS wine)

add_test(NAME orv_wine_prefix_cleanup
         COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/wine-prefix.sh" cleanup "${ORV_WINE_PREFIX}")
set_tests_properties(orv_wine_prefix_cleanup PROPERTIES
  FIXTURES_CLEANUP orv_wine_prefix
  ENVIRONMENT "${_orv_wine_prefix_env}"
  TIMEOUT 60
  LABELS wine)

unset(_orv_wine_prefix_env)
