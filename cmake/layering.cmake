# nv_forbid_includes(<target> <folder>...): configuring fails when a source of
# the target includes a header of one of the folders under src/. Each part of
# the program may use only the parts below it; this keeps it so.
function(nv_forbid_includes target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} OUTPUT_VARIABLE path)
    file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(forbidden IN LISTS ARGN)
      foreach(line IN LISTS includes)
        if(line MATCHES "\"${forbidden}/")
          message(FATAL_ERROR "${path}: ${target} may not use ${forbidden}/ (${line})")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
