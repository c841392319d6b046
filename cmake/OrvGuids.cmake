# orv_guid_initializer(<out_var> <guid text>)
#   Turns "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" into a C initialiser,
#   refusing anything that is not a GUID.
include_guard(GLOBAL)

function(orv_guid_initializer out text)
    string(TOUPPER "${text}" g)
    string(LENGTH "${g}" length)
    if(NOT length EQUAL 36 OR NOT g MATCHES "^[0-9A-F]+-[0-9A-F]+-[0-9A-F]+-[0-9A-F]+-[0-9A-F]+$")
        message(FATAL_ERROR "Not a GUID: '${text}'")
    endif()
    string(SUBSTRING "${g}" 0 8 d1)
    string(SUBSTRING "${g}" 9 4 d2)
    string(SUBSTRING "${g}" 14 4 d3)
    string(REPLACE "-" "" tail "${g}")
    string(SUBSTRING "${tail}" 16 16 tail)
    set(bytes "")
    foreach(i RANGE 0 14 2)
        string(SUBSTRING "${tail}" ${i} 2 b)
        list(APPEND bytes "0x${b}")
    endforeach()
    list(JOIN bytes ", " bytes)
    set(${out} "{0x${d1}, 0x${d2}, 0x${d3}, {${bytes}}}" PARENT_SCOPE)
endfunction()

# orv_idl_uuid(<out_var> <idl file> <kind> <name>)
#   The uuid attribute of the <kind> (library, coclass, interface) called
#   <name> in <idl file>: the one place such an id is written, from which the
#   GUID source, the registration script and the manifests take it. The file
#   becomes a configure dependency.
function(orv_idl_uuid out idl kind name)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${idl}")
    file(READ "${idl}" text)
    set(guid "[0-9A-Fa-f]+-[0-9A-Fa-f]+-[0-9A-Fa-f]+-[0-9A-Fa-f]+-[0-9A-Fa-f]+")
    # The attribute list, "[ uuid(...), ... ]", stands right before the name.
    if(NOT text MATCHES "uuid\\((${guid})\\)[^]]*\\][ \t\r\n]*${kind}[ \t\r\n]+${name}[^A-Za-z0-9_]")
        message(FATAL_ERROR "${idl}: no uuid for ${kind} ${name}")
    endif()
    string(TOUPPER "${CMAKE_MATCH_1}" id)
    set(${out} "${id}" PARENT_SCOPE)
endfunction()
