# Sanitizer instrumentation for the native build, chosen by the presets.
# It is applied to the whole tree (GoogleTest included), because a sanitizer
# that sees only half of the code reports false races and misses overflows
# in inlined container code.
set(ORV_SANITIZER "none" CACHE STRING
    "Sanitizer instrumentation: none, address (ASan + UBSan) or thread (TSan)")
set_property(CACHE ORV_SANITIZER PROPERTY STRINGS none address thread)

if(ORV_SANITIZER STREQUAL "none" OR ORV_SANITIZER STREQUAL "")
  return()
endif()

if(WIN32)
  message(FATAL_ERROR "ORV_SANITIZER=${ORV_SANITIZER}: sanitizers exist only in the native build")
endif()

if(ORV_SANITIZER STREQUAL "address")
  # Recovering from a UBSan report would print it and still pass the test.
  set(_orv_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(ORV_SANITIZER STREQUAL "thread")
  set(_orv_sanitize_flags -fsanitize=thread)
else()
  message(FATAL_ERROR "ORV_SANITIZER must be none, address or thread, not '${ORV_SANITIZER}'")
endif()

# Readable stacks in every report.
list(APPEND _orv_sanitize_flags -fno-omit-frame-pointer)

add_compile_options(${_orv_sanitize_flags})
add_link_options(${_orv_sanitize_flags})
unset(_orv_sanitize_flags)
