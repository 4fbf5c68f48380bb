#!/usr/bin/env bash
# Builds the Windows program: Qt for mingw-w64 from Debian's own qt6-base
# source (once, cached per Qt version), then the project cross-built into
# build-windows/, and a zip of the folder users run it from.
#   windows-build.sh           everything
#   windows-build.sh qt        only the cached Qt
#   windows-build.sh msi       only the installer again, from the folder the
#                              last full build assembled (NV_MSI_VERSION gives
#                              it another version, for the upgrade tests)
#   windows-build.sh core      only the core and its tests into
#                              build-windows-core/, no Qt (fast; CI)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-all}
cache=${NV_WINDOWS_CACHE:-$HOME/.cache/nv820-zeda}

stage() { echo "== windows-build: $*"; }

install_missing() { "$root/scripts/install-packages.sh" "$@"; }

# Compilers, GoogleTest's sources and Wine to run the tests; for the window,
# the host's Qt tools (moc, rcc, uic) that a cross-built Qt uses in place of
# its own, and what the Qt build and the zip need.
core_packages=(cmake ninja-build g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 googletest wine wine64
  libcli11-dev nlohmann-json3-dev icoutils)
gui_packages=(qt6-base-dev qt6-base-dev-tools libwine-dev dpkg-dev zip wixl msitools python3)

