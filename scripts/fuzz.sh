#!/usr/bin/env bash
# Builds every fuzz target with clang under ASan and UBSan and runs each in
# turn for the given time, starting from its committed seed corpus:
#   scripts/fuzz.sh [-j jobs] [seconds] [target...]   (default 1 job, 60 s, every target)
# With -j, that many processes fuzz each target side by side (one for each
# core is what a machine of its own can give), sharing one corpus: each picks
# up what the others keep. Every seed is run first, so an input that once
# broke a target fails the run at once. Inputs that reach new paths are kept
# in build-fuzz/corpus/<target> (between runs, never committed); an input that
# breaks a target is written to build-fuzz/findings/<target>/ and the script
# ends with a failure once every target has had its turn. Prints each
# target's executions (all jobs together), executions a second, and
# executions per second of processor time the target had: on a shared
# machine the last is the figure that does not depend on the others.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: $0 [-j jobs] [seconds] [target...]   (jobs and seconds: whole numbers above 0)"
jobs=1
case "${1:-}" in
  -h|--help) echo "$usage"; exit 0 ;;
  -j) jobs=${2:-}; shift 2 || { echo "$usage" >&2; exit 2; } ;;
  -j*) jobs=${1#-j}; shift ;;
esac
seconds=${1:-60}
shift || true
for n in "$jobs" "$seconds"; do
  case "$n" in ''|*[!0-9]*|0) echo "$usage" >&2; exit 2 ;; esac
done

"$root/scripts/setup.sh"
"$root/scripts/build.sh" build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DNV_FUZZ=ON -DNV_BUILD_GUI=OFF -DNV_BUILD_TESTS=OFF

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$root"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

out=$root/build-fuzz
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

failed=()
printf '%-22s %8s %14s %10s %9s %13s  %s\n' target seconds executions exec/s cpu-s exec/cpu-s result
for t in "${targets[@]}"; do
  bin=$out/fuzz/$t
  [ -x "$bin" ] || { echo "no fuzz target $t" >&2; exit 2; }
  mkdir -p "$out/corpus/$t" "$out/findings/$t" "$out/logs" "$root/fuzz/corpus/$t"
  log=$out/logs/$t.log
  result=ok
  # A single input running past 10 s is a hang, and a finding like a crash.
  # `time` counts the processor time of every job.
  status=0
  TIMEFORMAT='%U %S'
  { time {
      for j in $(seq "$jobs"); do
        "$bin" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
          -artifact_prefix="$out/findings/$t/" "$out/corpus/$t" "$root/fuzz/corpus/$t" >"$log.$j" 2>&1 &
      done
      for j in $(seq "$jobs"); do wait -n || status=1; done
    }; } 2>"$out/logs/$t.time"
  cat "$log".* >"$log"
  rm -f "$log".*
  if [ "$status" -ne 0 ]; then
    result="FAILED: see $log and $out/findings/$t/"
    failed+=("$t")
  fi
  executions=$(awk '/stat::number_of_executed_units/ {n += $2; seen = 1} END {if (seen) print n}' "$log")
  rate=$(awk '/stat::average_exec_per_sec/ {n += $2; seen = 1} END {if (seen) print n}' "$log")
  cpu=$(awk '{printf "%.1f", $1 + $2}' "$out/logs/$t.time")
  per_cpu=$(awk -v n="${executions:-0}" -v c="$cpu" 'BEGIN {printf "%.0f", (c > 0 ? n / c : 0)}')
  printf '%-22s %8s %14s %10s %9s %13s  %s\n' "$t" "$seconds" "${executions:-?}" "${rate:-?}" "$cpu" "$per_cpu" "$result"
done
echo "$jobs job(s) a target; load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz targets that failed: ${failed[*]}" >&2
  exit 1
fi
