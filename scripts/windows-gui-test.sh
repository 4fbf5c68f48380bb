#!/usr/bin/env bash
# The smoke test of the Windows program as users get it: the MSI installed
# with msiexec into a fresh Wine prefix through its pages (welcome, licence,
# folder, progress, finished), nv820-zeda.exe started as the Start menu entry
# starts it, on a virtual display with a window manager, driven through the
# window against the Linux nv820-sim on COM7: Link to a COM port with nothing
# behind it, then Link, Read, a key's capcode typed, Write and Reset; the
# unit's memory must then hold what the window wrote. The window and its
# dialogs show the program's icon. A Write to a unit whose line goes away
# (COM8) names COM8 in its message. A second user's start works in a folder
# of their own. Then the installed nv820.exe identifies and reads the same
# unit; a rebuilt installer of the same version replaces the installed one
# (one entry in Add/Remove Programs), an older one is refused; msiexec
# uninstalls: the program's folder must be gone and the users' settings
# files still there. Pictures of every step (and of the window with font
# smoothing off and on) go to build-windows/smoke/. Builds the zip and the
# MSI first when they are missing. NV_DISPLAY chooses the X display number.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/wine-env.sh
. "$root/scripts/wine-env.sh"
stage() { echo "== windows-gui-test: $*"; }

