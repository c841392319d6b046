# Every DLL and EXE of the win32 build must load with nothing but system
# DLLs beside it: regsvr32, a client application or the test runner under
# Wine must not need libgcc_s, libstdc++ or libwinpthread. -static makes the
# linker take the static winpthread archive; the system libraries
# (kernel32, ole32, ...) are import archives and stay DLL imports.
#
# The 32-bit build's processor baseline is SSE2, with floating point done
# in its registers rather than on the x87 unit: what the platform's own
# compiler has assumed for x86 for years, and what every 32-bit Windows
# since 8 needs anyway. The compiler's own default for this target is a
# Pentium Pro. ORV_X86_SSE2=OFF builds for that older baseline instead; it
# is there for the comparison of the two (make bench-wine-sse2), not to be
# shipped. An x86-64 build has SSE2 by definition and needs no flag.
if(NOT WIN32)
  return()
endif()

add_link_options(-static-libgcc -static-libstdc++ -static)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
  option(ORV_X86_SSE2 "32-bit x86: build for an SSE2 processor (-msse2 -mfpmath=sse)" ON)
  if(ORV_X86_SSE2)
    # Not for windres, which takes no such flags.
    add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-msse2;-mfpmath=sse>")
  endif()
endif()
