# Cross build for 32-bit Windows with the mingw-w64 i686 compilers of the
# POSIX thread model (std::thread and std::mutex need it), tested under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ORV_MINGW_TRIPLE i686-w64-mingw32)

# A missing tool must stop the configure step here, not surface later as a
# confusing compiler-detection or test failure.
macro(orv_require_program var)
  find_program(${var} NAMES ${ARGN} NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ${var})
    message(FATAL_ERROR "mingw-w64 toolchain: none of [${ARGN}] found in PATH "
                        "(run scripts/install-deps.sh)")
  endif()
endmacro()

orv_require_program(CMAKE_C_COMPILER   ${ORV_MINGW_TRIPLE}-gcc-posix)
orv_require_program(CMAKE_CXX_COMPILER ${ORV_MINGW_TRIPLE}-g++-posix)
orv_require_program(CMAKE_RC_COMPILER  ${ORV_MINGW_TRIPLE}-windres)
orv_require_program(ORV_WIDL_EXECUTABLE ${ORV_MINGW_TRIPLE}-widl widl)
orv_require_program(ORV_WINE_EXECUTABLE wine)

# add_test() on an executable target then runs it under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR "${ORV_WINE_EXECUTABLE}")

set(CMAKE_FIND_ROOT_PATH /usr/${ORV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
