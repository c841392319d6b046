# Cross build for 64-bit Windows with the mingw-w64 x86_64 compilers, tested
# under 64-bit Wine in a 64-bit prefix.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ORV_MINGW_TRIPLE x86_64-w64-mingw32)
# `wine` starts the 32-bit loader, under which regsvr32 and reg are the
# prefix's 32-bit programs; the 64-bit loader gives the 64-bit ones.
set(ORV_WINE_LOADER wine64)
include("${CMAKE_CURRENT_LIST_DIR}/OrvMingwToolchain.cmake")
