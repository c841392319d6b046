# Every DLL and EXE of the win32 build must load with nothing but system
# DLLs beside it: regsvr32, a client application or the test runner under
# Wine must not need libgcc_s, libstdc++ or libwinpthread. -static makes the
# linker take the static winpthread archive; the system libraries
# (kernel32, ole32, ...) are import archives and stay DLL imports.
if(NOT WIN32)
  return()
endif()

add_link_options(-static-libgcc -static-libstdc++ -static)