# Source packages come from the same mirrors as the binary ones: each apt
# source of type deb gets a deb-src twin in a file of our own.
add_source_entries() {
  local list=/etc/apt/sources.list.d/nv820-zeda-deb-src.sources
  local oneline=/etc/apt/sources.list.d/nv820-zeda-deb-src.list
  [ -e "$list" ] || [ -e "$oneline" ] && return 0
  local f tmp as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Need root or sudo to add $list" >&2; exit 1; }
    as_root=(sudo)
  fi
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    grep -qi 'deb.debian.org\|debian' "$f" || continue
    awk 'BEGIN{RS=""; ORS="\n\n"} /(^|\n)Types:[^\n]*deb([ \n]|$)/ && !/deb-src/ {sub(/Types:[^\n]*/, "Types: deb-src"); print}' "$f" >>"$tmp"
  done
  if [ -s "$tmp" ]; then
    "${as_root[@]}" install -m 644 "$tmp" "$list"
  elif [ -e /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list >"$tmp"
    "${as_root[@]}" install -m 644 "$tmp" "$oneline"
  fi
  rm -f "$tmp"
  "${as_root[@]}" apt-get update -qq
}

qt_version() {
  dpkg-query -W -f='${Version}' qt6-base-dev | sed 's/[+~-].*//'
}

# Where Debian keeps the host Qt's CMake packages (the tools a cross-built Qt
# runs: moc, rcc, uic).
host_qt_cmake_dir() {
  dirname "$(dirname "$(dpkg -L qt6-base-dev | grep -m1 '/cmake/Qt6/Qt6Config.cmake$')")"
}

# Debian's source leaves out the tablet headers the windows platform plugin
# includes; Wine's LGPL versions declare the same interface, given the three
# names they take from Wine's own headers and the original's API.
provide_wintab() {
  local wintab=$1 wine_headers
  [ -e "$wintab/wine_wintab.h" ] && return 0
  wine_headers=$(dirname "$(dpkg -L libwine-dev | grep -m1 '/windows/wintab.h$')")
  mkdir -p "$wintab"
  cp "$wine_headers/wintab.h" "$wintab/wine_wintab.h"
  cp "$wine_headers/pktdef.h" "$wintab/pktdef.h"
  cat >"$wintab/wintab.h" <<'HEADER'
/* Wine's wintab.h (LGPL, Debian's libwine-dev) for the parts of Qt that
   include the tablet interface; the names below come from Wine's winnt.h
   and from the interface's original header. */
#ifndef NV820_WINTAB_H
#define NV820_WINTAB_H
#include <windows.h>
#ifdef UNICODE
#define DECL_WINELIB_TYPE_AW(type) typedef type##W type;
#define WINELIB_NAME_AW(name) name##W
#else
#define DECL_WINELIB_TYPE_AW(type) typedef type##A type;
#define WINELIB_NAME_AW(name) name##A
#endif
#ifndef API
#define API WINAPI
#endif
#include "wine_wintab.h"
#endif
HEADER
}

build_qt() {
  install_missing "${core_packages[@]}" "${gui_packages[@]}"
  local version prefix log src work
  version=$(qt_version)
  prefix=$cache/qt-$version-mingw
  log=$cache/qt-$version-mingw.log
  if [ -f "$prefix/.complete" ]; then
    stage "Qt $version for mingw-w64: cached in $prefix"
    return 0
  fi
  mkdir -p "$cache"
  work=$cache/qt-$version-work
  src=$work/src
  if [ ! -d "$src" ]; then
    add_source_entries
    stage "fetching Debian's qt6-base $version source"
    rm -rf "$work" && mkdir -p "$work/get"
    (cd "$work/get" && apt-get source -qq "qt6-base=$(dpkg-query -W -f='${Version}' qt6-base-dev)" >"$work/fetch.log" 2>&1) \
      || { cat "$work/fetch.log" >&2; exit 1; }
    mv "$(find "$work/get" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)" "$src"
    rm -rf "$work/get"
  fi
  provide_wintab "$src/src/3rdparty/wintab"
  stage "building Qt $version for mingw-w64 (long: about 35 minutes on 2 cores; log in $log)"
  {
    cmake -S "$src" -B "$work/build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$(host_qt_cmake_dir)" \
      -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
      -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_printsupport=OFF \
      -DFEATURE_dbus=OFF -DFEATURE_testlib=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
      -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
      -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
      -DFEATURE_freetype=ON
    cmake --build "$work/build" --parallel "$(nproc)"
    cmake --install "$work/build"
  } >"$log" 2>&1 || { tail -n 40 "$log" >&2; echo "Qt build failed; log: $log" >&2; exit 1; }
  touch "$prefix/.complete"
  stage "Qt $version for mingw-w64 installed in $prefix"
}

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

build_core() {
  install_missing "${core_packages[@]}"
  stage "cross-building the core, nv820.exe and their tests into build-windows-core/"
  cmake -S "$root" -B "$root/build-windows-core" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DNV_BUILD_GUI=OFF "${launcher[@]}" >/dev/null
  cmake --build "$root/build-windows-core" --parallel "$(nproc)"
}

project_version() {
  sed -n 's/^project([^)]*VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt"
}

# The DLLs a Windows program or library names, as objdump reads them.
imports_of() {
  x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'
}

# Copies into the folder every DLL its programs and plugins need that Windows
# itself does not have: Qt's, and mingw's runtimes, following their own needs.
copy_needed_dlls() {
  local folder=$1 qt=$2 changed=1 file dll found dir
  local search=("$qt/bin" "/usr/lib/gcc/x86_64-w64-mingw32/$(x86_64-w64-mingw32-g++-posix -dumpversion)"
    /usr/x86_64-w64-mingw32/lib /usr/x86_64-w64-mingw32/bin)
  while [ $changed = 1 ]; do
    changed=0
    while IFS= read -r -d '' file; do
      for dll in $(imports_of "$file"); do
        [ -e "$folder/$dll" ] && continue
        found=""
        for dir in "${search[@]}"; do
          [ -f "$dir/$dll" ] && { found="$dir/$dll"; break; }
        done
        # Not found: a system DLL (KERNEL32, USER32, ...) every Windows has.
        [ -n "$found" ] || continue
        cp "$found" "$folder/"
        changed=1
      done
    done < <(find "$folder" -iname '*.exe' -print0 -o -iname '*.dll' -print0)
  done
}

# Text as Windows' Notepad reads it: lines ended by CR LF.
windows_text() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }

# The licences of everything the folder ships, and where the sources of what
# was built from Debian's source packages are: the project's own licence.txt
# (which names CLI11 and nlohmann-json, compiled into nv820.exe), then
# licences\ with Qt's notices (Debian's copyright of qt6-base: Qt and every
# library it bundles), the GCC runtime's and mingw-w64's, and the full texts
# those name.
copy_licences() {
  local dist=$1 licences=$1/licences qt_source gcc_source mingw_source wine_source
  qt_source="qt6-base $(dpkg-query -W -f='${Version}' qt6-base-dev)"
  gcc_source="gcc-mingw-w64 $(dpkg-query -W -f='${source:Version}' gcc-mingw-w64-x86-64-posix)"
  mingw_source="mingw-w64 $(dpkg-query -W -f='${Version}' mingw-w64-common)"
  wine_source="wine $(dpkg-query -W -f='${Version}' libwine-dev)"
  mkdir -p "$licences"
  windows_text "$root/packaging/debian/copyright" "$dist/licence.txt"
  windows_text /usr/share/doc/libqt6core6/copyright "$licences/Qt-6.txt"
  windows_text /usr/share/doc/gcc-mingw-w64-base/copyright "$licences/GCC-runtime.txt"
  windows_text /usr/share/doc/mingw-w64-common/copyright "$licences/mingw-w64.txt"
  local text
  for text in LGPL-3 GPL-3 GPL-2 LGPL-2.1; do
    windows_text "/usr/share/common-licenses/$text" "$licences/$text.txt"
  done
  sed "s/@QT_SOURCE@/$qt_source/; s/@GCC_SOURCE@/$gcc_source/; s/@MINGW_SOURCE@/$mingw_source/; s/@WINE_SOURCE@/$wine_source/" \
    "$root/packaging/windows/licences.txt.in" >"$licences/README.tmp"
  windows_text "$licences/README.tmp" "$licences/README.txt"
  rm "$licences/README.tmp"
}

