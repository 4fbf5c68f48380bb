# The resources every Windows program of the project carries: the icon
# (made from packaging/icons at build time), version information from the
# project's version, and a manifest (per-monitor DPI awareness, the common
# controls of the running Windows, the Windows versions it was made for).
#   nv_add_windows_resources(<target> <description> <file name>)
enable_language(RC)

find_program(NV_ICOTOOL icotool REQUIRED)
set(nv_icon ${PROJECT_BINARY_DIR}/windows-resources/nv820-zeda.ico)
set(nv_icon_sizes 16 24 32 48 64 128)
list(TRANSFORM nv_icon_sizes REPLACE "(.+)" "${PROJECT_SOURCE_DIR}/packaging/icons/nv820-zeda-\\1.png"
     OUTPUT_VARIABLE nv_icon_pngs)
set(nv_icon_large ${PROJECT_SOURCE_DIR}/packaging/icons/nv820-zeda-256.png)
add_custom_command(OUTPUT ${nv_icon}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/windows-resources
  # The largest size stays PNG inside the icon, as Windows' own icons keep it.
  COMMAND ${NV_ICOTOOL} -c -o ${nv_icon} ${nv_icon_pngs} --raw=${nv_icon_large}
  DEPENDS ${nv_icon_pngs} ${nv_icon_large} VERBATIM)
add_custom_target(nv_windows_icon DEPENDS ${nv_icon})

function(nv_add_windows_resources target description file_name)
  set(NV_RC_DESCRIPTION "${description}")
  set(NV_RC_FILE_NAME "${file_name}")
  set(NV_RC_ICON "${nv_icon}")
  set(NV_RC_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  # The manifest names the program's own version, as its version information does.
  set(NV_RC_VERSION_DOTS "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  set(NV_RC_MANIFEST "${PROJECT_BINARY_DIR}/windows-resources/nv820-zeda.manifest")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/nv820-zeda.manifest.in ${NV_RC_MANIFEST} @ONLY)
  set(NV_RC_VERSION "${PROJECT_VERSION}")
  set(rc ${PROJECT_BINARY_DIR}/windows-resources/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${nv_icon};${NV_RC_MANIFEST}")
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} nv_windows_icon)
endfunction()
