#!/usr/bin/env bash
# Builds the two packages a sysop installs, each from a Release build of its own, and
# prints their paths and sizes:
#
#     build/release/vortalux_<version>_amd64.deb          (preset `release`)
#     build/windows-release/vortalux-<version>-win64.zip  (preset `windows-release`)
#
#     tools/make_packages.sh [deb] [zip]
#
# Without arguments both are built. The Debian package needs dpkg-dev (dpkg-shlibdeps),
# the zip the MinGW-w64 cross compiler (g++-mingw-w64-x86-64-posix) and mandoc for the
# manual. VORTALUX_JOBS (default 6) bounds the builds' parallel jobs.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

jobs="${VORTALUX_JOBS:-6}"
kinds=("$@")
((${#kinds[@]})) || kinds=(deb zip)

for kind in "${kinds[@]}"; do
  case "$kind" in
    deb) preset=release pattern='vortalux_*_*.deb' ;;
    zip) preset=windows-release pattern='vortalux-*-win64.zip' ;;
    *) echo "make_packages: unknown package kind '$kind' (deb or zip)" >&2; exit 2 ;;
  esac
  dir="build/$preset"
  # Only this build's package is left in its folder.
  rm -f "$dir"/$pattern
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs" --target package
  built=("$dir"/$pattern)
  if [[ ! -f "${built[0]}" ]]; then
    echo "make_packages: cpack left no $pattern in $dir" >&2
    exit 1
  fi
  printf '%s: %s, %s bytes\n' "$kind" "${built[0]}" "$(stat -c %s "${built[0]}")"
done
