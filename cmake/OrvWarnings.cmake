# Warnings for our own code. Added after GoogleTest so that its sources keep
# the flags its own build chose. Warnings are not errors: a newer compiler
# must not break a clean checkout.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-Wall -Wextra)
endif()
