# Header views: a target's headers are reachable only by linking it.
#
#   orv_target_headers(<target> <folder> [FILES <header>...])
#     Gives <target> (and whatever links it) the include path on which
#     "<folder>/<header>" names the folder's headers, all of them or only
#     the FILES listed. Headers are included by their folder, as
#     "platform/OrvPlatform.h"; with a root include path for everything,
#     any folder could include any other folder's headers, whatever its
#     targets link. The view is a folder of symbolic links in the build tree,
#     one per target.
include_guard(GLOBAL)

function(orv_target_headers target folder)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "FILES")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "orv_target_headers(${target}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  set(view "${CMAKE_BINARY_DIR}/header-views/${target}")
  set(source "${PROJECT_SOURCE_DIR}/${folder}")
  if(NOT IS_DIRECTORY "${source}")
    message(FATAL_ERROR "orv_target_headers(${target}): no folder ${folder}")
  endif()
  # An earlier configure may have made the view of the other kind, a link
  # to the whole folder or a folder of links: it is made anew, so that no
  # link is ever written through an old one into the source tree. That holds
  # for the folders above it too: a view of tools/orvlog, once a link to the
  # whole folder, would otherwise lead a view of tools/orvlog/cli into the
  # sources themselves.
  set(above "${view}")
  string(REPLACE "/" ";" steps "${folder}")
  foreach(step IN LISTS steps)
    if(IS_SYMLINK "${above}")
      file(REMOVE "${above}")
    endif()
    set(above "${above}/${step}")
  endforeach()
  if(IS_SYMLINK "${view}/${folder}")
    file(REMOVE "${view}/${folder}")
  elseif(IS_DIRECTORY "${view}/${folder}")
    file(REMOVE_RECURSE "${view}/${folder}")
  endif()
  if(ARG_FILES)
    file(MAKE_DIRECTORY "${view}/${folder}")
    foreach(header IN LISTS ARG_FILES)
      if(NOT EXISTS "${source}/${header}")
        message(FATAL_ERROR "orv_target_headers(${target}): no header ${folder}/${header}")
      endif()
      file(CREATE_LINK "${source}/${header}" "${view}/${folder}/${header}" SYMBOLIC)
    endforeach()
  else()
    get_filename_component(parent "${view}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${source}" "${view}/${folder}" SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${view}")
  else()
    target_include_directories(${target} PUBLIC "${view}")
  endif()
endfunction()
