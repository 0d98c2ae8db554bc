#!/usr/bin/env bash
# Times vortalux on a ten-year activity log against `wc -l` on the same file, the cost of
# just reading it. Prints the median of several runs of each (taken in turn, so that both
# see the same machine), their ratio and vortalux's peak memory; then, when tmux is there,
# the run drawn in an 80x25 terminal with show_details off and on. Not a test: it never
# fails a build.
#
#   bench/run_bench.sh [BUILD_DIR] [RUNS]
#
# The logs are generated once into BUILD_DIR/bench-data (about 350 MB each, some 40 s
# each); BENCH_MONTH and BENCH_WHOLE name trees made by make_big_log.py to use instead.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build/default}" && pwd)
runs=${2:-7}
bin="$build/vortalux"
data="$build/bench-data"
[ -x "$bin" ] || { echo "no vortalux binary in $build: build it first" >&2; exit 1; }

make_tree() {  # name, extra generator arguments; prints the tree's directory
  local dir="$data/$1"; shift
  if [ ! -f "$dir/.complete" ]; then
    rm -rf "$dir"
    echo "generating $dir ..." >&2
    python3 "$here/make_big_log.py" "$dir" "$@" >&2
    touch "$dir/.complete"
  fi
  echo "$dir"
}

median() { sort -n | awk '{a[NR]=$1} END {if (NR%2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }

seconds() {  # runs a command in a directory, prints the wall time in seconds
  local dir=$1; shift
  local t0 t1
  t0=$(date +%s.%N)
  (cd "$dir" && "$@" </dev/null >/dev/null 2>&1) || true
  t1=$(date +%s.%N)
  echo "$t1 - $t0" | bc -l
}

activity_log() { find "$1" -iname activity.log | head -n 1; }

bench_case() {  # label, tree
  local dir=$2 log
  log=$(activity_log "$dir")
  cat "$log" >/dev/null  # warm the page cache for both
  local v=() w=()
  for _ in $(seq "$runs"); do
    w+=("$(seconds "$dir" wc -l "$log")")
    v+=("$(seconds "$dir" "$bin")")
  done
  local vm wm peak size
  vm=$(printf '%s\n' "${v[@]}" | median)
  wm=$(printf '%s\n' "${w[@]}" | median)
  peak=$(cd "$dir" && /usr/bin/time -v "$bin" 2>&1 >/dev/null </dev/null |
         awk -F: '/Maximum resident/ {gsub(/ /,"",$2); print $2}')
  size=$(stat -c %s "$log")
  printf '%-6s log %6.1f MB  vortalux %6.3f s  wc -l %6.3f s  ratio %5.2f  peak %5.1f MB\n' \
    "$1" "$(echo "$size/1000000" | bc -l)" "$vm" "$wm" "$(echo "$vm/$wm" | bc -l)" \
    "$(echo "$peak/1024" | bc -l)"
}

# A copy of a tree with show_details set (item 7 of the parameter file); the log itself
# is linked, not copied.
details_tree() {  # tree; prints the copy's directory
  local src=$1 dst="$1.details" log
  rm -rf "$dst"
  mkdir -p "$dst"
  (cd "$src" && find . -type d -exec mkdir -p "$dst/{}" \;)
  log=$(activity_log "$src")
  (cd "$src" && find . -type f ! -samefile "$log" ! -iname log3.lst -exec cp {} "$dst/{}" \;)
  ln "$log" "$dst/${log#"$src"/}" 2>/dev/null || cp "$log" "$dst/${log#"$src"/}"
  local prm
  prm=$(find "$dst" -ipath '*plumo/qz.prm' | head -n 1)
  python3 - "$prm" <<'PY'
import sys
path = sys.argv[1]
lines = open(path, "rb").read().split(b"\r\n")
lines[6] = b"1"
open(path, "wb").write(b"\r\n".join(lines))
PY
  echo "$dst"
}

# The runs go into windows of one 80x25 session, which keeps the tmux server up between
# them; the session is ended when the script ends.
tmux_session=vortalux-bench-$$
start_tmux() {
  tmux new-session -d -s "$tmux_session" -x 80 -y 25
  trap 'tmux kill-session -t "$tmux_session" 2>/dev/null || true' EXIT
}

tmux_seconds() {  # tree: one run in the tmux terminal, prints its wall time
  local out
  out=$(mktemp)
  tmux new-window -t "$tmux_session" \
    "cd '$1' && t0=\$(date +%s.%N) && '$bin'; t1=\$(date +%s.%N); echo \"\$t1 - \$t0\" | bc -l > '$out'; tmux wait-for -S $tmux_session-done"
  tmux wait-for "$tmux_session-done"
  tail -n 1 "$out"
  rm -f "$out"
}

details_case() {  # label, tree
  local on off=() with=() om wm
  on=$(details_tree "$2")
  for _ in $(seq "$runs"); do
    off+=("$(tmux_seconds "$2")")
    with+=("$(tmux_seconds "$on")")
  done
  om=$(printf '%s\n' "${off[@]}" | median)
  wm=$(printf '%s\n' "${with[@]}" | median)
  printf '%-6s in tmux: show_details off %6.3f s  on %6.3f s  slower by %5.1f %%\n' \
    "$1" "$om" "$wm" "$(echo "($wm/$om - 1) * 100" | bc -l)"
  rm -rf "$on"
}

month=${BENCH_MONTH:-$(make_tree month)}
whole=${BENCH_WHOLE:-$(make_tree whole --whole)}
echo "median of $runs runs each, $(nproc) cores, $(date -u +%Y-%m-%d)"
bench_case month "$month"
bench_case whole "$whole"
if command -v tmux >/dev/null 2>&1; then
  start_tmux
  details_case month "$month"
  details_case whole "$whole"
else
  echo "tmux not found: the show_details comparison is left out"
fi
