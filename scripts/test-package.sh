#!/usr/bin/env bash
# Builds the Debian package, installs it with apt into a fresh Debian 12 root
# and starts the installed programs from their installed paths.
# The bare root (debootstrap from Debian's mirror) and the downloaded packages
# are kept under ~/.cache/nv820-zeda, so a second run takes seconds, not minutes.
# Needs root (debootstrap, chroot); without it, says so and skips.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "test-package: skipped: installing into a Debian root needs root (debootstrap, chroot)."
  exit 0
fi
deb=$("$root/scripts/package.sh" | tail -n 1)

cache=${XDG_CACHE_HOME:-$HOME/.cache}/nv820-zeda
base=$cache/debian12-root
archives=$cache/apt-archives
mirror=${NV_DEBIAN_MIRROR:-http://deb.debian.org/debian}
mkdir -p "$cache" "$archives"
if [ ! -f "$base/.complete" ]; then
  rm -rf "$base"
  echo "test-package: making a Debian 12 root in $base (once)"
  debootstrap --variant=minbase bookworm "$base" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    { tail -20 "$cache/debootstrap.log"; exit 1; }
  touch "$base/.complete"
fi

# Every run starts from the bare root: a copy, so nothing of an earlier run stays.
work=$(mktemp -d /tmp/nv820-debian-root.XXXXXX)
cleanup() {
  for m in "$work/proc" "$work/var/cache/apt/archives"; do
    mountpoint -q "$m" && umount "$m" || true
  done
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
cp -a "$base/." "$work/"
cp /etc/resolv.conf "$work/etc/resolv.conf"
mount -t proc proc "$work/proc"
mount --bind "$archives" "$work/var/cache/apt/archives"
cp "$deb" "$work/tmp/"
name=$(basename "$deb")

in_root() { chroot "$work" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "/tmp/$name" >/dev/null

fail=0
check() { # check <description> <command...>: runs it in the root, shows its output
  echo "test-package: $1"
  if ! out=$(in_root "${@:2}" 2>&1); then echo "$out"; echo "FAILED: $1"; fail=1; return; fi
  echo "$out" | head -3
}
check "nv820-sim --help from /usr/bin" /usr/bin/nv820-sim --help
check "nv820-zeda --version from /usr/bin" /usr/bin/nv820-zeda --version
# The whole window, Qt's platform plugins and fonts included, runs until stopped.
check "the window starts (offscreen platform) and runs until stopped" \
  /bin/sh -c 'QT_QPA_PLATFORM=offscreen timeout 5 /usr/bin/nv820-zeda; test $? -eq 124' 
check "manual pages are installed" test -f /usr/share/man/man1/nv820-zeda.1.gz -a -f /usr/share/man/man1/nv820-sim.1.gz
check "menu entry and icon are installed" test -f /usr/share/applications/org.nv820.zeda.desktop \
  -a -f /usr/share/icons/hicolor/scalable/apps/org.nv820.zeda.svg
if [ -x "$work/usr/bin/nv820" ]; then check "nv820 --version from /usr/bin" /usr/bin/nv820 --version; fi
# The site sheet's PDF from the command line, without a display.
check "nv820-sheet-pdf --help from /usr/bin (no display)" /bin/sh -c 'unset DISPLAY; /usr/bin/nv820-sheet-pdf --help'

if [ $fail -ne 0 ]; then echo "test-package: 0 passed, 1 failed"; exit 1; fi
echo "test-package: 1 passed, 0 failed"
