# Cross build for 32-bit Windows with the mingw-w64 i686 compilers, tested
# under Wine in a 32-bit prefix.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ORV_MINGW_TRIPLE i686-w64-mingw32)
set(ORV_WINE_LOADER wine)
include("${CMAKE_CURRENT_LIST_DIR}/OrvMingwToolchain.cmake")