build_gui() {
  build_qt
  local version qt dist zip
  version=$(qt_version)
  qt=$cache/qt-$version-mingw
  stage "cross-building nv820-zeda.exe into build-windows/"
  cmake -S "$root" -B "$root/build-windows" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$(host_qt_cmake_dir)" \
    -DCMAKE_BUILD_TYPE=Release -DNV_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
  cmake --build "$root/build-windows" --parallel "$(nproc)" --target nv820-zeda nv820

  stage "assembling build-windows/dist/nv820-zeda/"
  dist=$root/build-windows/dist/nv820-zeda
  rm -rf "$root/build-windows/dist"
  mkdir -p "$dist/platforms" "$dist/styles"
  cp "$root/build-windows/src/shell/nv820-zeda.exe" "$root/build-windows/src/cli/nv820.exe" "$dist/"
  x86_64-w64-mingw32-strip "$dist/nv820-zeda.exe" "$dist/nv820.exe"
  # Qt looks for its plugins beside the program.
  cp "$qt/plugins/platforms/qwindows.dll" "$dist/platforms/"
  cp "$qt/plugins/styles/"*.dll "$dist/styles/"
  copy_needed_dlls "$dist" "$qt"
  copy_licences "$dist"
  # The user guide, which the window shows (F1) from doc/ beside it, with the
  # pictures it names.
  mkdir -p "$dist/doc"
  cp "$root/docs/user-guide.md" "$dist/doc/"
  grep -o '](\([A-Za-z0-9_.-]*\.png\))' "$root/docs/user-guide.md" | sed 's/^](//; s/)$//' | sort -u |
    while read -r picture; do cp "$root/docs/$picture" "$dist/doc/"; done

  zip=$root/build-windows/nv820-zeda-$(project_version)-windows-x64.zip
  stage "zipping $(basename "$zip")"
  rm -f "$zip"
  (cd "$root/build-windows/dist" && zip -qr "$zip" nv820-zeda)
  build_msi
  stage "done: $zip and its installer"
}

# The installer holds what the zip holds. wixl-heat lists the folder's files
# as components of their own; the WiX source adds the Start menu entry and
# what Add/Remove Programs shows; msi_pages.py the pages a person installing
# sees (welcome, licence, folder, progress, finished), which wixl cannot make.
build_msi() {
  local build=$root/build-windows msi version=${NV_MSI_VERSION:-$(project_version)}
  msi=$build/nv820-zeda-$version-windows-x64.msi
  stage "building $(basename "$msi")"
  rm -rf "$build/msi" "$msi" && mkdir -p "$build/msi"
  # wixl takes the files' paths relative to the folder it runs in.
  (cd "$build" && find dist/nv820-zeda -type f | LC_ALL=C sort |
    wixl-heat -p dist/nv820-zeda/ --component-group ProgramFiles --var var.SourceDir --directory-ref INSTALLDIR \
      --win64 >msi/files.wxs)
  (cd "$build" && wixl -a x64 -D Win64=yes -D Version="$version" -D SourceDir=dist/nv820-zeda \
    -D Icon=windows-resources/nv820-zeda.ico -o "$msi" "$root/packaging/windows/nv820-zeda.wxs" msi/files.wxs)
  [ -s "$msi" ] || { echo "wixl made no $msi" >&2; exit 1; }
  python3 "$root/scripts/msi_pages.py" "$msi" "$build/dist/nv820-zeda/licence.txt" "$version"
}

case $what in
  qt) build_qt ;;
  core) build_core ;;
  msi) install_missing "${gui_packages[@]}"; build_msi ;;
  all) build_gui ;;
  *) echo "usage: $0 [qt|core|msi]" >&2; exit 2 ;;
esac
