# Proxy/stub DLLs built by widl, for clients in another process (a 64-bit
# client of the 32-bit component in a DLL surrogate, and the other way round).
#
#   orv_add_proxy_stub_dll(<target> IDL <idl> CLSID <guid>
#                          [INCLUDES <dir>...] [DEPENDS <file>...]
#                          [LIBRARIES <target>...] [DESCRIPTION <text>])
#     <target>.dll from widl's -Oif proxies of every interface in <idl> and
#     its dlldata, with rpcrt4's class factory and our self-registration
#     (proxystub/OrvProxyStubRegistration.cpp): DllRegisterServer writes
#     Interface\{iid}\ProxyStubClsid32 for each interface that names no
#     other proxy and the proxy factory's class <guid> with this DLL as its
#     in-process server; DllUnregisterServer removes what still names it. INCLUDES are searched for what <idl> includes and
#     imports; LIBRARIES supply the interface ids (the contract's GUID
#     source is the one place they are written). DESCRIPTION is the
#     version resource's (default: "<idl> proxy/stub").
include_guard(GLOBAL)
include(OrvGuids)
include(OrvVersion)
include(OrvWidl)

set(ORV_PROXY_STUB_DIR "${CMAKE_CURRENT_LIST_DIR}/proxystub" CACHE INTERNAL
    "The proxy/stub DLL's own sources")

function(orv_add_proxy_stub_dll target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "IDL;CLSID;DESCRIPTION" "INCLUDES;DEPENDS;LIBRARIES")
  get_filename_component(idl "${ARG_IDL}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(idl_dir "${idl}" DIRECTORY)
  get_filename_component(name "${idl}" NAME_WE)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_widl")
  set(includes "-I${idl_dir}")
  foreach(dir IN LISTS ARG_INCLUDES)
    list(APPEND includes "-I${dir}")
  endforeach()
  # The header, the proxies and the proxy file list; widl names the list
  # after the IDL file, which dlldata refers to.
  add_custom_command(
    OUTPUT "${out}/${name}.h" "${out}/${name}_p.c" "${out}/dlldata.c"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${out}"
    COMMAND "${ORV_WIDL_EXECUTABLE}" ${ORV_WIDL_FLAGS} ${includes} -h -o "${out}/${name}.h" "${idl}"
    COMMAND "${ORV_WIDL_EXECUTABLE}" ${ORV_WIDL_FLAGS} ${includes} -Oif -p -o "${out}/${name}_p.c" "${idl}"
    COMMAND "${ORV_WIDL_EXECUTABLE}" ${ORV_WIDL_FLAGS} ${includes} --dlldata-only -o "${out}/dlldata.c" "${idl}"
    DEPENDS "${idl}" ${ARG_DEPENDS}
    COMMENT "widl: proxies of ${name}.idl"
    VERBATIM)
  orv_guid_initializer(clsid "${ARG_CLSID}")
  add_library(${target} SHARED "${out}/${name}_p.c" "${out}/dlldata.c"
              "${ORV_PROXY_STUB_DIR}/OrvProxyStubInterfaces.c"
              "${ORV_PROXY_STUB_DIR}/OrvProxyStubRegistration.cpp"
              "${ORV_PROXY_STUB_DIR}/OrvProxyStub.def")
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${target})
  target_include_directories(${target} PRIVATE "${out}")
  # No REGISTER_PROXY_DLL: rpcproxy.h then defines only DllGetClassObject
  # and DllCanUnloadNow; DllMain and the registration are ours.
  target_compile_definitions(${target} PRIVATE "PROXY_CLSID_IS=${clsid}")
  # Generated code: its warnings are widl's, not ours.
  set_source_files_properties("${out}/${name}_p.c" "${out}/dlldata.c" PROPERTIES
    COMPILE_OPTIONS "-w;-include;${ORV_PROXY_STUB_DIR}/OrvUnknownProxies.h")
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES} orv_framework_server
                        rpcrt4 ole32 oleaut32 uuid)
  if(NOT ARG_DESCRIPTION)
    set(ARG_DESCRIPTION "${name} proxy/stub")
  endif()
  orv_add_version_resource(${target} DESCRIPTION "${ARG_DESCRIPTION}" SELF_REGISTERING)
endfunction()