version=$(sed -n 's/^project([^)]*VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
msi=$root/build-windows/nv820-zeda-$version-windows-x64.msi
[ -f "$msi" ] || "$root/scripts/windows-build.sh"
"$root/scripts/install-packages.sh" xvfb openbox xdotool imagemagick unzip fonts-liberation fontconfig python3 xclip \
  x11-utils msitools wixl

scratch=$(mktemp -d /tmp/nv820-windows-gui.XXXXXX)
xvfb_pid="" wm_pid="" app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  unit_stop
  wineserver -k 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# A display of our own: the first free number from NV_DISPLAY (70) on.
display=${NV_DISPLAY:-70}
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=:$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm_pid=$!

stage "a fresh Wine prefix with Liberation fonts for Arial, Times New Roman and Courier New"
rm -rf "$root/build-windows/wine-installed"
# No menu entries of Wine's own on this machine's desktop.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
wine_prepare "$root/build-windows/wine-installed"
# Wine links the user's Documents, Desktop and the like to the home folder;
# folders of the prefix's own keep each run's files (and this machine's) apart.
for folder in "$WINEPREFIX/drive_c/users/$(id -un)"/*; do
  [ -L "$folder" ] && rm "$folder" && mkdir "$folder"
done
for pair in "Arial=Liberation Sans" "Times New Roman=Liberation Serif" "Courier New=Liberation Mono" \
            "Microsoft Sans Serif=Liberation Sans"; do
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${pair%%=*}" /d "${pair#*=}" /f >/dev/null 2>&1
done

stage "nv820-sim on COM7, and on COM8 one whose line goes away after the erase and the first block"
state=$scratch/unit.bin
unit_start COM7 "$scratch" --state "$state"
unit_start COM8 "$scratch" --vanish-after 3
# Nothing may answer on COM9.
rm -f "$WINEPREFIX/dosdevices/com9"

stage "msiexec /i $(basename "$msi"): its pages, as a person installing sees them"
# A window of the installer's with this title, up to the given half seconds.
installer_page() {
  local found=""
  # The page before may still be closing.
  sleep 1
  for _ in $(seq "${2:-40}"); do
    found=$(xdotool search --onlyvisible --name '^NV820 Zeda Setup$' 2>/dev/null | head -n1 || true)
    [ -n "$found" ] && break
    sleep 0.5
  done
  [ -n "$found" ] || { echo "no installer page: $1" >&2; exit 1; }
  sleep 1
  import -window root "$scratch/installer-$1.png"
}
(wine msiexec /i "$(winepath -w "$msi")" /l*v "$(winepath -w "$scratch/install.log")" >/dev/null 2>&1) &
installer_pid=$!
installer_page welcome 120
xdotool key alt+n
installer_page licence
# Next stays off until the licence is accepted: the page stays as it is.
xdotool key alt+n
sleep 1
import -window root "$scratch/installer-licence-next.png"
[ "$(compare -metric AE "$scratch/installer-licence.png" "$scratch/installer-licence-next.png" null: 2>&1)" = 0 ] ||
  { echo "Next left the licence page before the licence was accepted" >&2
    mkdir -p "$root/build-windows/smoke"; cp "$scratch"/installer-*.png "$root/build-windows/smoke/"; exit 1; }
xdotool key alt+a alt+n
installer_page folder
xdotool key alt+i
installer_page finished 240
xdotool key alt+f
wait "$installer_pid" || { echo "msiexec failed" >&2; tail -n 40 "$scratch/install.log" >&2; exit 1; }
program_files=$(winepath -u 'C:\Program Files\NV820 Zeda')
for f in nv820-zeda.exe nv820.exe licence.txt platforms/qwindows.dll; do
  [ -f "$program_files/$f" ] || { echo "not installed: $program_files/$f" >&2; exit 1; }
done

stage "nv820-zeda.exe as the Start menu entry starts it: in the user's own Documents\\NV820 Zeda"
# Windows puts an all-users entry in ProgramData's Start menu; Wine's
# installer puts it in the user's own.
link=""
for menu_folder in 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs' \
                   "C:\\users\\$(id -un)\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"; do
  candidate=$(winepath -u "$menu_folder\\NV820 Zeda.lnk")
  [ -f "$candidate" ] && { link=$candidate; break; }
done
[ -n "$link" ] || { echo "no Start menu entry NV820 Zeda.lnk" >&2; exit 1; }
eval "$(python3 "$root/scripts/lnk_fields.py" "$link")"
echo "   target $lnk_target, working folder $lnk_workdir"
[ "$lnk_target" = 'C:\Program Files\NV820 Zeda\nv820-zeda.exe' ] || { echo "the entry leads to $lnk_target" >&2; exit 1; }
[ "$lnk_arguments" = "--start-in-documents" ] || { echo "the entry's arguments are $lnk_arguments" >&2; exit 1; }
# Made by the program at its first start, not by the installer.
workdir=$(winepath -u "C:\\users\\$(id -un)\\Documents\\NV820 Zeda")
[ ! -e "$workdir" ] || { echo "the installer made $workdir" >&2; exit 1; }
(cd "$(winepath -u "$lnk_workdir")" && exec wine "$lnk_target" $lnk_arguments >"$scratch/app.log" 2>&1) &
app_pid=$!
# The first visible window whose title matches, waiting up to the given
# number of half seconds for it; nothing when none came.
visible_window() {
  local title=$1 tries=$2 found=""
  for _ in $(seq "$tries"); do
    found=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n1 || true)
    [ -n "$found" ] && break
    sleep 0.5
  done
  echo "$found"
}
window=$(visible_window '^NV820 Zeda V' 120)
[ -n "$window" ] || { echo "the window never showed" >&2; cat "$scratch/app.log" >&2; exit 1; }
sleep 3
[ -d "$workdir" ] || { echo "the program made no working folder $workdir" >&2; exit 1; }

# The icon a window shows in its title bar and the task bar, as Wine hands it
# to the window manager, against the program's own at that size.
same_icon() {
  local id=$1 what=$2 size
  size=$(python3 "$root/scripts/window_icon.py" "$id" "$scratch/icon-$what.png") ||
    { echo "$what shows no icon" >&2; exit 1; }
  local difference reference=$root/packaging/icons/nv820-zeda-$size.png
  if [ ! -f "$reference" ]; then
    reference=$scratch/icon-reference-$size.png
    convert "$root/packaging/icons/nv820-zeda-256.png" -resize "${size}x${size}" "$reference"
  fi
  difference=$(compare -metric RMSE "$scratch/icon-$what.png" "$reference" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
  python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < 0.08 else 1)" "$difference" ||
    { echo "$what shows another icon (difference $difference; picture icon-$what.png)" >&2; keep_pictures; exit 1; }
  echo "   $what shows the program's icon (${size} px, difference $difference)"
}
same_icon "$window" "main-window"
# Places in the window as offsets from its client area's corner: the window
# stands at its design size, 587 pixels high below the menu bar, so the menu
# bar is what remains of its height.
eval "$(xdotool getwindowgeometry --shell "$window")"
menu=$((HEIGHT - 587))
click() { xdotool mousemove --window "$window" --sync "$1" $((menu + $2)) click 1; sleep 0.5; }
shot() { import -window root "$1"; }

# The tool's message boxes after a command: waits for the first, keeps a
# picture of each and closes it with Return, and goes on while the
# Connection dialog is still up (a Link that fails shows more than one).
box_count=0
keep_pictures() {
  rm -rf "$root/build-windows/smoke"
  mkdir -p "$root/build-windows/smoke"
  cp "$scratch"/*.png "$root/build-windows/smoke/" 2>/dev/null || true
  cp "$scratch/box-texts.txt" "$root/build-windows/smoke/" 2>/dev/null || true
}
expect_boxes() {
  local what=$1 seen=0 active name
  for _ in $(seq 240); do
    active=$(xdotool getactivewindow 2>/dev/null || true)
    name=$(xdotool getwindowname "$active" 2>/dev/null || true)
    # The tool's boxes carry its name; the password dialogs' own box says "Password".
    if [ -n "$active" ] && [ "$active" != "$window" ] && { [ "$name" = "NV820 Zeda" ] || [ "$name" = "Password" ]; }; then
      sleep 0.5
      box_count=$((box_count + 1))
      seen=$((seen + 1))
      shot "$scratch/box$box_count-${what// /-}.png"
      # A Windows message box copies its text with Ctrl+C; Wine hands the
      # clipboard to X.
      xdotool key ctrl+c
      sleep 0.3
      { echo "== box $box_count ($what)"; xclip -o -selection clipboard 2>/dev/null || true; echo; } >>"$scratch/box-texts.txt"
      [ "$box_count" = 1 ] && same_icon "$active" "message-box"
      xdotool key Return
      echo "   $what: a box came and was closed (picture box$box_count)"
      sleep 1
      continue
    fi
    if [ $seen -gt 0 ] && ! xdotool search --onlyvisible --name '^Connection$' >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.5
  done
  keep_pictures
  shot "$root/build-windows/smoke/failed.png"
  echo "no message box after $what, or one that never went (screens: build-windows/smoke/)" >&2
  exit 1
}

# Opens the COM list and picks "COM n". The first click on a window that a
# closed box has just given back the focus to may only activate it, so an
# empty spot of the toolbar takes that one.
choose_port() {
  click 600 12
  click 389 63
  xdotool key Home
  for _ in $(seq $(($1 - 1))); do xdotool key Down; done
  xdotool key Return
  sleep 0.5
}

stage "Link on COM 9, where nothing is"
choose_port 9
click 601 63
expect_boxes "Link to nothing"

stage "Link on COM 7"
choose_port 7
click 601 63
expect_boxes "Link"

stage "Read (F3)"
# The closed box leaves the focus nowhere under Wine: give it to the window.
click 600 12
xdotool key F3
expect_boxes "Read"
shot "$scratch/after-read.png"
# The window alone, for the README.
import -window "$window" "$scratch/window-after-read.png"
python3 "$root/scripts/caption_glyphs.py" "$scratch/window-after-read.png" || { keep_pictures; exit 1; }

stage "typing 1654321 as key 4's capcode, then Write (F4)"
click 116 356
xdotool key ctrl+a
xdotool type --delay 50 1654321
xdotool key Tab
sleep 0.5
xdotool key F4
expect_boxes "Write"

stage "Reset"
click 521 63
sleep 2
shot "$scratch/after-reset.png"

stage "Program > Serial Ports..."
# The menu bar stands above the client area; the dialog is the menu's last item.
click 105 $((-menu / 2))
xdotool key Up Return
[ -n "$(visible_window '^Serial Ports$' 20)" ] || { keep_pictures; shot "$root/build-windows/smoke/failed.png"; echo "no Serial Ports dialog" >&2; exit 1; }
sleep 1
shot "$scratch/serial-ports.png"
xdotool key Escape
sleep 1

stage "the unit's memory"
python3 - "$state" <<'PY'
import sys
memory = open(sys.argv[1], 'rb').read()
assert len(memory) == 131072, len(memory)
key4 = memory[3 * 11:3 * 11 + 7]
assert key4 == b'1654321', f'key 4 capcode in the unit: {key4!r}'
config = memory[0x8000:0x8800]
record = memory[0x9000:0x9000 + 17]
assert record[:9] == b'NV820Dizi', record
total = sum(config) % 65536
assert record[15] | record[16] << 8 == total, (record[15], record[16], total)
print('   the unit holds capcode 1654321 for key 4, and a model record whose sum checks out')
PY
stage "Write to COM 8, whose line goes away after the erase and the first block"
choose_port 8
click 600 12
xdotool key F4
first_box=$((box_count + 1))
expect_boxes "Write unplugged"
said=$(sed -n "/^== box $first_box /,\$p" "$scratch/box-texts.txt")
echo "$said" | grep -q "Communication with the unit failed (serial port error: .*(COM8))" ||
  { echo "the lost port's message does not name COM8:" >&2; echo "$said" >&2; keep_pictures; exit 1; }
if echo "$said" | grep -q "/dev/"; then echo "a Linux device in a Windows message: $said" >&2; keep_pictures; exit 1; fi
echo "$said" | grep -q "no block was verified" ||
  { echo "the second box does not say what the unit may hold: $said" >&2; keep_pictures; exit 1; }
echo "   the boxes name COM8 and say no block was verified"

stage "the Config page, a message box and the System page"
# The page tabs stand in a row below the Baud line: the Config page's is the
# fourth, and the System page's comes after it once the password is given.
click 493 158
sleep 1
shot "$scratch/config-page.png"
# System > System asks for the password: a wrong one gives a message box,
# the right one shows the System page's tab, next after the Config page.
open_system_password() {
  click 105 $((-menu / 2))
  xdotool key Right Up Return
  [ -n "$(visible_window '^Password Dialog$' 20)" ] || { keep_pictures; shot "$root/build-windows/smoke/failed.png"; echo "no Password Dialog" >&2; exit 1; }
  sleep 0.5
}
open_system_password
xdotool type --delay 50 wrong
xdotool key Return
expect_boxes "Password Error"
xdotool key Escape
sleep 1
open_system_password
xdotool type --delay 50 Mint_Owl
xdotool key Return
sleep 1
click 590 158
sleep 1
shot "$scratch/system-page.png"

stage "closing the window: it keeps its settings in its working folder"
xdotool windowactivate --sync "$window" key alt+F4
for _ in $(seq 40); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.5; done
kill -0 "$app_pid" 2>/dev/null && { keep_pictures; echo "the window did not close" >&2; exit 1; }
app_pid=""
[ -f "$workdir/NV8202485E.ini" ] || { echo "no NV8202485E.ini in $workdir" >&2; exit 1; }

stage "font smoothing (ClearType) on: the window again"
wine reg add 'HKCU\Control Panel\Desktop' /v FontSmoothing /d 2 /f >/dev/null 2>&1
wine reg add 'HKCU\Control Panel\Desktop' /v FontSmoothingType /t REG_DWORD /d 2 /f >/dev/null 2>&1
(cd "$workdir" && exec wine "$lnk_target" $lnk_arguments >"$scratch/app-smoothed.log" 2>&1) &
app_pid=$!
window=$(visible_window '^NV820 Zeda V' 120)
[ -n "$window" ] || { echo "the window never showed again" >&2; exit 1; }
sleep 3
import -window "$window" "$scratch/window-smoothing-on.png"
python3 "$root/scripts/caption_glyphs.py" "$scratch/window-smoothing-on.png" || { keep_pictures; exit 1; }
xdotool windowactivate --sync "$window" key alt+F4
for _ in $(seq 40); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.5; done
app_pid=""

stage "a second user of the PC: the entry's program works in their own Documents\\NV820 Zeda"
# Wine has one account per prefix; a process whose profile is another
# folder resolves Documents there, as a second account would.
second=$(winepath -u 'C:\users\second')
mkdir -p "$second"
printf '%s\r\n' '@echo off' 'set USERPROFILE=C:\users\second' 'cd /d "C:\Program Files\NV820 Zeda"' \
  "start \"\" /wait \"$lnk_target\" $lnk_arguments" >"$(winepath -u 'C:\second-user.bat')"
(wine cmd /c 'C:\second-user.bat' >"$scratch/app-second.log" 2>&1) &
app_pid=$!
window=$(visible_window '^NV820 Zeda V' 120)
[ -n "$window" ] || { echo "the window never showed for the second user" >&2; exit 1; }
sleep 3
xdotool windowactivate --sync "$window" key alt+F4
for _ in $(seq 40); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.5; done
app_pid=""
second_workdir="$second/Documents/NV820 Zeda"
[ -f "$second_workdir/NV8202485E.ini" ] ||
  { echo "no NV8202485E.ini in the second user's $second_workdir" >&2; ls -R "$second" >&2; exit 1; }
echo "   the second user's settings are in C:\users\second\Documents\NV820 Zeda, the first user's stay in theirs"

stage "the installed nv820.exe: identify and read on COM7"
nv820=$(winepath -w "$program_files/nv820.exe")
(cd "$workdir" && wine "$nv820" identify --port COM7) | tee "$scratch/identify.txt"
grep -q "NV820" "$scratch/identify.txt" || { echo "identify named no NV820" >&2; exit 1; }
(cd "$workdir" && wine "$nv820" read --port COM7 -o unit.tbl) >"$scratch/read.txt" 2>&1 || { cat "$scratch/read.txt" >&2; exit 1; }
python3 - "$workdir/unit.tbl" "$state" <<'PY'
import sys
table, memory = open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read()
assert len(table) == 4116, len(table)
assert table[:2048] == memory[:2048], 'the database block read differs from the unit'
assert table[2048:4096] == memory[0x8000:0x8800], 'the configuration block read differs from the unit'
print('   nv820.exe read the unit byte for byte')
PY

stage "a rebuilt installer of the same version replaces the installed one; an older one is refused"
entries() {
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | grep -c "DisplayName.*NV820 Zeda" || true
}
[ "$(entries)" = 1 ] || { echo "$(entries) entries of NV820 Zeda in Add/Remove Programs after installing" >&2; exit 1; }
cp "$msi" "$scratch/first.msi"
"$root/scripts/windows-build.sh" msi >/dev/null
cmp -s "$msi" "$scratch/first.msi" && { echo "the rebuilt installer is the same file" >&2; exit 1; }
wine msiexec /i "$(winepath -w "$msi")" /qn || { echo "the rebuilt installer failed" >&2; exit 1; }
[ "$(entries)" = 1 ] || { echo "$(entries) entries after a rebuilt installer of the same version" >&2; exit 1; }
older=$root/build-windows/nv820-zeda-0.9.0-windows-x64.msi
NV_MSI_VERSION=0.9.0 "$root/scripts/windows-build.sh" msi >/dev/null
if wine msiexec /i "$(winepath -w "$older")" /qn; then echo "an older version went over the newer one" >&2; exit 1; fi
rm -f "$older"
[ "$(entries)" = 1 ] || { echo "$(entries) entries after the older installer" >&2; exit 1; }
[ -f "$program_files/nv820-zeda.exe" ] || { echo "the program went with the refused older installer" >&2; exit 1; }
echo "   one NV820 Zeda in Add/Remove Programs; version 0.9.0 refused"

stage "msiexec /x: the program goes, the user's files stay"
wine msiexec /x "$(winepath -w "$msi")" /qn
[ ! -e "$program_files" ] || { echo "uninstalling left $program_files" >&2; ls -R "$program_files" >&2; exit 1; }
[ ! -e "$link" ] || { echo "uninstalling left the Start menu entry" >&2; exit 1; }
for f in NV8202485E.ini unit.tbl; do
  [ -f "$workdir/$f" ] || { echo "uninstalling took the user's $f" >&2; exit 1; }
done
[ -f "$second_workdir/NV8202485E.ini" ] || { echo "uninstalling took the second user's settings" >&2; exit 1; }
echo "   Program Files\\NV820 Zeda and the Start menu entry are gone; NV8202485E.ini and unit.tbl stay"

keep_pictures
stage "passed (pictures in build-windows/smoke/)"
