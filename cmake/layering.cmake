# Which folder may use which (cmake/layers.cmake) is checked on every build:
# nv_layering runs cmake/check_layering.cmake whenever a file under src/,
# the table or the check changed, and nv_common, which every library links,
# waits for it. The glob is only the list of what to watch; the check itself
# reads the tree afresh, so a file no library lists is judged too.
file(GLOB_RECURSE nv_layering_inputs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*)
set(nv_layering_check ${CMAKE_CURRENT_LIST_DIR}/check_layering.cmake)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/layering.stamp
  COMMAND ${CMAKE_COMMAND} -DNV_SOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${nv_layering_check}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/layering.stamp
  DEPENDS ${nv_layering_inputs} ${nv_layering_check} ${CMAKE_CURRENT_LIST_DIR}/layers.cmake
  COMMENT "Checking which folder of src/ uses which"
  VERBATIM)
add_custom_target(nv_layering DEPENDS ${CMAKE_BINARY_DIR}/layering.stamp)
