#!/usr/bin/env bash
# Times vortalux on a ten-year activity log against `wc -l` on the same file, the cost of
# just reading it. Prints the median of several runs of each, their ratio and vortalux's
# peak memory. Not a test: it never fails a build.
#
#   bench/run_bench.sh [BUILD_DIR] [RUNS]
#
# The logs are generated once into BUILD_DIR/bench-data (about 350 MB each).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build/default}" && pwd)
runs=${2:-5}
bin="$build/vortalux"
data="$build/bench-data"
[ -x "$bin" ] || { echo "no vortalux binary in $build: build it first" >&2; exit 1; }

make_tree() {  # name, extra generator arguments
  local dir="$data/$1"; shift
  if [ ! -f "$dir/.complete" ]; then
    rm -rf "$dir"
    echo "generating $dir ..." >&2
    python3 "$here/make_big_log.py" "$dir" "$@" >&2
    touch "$dir/.complete"
  fi
}

median() { sort -n | awk '{a[NR]=$1} END {if (NR%2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }

seconds() {  # runs a command in a directory, prints the wall time in seconds
  local dir=$1; shift
  local t0 t1
  t0=$(date +%s.%N)
  (cd "$dir" && "$@" >/dev/null 2>&1) || true
  t1=$(date +%s.%N)
  echo "$t1 - $t0" | bc -l
}

bench_case() {  # name
  local dir="$data/$1" log
  log=$(find "$dir" -iname activity.log | head -n 1)
  cat "$log" >/dev/null  # warm the page cache for both
  local v=() w=()
  for _ in $(seq "$runs"); do
    w+=("$(seconds "$dir" wc -l "$log")")
    v+=("$(seconds "$dir" "$bin")")
  done
  local vm wm
  vm=$(printf '%s\n' "${v[@]}" | median)
  wm=$(printf '%s\n' "${w[@]}" | median)
  local peak
  peak=$(cd "$dir" && /usr/bin/time -v "$bin" 2>&1 >/dev/null | awk -F: '/Maximum resident/ {gsub(/ /,"",$2); print $2}')
  local size
  size=$(stat -c %s "$log")
  printf '%-14s log %6.1f MB  vortalux %7.3f s  wc -l %7.3f s  ratio %5.2f  peak %6.1f MB\n' \
    "$1" "$(echo "$size/1000000" | bc -l)" "$vm" "$wm" "$(echo "$vm/$wm" | bc -l)" \
    "$(echo "$peak/1024" | bc -l)"
}

make_tree month
make_tree whole --whole
echo "median of $runs runs each, $(nproc) cores"
bench_case month
bench_case whole
