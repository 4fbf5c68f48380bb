#!/usr/bin/env bash
# Builds the Debian package and checks it: package.sh [build folder]
# Prints the path of the .deb on its last line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build-package}
"$root/scripts/setup.sh" --package >&2

# Debian's own hardening and optimisation flags, as a Debian build would use.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
"$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -DNV_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >&2

cd "$root/$dir"
rm -f ./*.deb
cpack -G DEB >&2
deb=$(ls "$root/$dir"/nv820-zeda_*.deb)

# The package's desktop files and the package itself, as a distribution checks them.
staged=$root/$dir/_check
rm -rf "$staged"
dpkg-deb -x "$deb" "$staged"
desktop-file-validate "$staged"/usr/share/applications/*.desktop >&2
appstreamcli validate --no-net --pedantic "$staged"/usr/share/metainfo/*.metainfo.xml >&2
# Remarks that stay are explained in the README's "Install" section.
lintian --fail-on error,warning "$deb" >&2
rm -rf "$staged"
echo "$deb"
