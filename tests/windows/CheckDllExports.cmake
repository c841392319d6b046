# cmake -DOBJDUMP=<objdump> -DDLL=<server DLL> -P CheckDllExports.cmake
#
# Reads the export and import tables of a built server DLL (OrvEventLog.dll,
# OrvControllerSim.dll) with the cross toolchain's objdump and fails unless
# it exports exactly DllCanUnloadNow, DllGetClassObject, DllRegisterServer,
# DllUnregisterServer and DllInstall with the ordinals 1 to 5, and imports
# from nothing but system DLLs (no GCC runtime, C++ library or winpthread
# DLL).
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)

foreach(var OBJDUMP DLL)
    if(NOT ${var})
        message(FATAL_ERROR "${var} not given")
    endif()
endforeach()

execute_process(COMMAND "${OBJDUMP}" -p "${DLL}"
                OUTPUT_VARIABLE dump ERROR_VARIABLE error RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed (${result}): ${error}")
endif()
string(REPLACE ";" "\\;" dump "${dump}")
string(REPLACE "\n" ";" lines "${dump}")

set(failures "")
set(base "")
set(in_names FALSE)
set(exports "")
set(imports "")
foreach(line IN LISTS lines)
    if(line MATCHES "^Ordinal Base[ \t]+([0-9]+)")
        set(base ${CMAKE_MATCH_1})
    elseif(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
        set(in_names TRUE)
    elseif(in_names AND line MATCHES "^[ \t]*\\[[ ]*([0-9]+)\\][ \t]+([A-Za-z0-9_@]+)")
        # objdump lists the names with the unbiased index into the address table.
        math(EXPR ordinal "${CMAKE_MATCH_1} + ${base}")
        list(APPEND exports "${CMAKE_MATCH_2}=${ordinal}")
    elseif(in_names AND line STREQUAL "")
        set(in_names FALSE)
    endif()
    if(line MATCHES "^[ \t]*DLL Name:[ \t]*(.+)$")
        string(STRIP "${CMAKE_MATCH_1}" name)
        string(TOLOWER "${name}" name)
        list(APPEND imports "${name}")
    endif()
endforeach()

if(NOT base STREQUAL "1")
    list(APPEND failures "ordinal base is '${base}', not 1")
endif()
set(expected_exports
    "DllCanUnloadNow=1" "DllGetClassObject=2" "DllInstall=5" "DllRegisterServer=3"
    "DllUnregisterServer=4")
list(SORT exports)
if(NOT exports STREQUAL expected_exports)
    list(APPEND failures "exports are [${exports}], expected [${expected_exports}]")
endif()

set(system_dlls advapi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll user32.dll)
if(NOT imports)
    list(APPEND failures "no import table found")
endif()
foreach(name IN LISTS imports)
    if(NOT name IN_LIST system_dlls)
        list(APPEND failures "imports from ${name}, which is not a system DLL")
    endif()
endforeach()

message(STATUS "exports: ${exports}")
message(STATUS "imports: ${imports}")
if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "${DLL}:\n  ${text}")
endif()
