# Sourced by the Windows scripts: a Wine of our own for running .exe files
# headless, and a simulated unit on a COM port of that Wine.
#   wine_prepare PREFIX     makes (once) and uses a Wine prefix in PREFIX
#   unit_start COMn DIR [nv820-sim options...]   the Linux nv820-sim on a pty,
#                           reachable from Windows programs as \\.\COMn
#   unit_stop               ends the simulators started

wine_prepare() {
  export WINEPREFIX=$1 WINEDEBUG=-all WINEARCH=win64
  # No Mono or Gecko: their installers ask on a screen nobody looks at.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    # Without a display wineboot would wait for one; with none set it does not.
    DISPLAY= timeout 300 wineboot --init >/dev/null 2>&1 || true
    timeout 60 wineserver --wait || true
    [ -f "$WINEPREFIX/system.reg" ] || { echo "wineboot did not make $WINEPREFIX" >&2; return 1; }
  fi
}

unit_pids=()
unit_start() {
  local port=$1 dir=$2
  shift 2
  local sim=${NV_SIM:-$root/build/src/sim/nv820-sim}
  [ -x "$sim" ] || { echo "no $sim: build the project natively first" >&2; return 1; }
  mkdir -p "$dir/ports"
  rm -f "$dir/ports/$port"
  "$sim" --port "$port" --ports-dir "$dir/ports" "$@" >"$dir/sim-$port.log" 2>&1 &
  local pid=$!
  unit_pids+=("$pid")
  local tries=0
  until [ -L "$dir/ports/$port" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ] || ! kill -0 "$pid" 2>/dev/null; then
      cat "$dir/sim-$port.log" >&2
      return 1
    fi
    sleep 0.1
  done
  # Wine maps COM ports through links in its dosdevices folder; it keeps
  # com1 to com4 for the machine's own ports, so the unit goes higher.
  local lower
  lower=$(echo "$port" | tr '[:upper:]' '[:lower:]')
  local device
  device=$(readlink "$dir/ports/$port")
  ln -sfn "$device" "$WINEPREFIX/dosdevices/$lower"
  # A link alone opens, but the system knows no device behind the name (as
  # Windows knows \Device\VCP0 for an adapter plugged in) until Wine's
  # mount manager, at its next start, reads the port from its Ports key.
  wine reg add 'HKLM\Software\Wine\Ports' /v "$port" /d "$device" /f >/dev/null 2>&1
  wineserver -k 2>/dev/null || true
  wineserver --wait 2>/dev/null || true
}

unit_stop() {
  local pid
  for pid in "${unit_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  unit_pids=()
}
