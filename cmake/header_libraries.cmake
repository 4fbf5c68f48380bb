# CLI11 and nlohmann-json are header-only. A native build finds them through
# Debian's CMake packages. A cross-build for Windows may not look in the
# host's /usr/include (glibc's headers would stand in for mingw's), so it
# reaches the same two Debian packages through a folder in the build tree
# holding only links to their header folders.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(CLI11 REQUIRED)
  find_package(nlohmann_json REQUIRED)
  return()
endif()

set(NV_HOST_HEADERS /usr/include CACHE PATH "Where Debian's libcli11-dev and nlohmann-json3-dev keep their headers")
set(nv_header_links ${CMAKE_BINARY_DIR}/host-header-libraries)
file(MAKE_DIRECTORY ${nv_header_links})
foreach(folder CLI nlohmann)
  if(NOT EXISTS ${NV_HOST_HEADERS}/${folder})
    message(FATAL_ERROR "No ${NV_HOST_HEADERS}/${folder}: install libcli11-dev and nlohmann-json3-dev")
  endif()
  file(CREATE_LINK ${NV_HOST_HEADERS}/${folder} ${nv_header_links}/${folder} SYMBOLIC)
endforeach()

add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${nv_header_links})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${nv_header_links})
