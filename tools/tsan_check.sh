#!/usr/bin/env bash
# ThreadSanitizer over the code that runs on threads: the platform, logscan and stats test
# programs, and whole runs of the program on a generated long log whose period the scan
# takes in stretches on several threads, compared with the plain build's outputs.
#
#   tools/tsan_check.sh            (builds the tsan preset; needs the default build for the comparison)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target vortalux platform_tests logscan_tests stats_tests program_tests
for t in platform_tests logscan_tests stats_tests; do
  echo "== $t under ThreadSanitizer"
  build/tsan/$t --gtest_brief=1
done
# The run lock and the stop signals: whole runs in the test process stopped at every file
# operation, and real runs of the instrumented program stopped by each signal while their
# threads scan (a race report on their standard error fails the test).
echo "== run lock and stop signals under ThreadSanitizer"
VORTALUX_BINARY="$PWD/build/tsan/vortalux" build/tsan/program_tests --gtest_brief=1 \
  --gtest_filter='StopSignals*:RunLock*:FileNameSettings*:ConcurrentRuns.ASignal*'

plain=build/default/vortalux
[ -x "$plain" ] || { echo "tsan_check: build the default preset first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for variant in "--whole" "--whole --set show_details=1" ""; do
  tree="$work/tree"
  rm -rf "$tree" "$tree.plain"
  # shellcheck disable=SC2086
  python3 bench/make_big_log.py "$tree" --days 400 --calls-per-day 60 $variant >/dev/null
  cp -a "$tree" "$tree.plain"
  (cd "$tree" && "$OLDPWD/build/tsan/vortalux" </dev/null >/dev/null 2>"$work/tsan.err") || true
  (cd "$tree.plain" && "$OLDPWD/$plain" </dev/null >/dev/null 2>/dev/null) || true
  if grep -q "ThreadSanitizer" "$work/tsan.err"; then
    cat "$work/tsan.err" >&2
    echo "tsan_check: ThreadSanitizer reported a race in a whole run ($variant)" >&2
    exit 1
  fi
  for f in BBS/BULLET1.BBS PLUMO/LOG3.LST PLUMO/HF.DAT; do
    cmp "$tree/$f" "$tree.plain/$f" || { echo "tsan_check: $f differs ($variant)" >&2; exit 1; }
  done
  echo "== whole run under ThreadSanitizer ($variant): same outputs as the plain build"
done
