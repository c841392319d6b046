# The part of the mingw-w64 toolchain files that does not depend on the
# target: included by toolchain-mingw-<arch>.cmake after it has set
# CMAKE_SYSTEM_PROCESSOR, ORV_MINGW_TRIPLE and ORV_WINE_LOADER (the Wine
# program that runs the build's executables). The compilers are those of the
# POSIX thread model (std::thread and std::mutex need it).
set(CMAKE_SYSTEM_NAME Windows)
if(NOT ORV_MINGW_TRIPLE OR NOT ORV_WINE_LOADER)
  message(FATAL_ERROR "OrvMingwToolchain.cmake: set ORV_MINGW_TRIPLE and ORV_WINE_LOADER first")
endif()

# A missing tool must stop the configure step here, not surface later as a
# confusing compiler-detection or test failure. Debian keeps the 64-bit Wine
# loader out of PATH, in /usr/lib/wine.
macro(orv_require_program var)
  find_program(${var} NAMES ${ARGN} PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ${var})
    message(FATAL_ERROR "mingw-w64 toolchain: none of [${ARGN}] found in PATH or /usr/lib/wine "
                        "(run scripts/install-deps.sh)")
  endif()
endmacro()

orv_require_program(CMAKE_C_COMPILER   ${ORV_MINGW_TRIPLE}-gcc-posix)
orv_require_program(CMAKE_CXX_COMPILER ${ORV_MINGW_TRIPLE}-g++-posix)
orv_require_program(CMAKE_RC_COMPILER  ${ORV_MINGW_TRIPLE}-windres)
orv_require_program(ORV_WIDL_EXECUTABLE ${ORV_MINGW_TRIPLE}-widl widl)
orv_require_program(ORV_WINE_EXECUTABLE ${ORV_WINE_LOADER})

# add_test() on an executable target then runs it under Wine, and a Wine
# program named by a test (regsvr32, reg) is the one of the build's
# architecture.
set(CMAKE_CROSSCOMPILING_EMULATOR "${ORV_WINE_EXECUTABLE}")

set(CMAKE_FIND_ROOT_PATH /usr/${ORV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
