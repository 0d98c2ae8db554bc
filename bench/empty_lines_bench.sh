#!/usr/bin/env bash
# Times vortalux on a log whose reporting period holds 256 MB of empty lines (CR LF) in
# one run, with the scan threads against without them (`taskset -c 0`: one CPU, so no
# scan thread is started), and prints the medians, their ratio and the peak memory of
# each. The threads' run is to take at most 1.2 times the other's. Not a test.
#
#   bench/empty_lines_bench.sh [BUILD_DIR] [RUNS]
#
# The tree is generated once into BUILD_DIR/bench-data/empty-lines (a year of calls with
# the empty lines in the middle of the period, about 290 MB).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build/default}" && pwd)
runs=${2:-7}
bin="$build/vortalux"
dir="$build/bench-data/empty-lines"
[ -x "$bin" ] || { echo "no vortalux binary in $build: build it first" >&2; exit 1; }

if [ ! -f "$dir/.complete" ]; then
  rm -rf "$dir"
  echo "generating $dir ..." >&2
  python3 "$here/make_big_log.py" "$dir" --days 365 --calls-per-day 100 --whole >&2
  python3 - "$dir/BBS/ACTIVITY.LOG" <<'PY'
import os, sys
path = sys.argv[1]
data = open(path, "rb").read()
# After the line end nearest the middle of the log, which lies in the period.
cut = data.index(b"\r\n", len(data) // 2) + 2
with open(path + ".new", "wb") as f:
    f.write(data[:cut])
    block = b"\r\n" * (1 << 22)
    for _ in range(32):  # 32 x 8 MB
        f.write(block)
    f.write(data[cut:])
os.replace(path + ".new", path)
PY
  touch "$dir/.complete"
fi

median() { sort -n | awk '{a[NR]=$1} END {if (NR%2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }
seconds() {  # command...: its wall time in seconds, run in the tree
  local t0 t1
  t0=$(date +%s.%N)
  (cd "$dir" && "$@" </dev/null >/dev/null 2>&1) || true
  t1=$(date +%s.%N)
  echo "$t1 - $t0" | bc -l
}
peak_mb() {  # command...: its peak resident memory in MB
  (cd "$dir" && /usr/bin/time -v "$@" 2>&1 >/dev/null </dev/null) |
    awk -F: '/Maximum resident/ {gsub(/ /,"",$2); print $2 / 1024}'
}

cat "$dir/BBS/ACTIVITY.LOG" >/dev/null  # warm the page cache
one=() many=()
for _ in $(seq "$runs"); do
  one+=("$(seconds taskset -c 0 "$bin")")
  many+=("$(seconds "$bin")")
done
om=$(printf '%s\n' "${one[@]}" | median)
mm=$(printf '%s\n' "${many[@]}" | median)
size=$(stat -c %s "$dir/BBS/ACTIVITY.LOG")
echo "median of $runs runs each, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $(date -u +%Y-%m-%d)"
printf 'empty  log %6.1f MB  one CPU %6.3f s (peak %5.1f MB)  threads %6.3f s (peak %5.1f MB)  ratio %5.2f\n' \
  "$(echo "$size/1000000" | bc -l)" "$om" "$(peak_mb taskset -c 0 "$bin")" "$mm" "$(peak_mb "$bin")" \
  "$(echo "$mm/$om" | bc -l)"
