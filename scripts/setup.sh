#!/usr/bin/env bash
# Installs everything the project needs to build, run and test, from Debian's
# packages only. Safe to run again: it installs only what is missing.
#   setup.sh            what building, running and testing need
#   setup.sh --package  also what building and checking the Debian package need
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config libudev-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev umockdev
  poppler-utils           # pdftotext: the site sheet PDF test reads its words back
  libcli11-dev nlohmann-json3-dev
  libsqlite3-dev libpq-dev nettle-dev   # the records: SQLite, PostgreSQL's client, SHA-256
  postgresql                            # a throw-away server for the records tests
  xvfb xauth
  clang libclang-rt-dev   # the fuzz targets: clang's libFuzzer and sanitizer runtimes
)
if [ "${1:-}" = --package ]; then
  packages+=(dpkg-dev file fakeroot lintian desktop-file-utils appstream debootstrap)
fi

exec "$(dirname "$0")/install-packages.sh" "${packages[@]}"
