#!/usr/bin/env bash
# A throw-away PostgreSQL server (Debian's postgresql package) for the record
# tests, in a temporary folder, on a free port of 127.0.0.1:
#   postgres_server.sh start STATE   starts one; STATE gets its address and folder
#   postgres_server.sh stop STATE    stops it and removes its folder
#   postgres_server.sh pause STATE   stops it, keeping its folder and address
#   postgres_server.sh resume STATE  starts it again on the same address
# The server refuses to run as root: as root, it runs as the unprivileged
# user nobody; otherwise as the user running the tests.
set -euo pipefail
action=$1
state=$2

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
as_server=()
[ "$(id -u)" -eq 0 ] && as_server=(runuser -u nobody --)

case $action in
start)
  if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
    echo "No PostgreSQL server is installed: scripts/setup.sh installs Debian's postgresql package." >&2
    exit 1
  fi
  dir=$(mktemp -d /tmp/nv820-postgres.XXXXXX)
  chmod 0755 "$dir"
  [ ${#as_server[@]} -gt 0 ] && chown nobody "$dir"
  "${as_server[@]}" "$bindir/initdb" -D "$dir/data" -U nv820 --auth=trust -E UTF8 --no-sync >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
  # A port someone else takes meanwhile makes the start fail: another is tried.
  for _ in $(seq 1 20); do
    port=$((20000 + RANDOM % 40000))
    if "${as_server[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
         -o "-h 127.0.0.1 -p $port -k $dir -c fsync=off" start >/dev/null 2>&1; then
      printf 'postgresql://nv820@127.0.0.1:%s/postgres\n%s\n' "$port" "$dir" >"$state"
      echo "PostgreSQL on 127.0.0.1:$port in $dir"
      exit 0
    fi
  done
  cat "$dir/server.log" >&2 || true
  rm -rf "$dir"
  exit 1
  ;;
pause)
  dir=$(sed -n 2p "$state")
  "${as_server[@]}" "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
  ;;
resume)
  dir=$(sed -n 2p "$state")
  port=$(sed -n 1p "$state" | sed 's/.*:\([0-9]*\)\/.*/\1/')
  "${as_server[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
    -o "-h 127.0.0.1 -p $port -k $dir -c fsync=off" start >/dev/null
  ;;
stop)
  [ -f "$state" ] || exit 0
  dir=$(sed -n 2p "$state")
  "${as_server[@]}" "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  case $dir in /tmp/nv820-postgres.*) rm -rf "$dir" ;; esac
  rm -f "$state"
  ;;
*)
  echo "usage: $0 start|stop|pause|resume STATE" >&2
  exit 2
  ;;
esac
