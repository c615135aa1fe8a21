# Per-target include paths: a target sees only the headers of the folders it owns and of the targets
# it links. Headers stay included by their path from the top ("engine/core/logger.h"); each target gets
# a folder of links to its own headers under the build tree, and that folder is its include path.

# larch_header_links(ROOT FOLDER... [EXCLUDE SUBFOLDER...]): links the headers of FOLDER (relative to the
# source top, searched recursively) under ROOT, but for the EXCLUDE subfolders, which belong to other
# targets.
function(larch_header_links root)
  cmake_parse_arguments(H "" "" "EXCLUDE" ${ARGN})
  file(REMOVE_RECURSE ${root})
  foreach(folder ${H_UNPARSED_ARGUMENTS})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    foreach(header ${headers})
      set(skip FALSE)
      foreach(excluded ${H_EXCLUDE})
        if(header MATCHES "^${excluded}/")
          set(skip TRUE)
        endif()
      endforeach()
      if(NOT skip)
        get_filename_component(dir ${root}/${header} DIRECTORY)
        file(MAKE_DIRECTORY ${dir})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${header} ${root}/${header} SYMBOLIC)
      endif()
    endforeach()
  endforeach()
  file(MAKE_DIRECTORY ${root})
endfunction()

# larch_target_headers(TARGET FOLDER... [EXCLUDE SUBFOLDER...]): TARGET's own headers, as above, become
# its include path (public for libraries).
function(larch_target_headers target)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  larch_header_links(${root} ${ARGN})
  # The header check (cmake/larch_header_check.cmake) compiles these with TARGET's paths.
  cmake_parse_arguments(H "" "" "EXCLUDE" ${ARGN})
  set_property(TARGET ${target} APPEND PROPERTY LARCH_HEADER_FOLDERS ${H_UNPARSED_ARGUMENTS})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
