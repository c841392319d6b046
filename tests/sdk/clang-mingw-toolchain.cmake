# clang targeting mingw-w64, for the SDK's client test: the same clients as
# with mingw-w64's GCC, from the same SDK. ORV_MINGW_TRIPLE (-D on the
# first configure) names the target, i686-w64-mingw32 or x86_64-w64-mingw32.
#
# clang 14 does not find the C++ library of Debian's mingw-w64 GCC (its
# folder is named "12-posix", not a version): it is named here, from the
# GCC of the POSIX thread model, whose thread library -pthread links.
set(CMAKE_SYSTEM_NAME Windows)
# The cache holds it for a later configure; the environment hands it to
# the compiler checks' projects, which see no cache of ours.
if(ORV_MINGW_TRIPLE)
  set(ENV{ORV_MINGW_TRIPLE} "${ORV_MINGW_TRIPLE}")
endif()
set(triple "$ENV{ORV_MINGW_TRIPLE}")
if(NOT triple MATCHES "^(i686|x86_64)-w64-mingw32$")
  message(FATAL_ERROR "clang-mingw-toolchain.cmake: set ORV_MINGW_TRIPLE to i686-w64-mingw32 "
                      "or x86_64-w64-mingw32, not \"${triple}\"")
endif()
set(CMAKE_SYSTEM_PROCESSOR "${CMAKE_MATCH_1}")

find_program(_orv_clang clang REQUIRED)
find_program(_orv_clangxx clang++ REQUIRED)
find_program(_orv_gxx "${triple}-g++-posix" REQUIRED)
find_program(CMAKE_RC_COMPILER "${triple}-windres" REQUIRED)
set(CMAKE_C_COMPILER "${_orv_clang}")
set(CMAKE_CXX_COMPILER "${_orv_clangxx}")
set(CMAKE_C_COMPILER_TARGET "${triple}")
set(CMAKE_CXX_COMPILER_TARGET "${triple}")

execute_process(COMMAND "${_orv_gxx}" -print-libgcc-file-name
                OUTPUT_VARIABLE _orv_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(_orv_gcc_dir "${_orv_libgcc}" DIRECTORY)
set(CMAKE_CXX_FLAGS_INIT "-isystem ${_orv_gcc_dir}/include/c++ -isystem ${_orv_gcc_dir}/include/c++/${triple} -isystem ${_orv_gcc_dir}/include/c++/backward")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-L${_orv_gcc_dir} -pthread")

set(CMAKE_FIND_ROOT_PATH "/usr/${triple}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
