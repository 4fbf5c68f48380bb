# Installing on Linux (cmake --install) and the Debian package (cpack).
# The programs install themselves where they are defined (install(TARGETS));
# this file adds what a desktop needs around them and packages whatever was
# installed, so a program added later is in the package by its install rule.

include(GNUInstallDirs)

set(NV_APP_ID org.nv820.zeda)
set(NV_PROJECT_URL "https://nv820-zeda.example.org" CACHE STRING
    "Where the project is published; the AppStream screenshots are fetched from <url>/docs/")

# Manual pages go in compressed, without a time stamp, as Debian wants them.
# docs/user-guide.md and the pictures it shows, as full paths.
function(nv_user_guide_files out)
  set(guide ${PROJECT_SOURCE_DIR}/docs/user-guide.md)
  file(READ ${guide} text)
  # "(name.png)": a square bracket in a CMake list would hold its items together.
  string(REGEX MATCHALL "\\([A-Za-z0-9_.-]+\\.png\\)" refs "${text}")
  set(files ${guide})
  foreach(ref IN LISTS refs)
    string(REGEX REPLACE "^\\((.*)\\)$" "\\1" name "${ref}")
    list(APPEND files ${PROJECT_SOURCE_DIR}/docs/${name})
  endforeach()
  list(REMOVE_DUPLICATES files)
  set(${out} ${files} PARENT_SCOPE)
  # A new picture in the guide changes what is installed.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${guide})
endfunction()

# Any part of the project can install one: nv_install_man_page(path/to/prog.1.in).
# The page's header carries @PROJECT_VERSION@, filled in here, so a new
# version in project() reaches every page with nothing to edit by hand.
function(nv_install_man_page source)
  get_filename_component(name ${source} NAME)
  string(REGEX REPLACE "\\.in$" "" name ${name})
  set(page ${PROJECT_BINARY_DIR}/man/${name})
  configure_file(${source} ${page} @ONLY)
  set(compressed ${page}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND gzip -9nc ${page} > ${compressed}
    DEPENDS ${page} VERBATIM)
  string(MAKE_C_IDENTIFIER "man_${name}" target)
  add_custom_target(${target} ALL DEPENDS ${compressed})
  string(REGEX MATCH "[0-9]$" section ${name})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

if(UNIX AND NOT APPLE)
  set(pkg ${PROJECT_SOURCE_DIR}/packaging)
  if(NV_BUILD_GUI)
    install(FILES ${pkg}/linux/${NV_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    configure_file(${pkg}/linux/${NV_APP_ID}.metainfo.xml.in ${PROJECT_BINARY_DIR}/${NV_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/${NV_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES ${pkg}/icons/nv820-zeda.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
            RENAME ${NV_APP_ID}.svg)
    foreach(size 16 24 32 48 64 128 256)
      install(FILES ${pkg}/icons/nv820-zeda-${size}.png
              DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${NV_APP_ID}.png)
    endforeach()
  endif()

  # Debian's documentation files: the copyright and the changelog, compressed.
  set(docdir ${CMAKE_INSTALL_DATADIR}/doc/nv820-zeda)
  install(FILES ${pkg}/debian/copyright DESTINATION ${docdir})
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
    COMMAND gzip -9nc ${pkg}/debian/changelog > ${PROJECT_BINARY_DIR}/changelog.gz
    DEPENDS ${pkg}/debian/changelog VERBATIM)
  add_custom_target(debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${docdir})

  # The user guide, which the window shows (F1) from here, with the pictures
  # it names.
  if(NV_BUILD_GUI)
    nv_user_guide_files(guide_files)
    install(FILES ${guide_files} DESTINATION ${docdir})
  endif()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nv820-zeda)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "NV820 Zeda developers <nv820-zeda@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configure and program the NV820 Zeda paging encoder")
# The long description's paragraphs; CPack puts the summary above them and
# indents and dots them as the control file wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The window installers use to set up an NV820 Zeda paging encoder and
transmitter over a serial port: key capcodes and messages, frequency and
synthesizer registers, table files, and the firmware image (S29 Mode).

Also contains nv820-sim, a simulated unit on a pseudo-terminal, for trying
the tool without hardware.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${NV_PROJECT_URL})
# The libraries the programs link come from dpkg-shlibdeps; Qt's platform
# plugins are loaded at run time, so no link names them. Fonts metrically
# equal to Arial, Times New Roman and Courier New keep the window's layout.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2 | fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xvfb")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
