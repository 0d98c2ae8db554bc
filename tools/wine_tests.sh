#!/usr/bin/env bash
# Cross-builds vortalux for Windows (preset `windows`) and checks the build under Wine: the
# unit test programs, then the whole program against the Linux build on demo drives
# (tools/wine_end_to_end.py), and its printing through GDI to a CUPS PDF queue
# (tools/wine_print_test.py). Wine runs in a fresh prefix in a temporary folder, without a
# display and without its debug output. Prints how long each part took.
#
#     tools/wine_tests.sh [--end-to-end-only] [LINUX_BINARY]
#
# LINUX_BINARY defaults to build/default/vortalux (built with the default preset when it is
# missing). VORTALUX_JOBS (default 6) bounds the build's and the tests' parallel jobs.
# --end-to-end-only leaves the unit tests out; VORTALUX_FAKETIME="YYYY-MM-DD HH:MM:SS" runs
# both builds of the end-to-end check under faketime on that day (CI does both on fixed
# days).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

jobs="${VORTALUX_JOBS:-6}"
wine="$(command -v wine64 || command -v wine || true)"
if [[ -z "$wine" ]]; then
  echo "wine_tests: neither wine64 nor wine is installed" >&2
  exit 1
fi
units=1
if [[ "${1:-}" == --end-to-end-only ]]; then
  units=0
  shift
fi
linux="${1:-build/default/vortalux}"

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f s", b - a }'; }

t0=$(now)
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs"
if [[ ! -x "$linux" ]]; then
  cmake --preset default >/dev/null
  cmake --build --preset default -j"$jobs" --target vortalux
fi
t1=$(now)

work="$(mktemp -d "${TMPDIR:-/tmp}/vortalux-wine.XXXXXX")"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
# One server for every run, kept until the end, so that its services start once (with their
# output to the log, not into a test's pipes).
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i >"$work/wineboot.log" 2>&1

status=0
run_shard() {  # program shard shards
  local log="$work/$(basename "$1" .exe).$2.log"
  GTEST_TOTAL_SHARDS="$3" GTEST_SHARD_INDEX="$2" "$wine" "$1" --gtest_color=no >"$log" 2>&1
}
# Each test program in a few shards, as many at a time as there are jobs.
unit_tests() {
  local -a pids names
  local program shards i k log passed
  for program in build/windows/*_tests.exe; do
    shards=1
    case "$(basename "$program")" in program_tests.exe | logscan_tests.exe) shards=$jobs ;; esac
    for ((i = 0; i < shards; i++)); do
      while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
      run_shard "$program" "$i" "$shards" &
      pids+=($!)
      names+=("$(basename "$program") shard $i/$shards")
    done
  done
  for k in "${!pids[@]}"; do
    if ! wait "${pids[$k]}"; then
      echo "FAILED under Wine: ${names[$k]}"
      status=1
    fi
  done
  for log in "$work"/*_tests.*.log; do
    grep -h -E '^\[  FAILED  \] [A-Za-z]' "$log" || true
    # A skipped test with its reason: GoogleTest prints the message below "file:line: Skipped".
    awk '/: Skipped$/ { getline why; print "skipped under Wine: " why }
         /^\[  SKIPPED \] [A-Za-z_0-9]+\.[A-Za-z_0-9]+ \(/ { print "    " $4 }' "$log"
  done
  passed=$(cat "$work"/*_tests.*.log | grep -h -E '^\[  PASSED  \] [0-9]+' | awk '{ n += $4 } END { print n + 0 }')
  echo "unit tests under Wine: $passed passed"
}
if ((units)); then unit_tests; fi
t2=$(now)

python3 tools/wine_end_to_end.py --wine "$wine" --exe build/windows/vortalux.exe \
  --standin build/windows/tools/handoff_standin.exe --linux "$linux" --work "$work/e2e" \
  --jobs "$jobs" ${VORTALUX_FAKETIME:+--faketime "$VORTALUX_FAKETIME"} || status=1
t3=$(now)

# vortalux.exe printing through GDI to a CUPS PDF queue of a scheduler of the script's own
# (skipped, with the reason, without CUPS or root).
python3 tools/wine_print_test.py --wine "$wine" --exe build/windows/vortalux.exe --linux "$linux" \
  --work "$work/print" || status=1
t4=$(now)

echo "cross build $(elapsed "$t0" "$t1"); unit tests under Wine (with the prefix) $(elapsed "$t1" "$t2");" \
  "end-to-end under Wine $(elapsed "$t2" "$t3"); printing under Wine $(elapsed "$t3" "$t4")"
exit $status
