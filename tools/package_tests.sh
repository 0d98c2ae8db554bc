#!/usr/bin/env bash
# Builds the Debian package and the Windows zip (tools/make_packages.sh) and tries them
# where a sysop meets them:
#
# - the .deb: its files, control fields and compression, lintian with no error or warning,
#   then (as root) dpkg -i, vortalux --version from PATH, man -w, the demo board run with
#   the installed program and compared with the build's, dpkg -r and nothing left behind;
# - the zip: its files and line ends, unpacked, its vortalux.exe run under Wine (a fresh
#   prefix, no display) on the demo board and compared with the Linux run.
#
#     tools/package_tests.sh [--none-skipped]
#
# A part whose tool is missing (lintian, root for dpkg, man, Wine, the cross compiler) is
# skipped with a message; with --none-skipped (CI, which installs them all) a skipped part
# fails. Exits 1 when a check fails. VORTALUX_JOBS as for make_packages.sh.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source=$PWD
none_skipped=0
case "${1:-}" in
  --none-skipped) none_skipped=1 ;;
  "") ;;
  *) echo "usage: tools/package_tests.sh [--none-skipped]" >&2; exit 2 ;;
esac

status=0
fail() {
  echo "FAILED: $*"
  status=1
}
skip() {
  if ((none_skipped)); then
    fail "skipped, and nothing may be: $*"
  else
    echo "skipped: $*"
  fi
}
ok() { echo "ok: $*"; }

work="$(mktemp -d "${TMPDIR:-/tmp}/vortalux-packages.XXXXXX")"
installed_by_us=0
cleanup() {
  if ((installed_by_us)); then
    dpkg -r vortalux >/dev/null 2>&1 || true
  fi
  if [[ -n "${WINEPREFIX:-}" ]]; then
    wineserver -k >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The demo board, made afresh for each run so that no run sees another's files.
demo_tree() {  # dir
  python3 tools/make_demo_bbs.py "$1" >/dev/null
}
# Every file a run left in the drive, the same in both trees (names and bytes), but for
# the lock file, which holds the last run's process id.
same_drives() {  # what, tree_a, tree_b
  if diff -r -x VORTALUX.LCK "$2" "$3" >"$work/drive.diff" 2>&1; then
    ok "$1"
  else
    fail "$1:"
    head -20 "$work/drive.diff"
  fi
}
# gzip -9n leaves the name and the time stamp out of the header: flags byte 0, time 0.
debian_gzip() {  # file
  [[ "$(od -An -tx1 -j3 -N5 "$1" | tr -d ' \n')" == "0000000000" ]]
}

if [[ ! -x build/default/vortalux ]]; then
  cmake --preset default >/dev/null
  cmake --build --preset default -j"${VORTALUX_JOBS:-6}" --target vortalux
fi

# ---------------------------------------------------------------- the Debian package
tools/make_packages.sh deb
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)"
deb="build/release/vortalux_${version}_amd64.deb"
echo "=== $deb"
[[ -f "$deb" ]] || { fail "no $deb"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == vortalux ]] || fail "Package is '$(field Package)'"
[[ "$(field Version)" == "$version" ]] || fail "Version is '$(field Version)', the project's is $version"
[[ "$(field Architecture)" == amd64 ]] || fail "Architecture is '$(field Architecture)'"
[[ "$(field Suggests)" == "cups-bsd, dosbox" ]] || fail "Suggests is '$(field Suggests)'"
# Depends holds only what the program links: the C and C++ runtimes.
depends="$(field Depends)"
[[ -n "$depends" ]] || fail "Depends is empty: dpkg-shlibdeps did not run"
IFS=',' read -ra deps <<<"$depends"
for dep in "${deps[@]}"; do
  name="$(awk '{ print $1 }' <<<"$dep")"
  case "$name" in
    libc6 | libgcc-s1 | libstdc++6) ;;
    *) fail "Depends names $name, which the program does not link: $depends" ;;
  esac
done

# The files, exactly: the program, the manual page, the documents (and the JSON schemas
# that docs/ holds).
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$work/deb.files"
{
  printf '%s\n' ./usr/bin/vortalux ./usr/share/man/man1/vortalux.1.gz
  # The DOS loader, assembled when nasm is there.
  if command -v nasm >/dev/null 2>&1; then echo ./usr/libexec/vortalux/VXLOAD.COM; fi
  for doc in QZ.PRM.sample README.md changelog.gz copyright; do
    echo "./usr/share/doc/vortalux/$doc"
  done
  for schema in docs/*.schema.json; do
    if [[ -e "$schema" ]]; then echo "./usr/share/doc/vortalux/$(basename "$schema")"; fi
  done
} | sort >"$work/deb.expected"
if diff "$work/deb.expected" "$work/deb.files" >"$work/deb.diff"; then
  ok "the package holds its files and no other"
else
  fail "the package's files differ from the list (< expected, > in the package):"
  cat "$work/deb.diff"
fi

dpkg-deb -x "$deb" "$work/deb"
for gz in usr/share/man/man1/vortalux.1.gz usr/share/doc/vortalux/changelog.gz; do
  debian_gzip "$work/deb/$gz" || fail "$gz is not compressed as gzip -9n (a name or time stamp in it)"
done
zcat "$work/deb/usr/share/man/man1/vortalux.1.gz" | sed -n 1p | grep -qF "\"vortalux $version\"" ||
  fail "the manual page's title line does not give version $version: $(zcat "$work/deb/usr/share/man/man1/vortalux.1.gz" | sed -n 1p)"
zcat "$work/deb/usr/share/doc/vortalux/changelog.gz" | sed -n 1p | grep -q "^vortalux ($version) " ||
  fail "the changelog's first entry is not version $version"
if readelf -S "$work/deb/usr/bin/vortalux" | grep -qE '\.(symtab|comment|debug_)'; then
  fail "usr/bin/vortalux is not stripped"
fi
cmp -s "$work/deb/usr/share/doc/vortalux/QZ.PRM.sample" man/QZ.PRM.sample || fail "QZ.PRM.sample differs from man/"

if command -v lintian >/dev/null 2>&1; then
  # Its findings go on standard output; standard error has its own troubles, and its word
  # about running as root.
  if lintian --fail-on error,warning "$deb" >"$work/lintian.out" 2>"$work/lintian.err"; then
    ok "lintian: no error, no warning"
  else
    fail "lintian:"
    grep -v 'running with root privileges' "$work/lintian.err" || true
  fi
  cat "$work/lintian.out"
else
  skip "lintian is not installed (apt-get install lintian)"
fi

if [[ $EUID -ne 0 ]] || ! command -v dpkg >/dev/null 2>&1; then
  skip "installing the package with dpkg -i needs root"
elif dpkg-query -W -f='${Status}' vortalux 2>/dev/null | grep -q ' installed$'; then
  fail "a vortalux package is installed on this machine already; remove it before this test"
elif [[ -e /usr/bin/vortalux ]]; then
  fail "/usr/bin/vortalux is there and no package owns it; the package would take its place"
else
  dpkg -i "$deb" >"$work/dpkg-i.log" 2>&1 || { cat "$work/dpkg-i.log"; fail "dpkg -i"; }
  installed_by_us=1
  dpkg -L vortalux | sort >"$work/dpkg-L"
  # From PATH, and only the system's folders, so that a vortalux built into /usr/local
  # does not stand in for the package's.
  sys_path=/usr/sbin:/usr/bin:/sbin:/bin
  found="$(PATH=$sys_path command -v vortalux || true)"
  [[ "$found" == /usr/bin/vortalux ]] || fail "vortalux on PATH is '$found'"
  got="$(PATH=$sys_path vortalux --version)"
  [[ "$got" == "vortalux $version" ]] && ok "vortalux --version: $got" || fail "vortalux --version says '$got'"
  if grep -rqs '^path-exclude=*/usr/share/man' /etc/dpkg/dpkg.cfg.d/; then
    # A minimal image's dpkg leaves manual pages out of every package it installs.
    skip "man -w vortalux: this machine's dpkg leaves out manual pages (path-exclude in /etc/dpkg/dpkg.cfg.d)"
  elif ! command -v man >/dev/null 2>&1; then
    skip "man -w vortalux: man is not installed (apt-get install man-db)"
  else
    page="$(man -w vortalux 2>&1 || true)"
    [[ "$page" == /usr/share/man/man1/vortalux.1.gz ]] && ok "man -w vortalux: $page" || fail "man -w vortalux: $page"
    MANWIDTH=80 man vortalux 2>/dev/null | grep -q "vortalux $version" || fail "man vortalux does not show version $version"
  fi

  # The demo board, as the demo target runs it: the installed program in the drive's
  # folder, and the build's own program on a copy of the same drive.
  demo_tree "$work/installed"
  cp -a "$work/installed" "$work/built"
  if (cd "$work/installed" && PATH=$sys_path vortalux >"$work/installed.out" 2>&1); then
    ok "the installed vortalux ran the demo board"
  else
    fail "the installed vortalux on the demo board (status $?):"
    cat "$work/installed.out"
  fi
  (cd "$work/built" && "$source/build/default/vortalux" >"$work/built.out" 2>&1) || true
  [[ -s "$work/installed/BBS/BULLET1.BBS" ]] || fail "the installed vortalux wrote no BULLET1.BBS"
  same_drives "the installed program leaves the drive as the build's does" "$work/built" "$work/installed"
  cmp -s "$work/built.out" "$work/installed.out" || fail "the two runs said different things"

  dpkg -r vortalux >"$work/dpkg-r.log" 2>&1 || { cat "$work/dpkg-r.log"; fail "dpkg -r"; }
  installed_by_us=0
  # Nothing the package brought is left: its files are gone, and each of its folders that
  # still stands belongs to another package.
  left=0
  while read -r path; do
    [[ "$path" == /. ]] && continue
    if [[ -d "$path" && ! -L "$path" ]]; then
      dpkg -S "$path" >/dev/null 2>&1 || { echo "left: $path/"; left=1; }
    elif [[ -e "$path" || -L "$path" ]]; then
      echo "left: $path"
      left=1
    fi
  done <"$work/dpkg-L"
  if dpkg-query -W -f='${Status}\n' vortalux 2>/dev/null | grep -qv 'not-installed'; then
    echo "left: dpkg still knows the package ($(dpkg-query -W -f='${Status}' vortalux))"
    left=1
  fi
  if compgen -G "/var/lib/dpkg/info/vortalux.*" >/dev/null; then
    echo "left: /var/lib/dpkg/info/vortalux.*"
    left=1
  fi
  if ((left)); then
    fail "dpkg -r left the above behind"
  else
    ok "dpkg -r left nothing of the $(wc -l <"$work/dpkg-L") paths"
  fi
fi

# ---------------------------------------------------------------- the Windows zip
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1; then
  skip "the Windows zip needs the MinGW-w64 cross compiler (apt-get install g++-mingw-w64-x86-64-posix)"
  exit $status
fi
tools/make_packages.sh zip
zip="build/windows-release/vortalux-${version}-win64.zip"
echo "=== $zip"
[[ -f "$zip" ]] || { fail "no $zip"; exit 1; }
top="vortalux-${version}-win64"
python3 - "$zip" "$top" "$work/zip" <<'EOF' || status=1
import sys, zipfile
zip_path, top, dest = sys.argv[1:]
want = {top + "/" + n for n in ("vortalux.exe", "vortalux.html", "QZ.PRM.sample", "README.txt", "dos/VXLOAD.COM")}
with zipfile.ZipFile(zip_path) as z:
    names = {n for n in z.namelist() if not n.endswith("/")}
    extra = sorted(n for n in names - want if not n.endswith(".schema.json"))
    bad = False
    if not want <= names or extra:
        print("FAILED: the zip holds %s; it should hold %s" % (sorted(names), sorted(want)))
        bad = True
    z.extractall(dest)
sys.exit(1 if bad else 0)
EOF
unpacked="$work/zip/$top"
for text in QZ.PRM.sample README.txt; do
  # CR LF at every line end: no LF without its CR, and the file ends with one.
  if [[ -f "$unpacked/$text" ]] && python3 -c '
import sys
b = open(sys.argv[1], "rb").read()
sys.exit(0 if b.endswith(b"\r\n") and b.count(b"\n") == b.count(b"\r\n") else 1)' "$unpacked/$text"; then
    ok "$text ends its lines with CR LF"
  else
    fail "$text does not end every line with CR LF"
  fi
done
[[ "$(tr -d '\r' <"$unpacked/QZ.PRM.sample")" == "$(tr -d '\r' <man/QZ.PRM.sample)" ]] ||
  fail "the zip's QZ.PRM.sample differs from man/QZ.PRM.sample beyond its line ends"
grep -q "vortalux $version" "$unpacked/README.txt" || fail "README.txt does not name version $version"
if grep -q '<h1 class="Sh" id="SYNOPSIS">' "$unpacked/vortalux.html" &&
   grep -q "vortalux $version" "$unpacked/vortalux.html" && ! grep -q '<link ' "$unpacked/vortalux.html"; then
  ok "vortalux.html is the manual page, version $version, one file"
else
  fail "vortalux.html is not the manual page of version $version in one file"
fi
if x86_64-w64-mingw32-objdump -h "$unpacked/vortalux.exe" | grep -qE '\.debug_|\.symtab'; then
  fail "vortalux.exe is not stripped"
fi

wine="$(command -v wine64 || command -v wine || true)"
if [[ -z "$wine" ]]; then
  skip "running vortalux.exe needs Wine (apt-get install wine wine64)"
  exit $status
fi
# A fresh prefix without a display, as tools/wine_tests.sh makes it.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i >"$work/wineboot.log" 2>&1
got="$("$wine" "$unpacked/vortalux.exe" --version | tr -d '\r')"
[[ "$got" == "vortalux $version" ]] && ok "vortalux.exe --version: $got" || fail "vortalux.exe --version says '$got'"
# The demo board's drive for each build; the Windows run gets the Unix folder through
# Wine's drive Z:, as a sysop's folder is given with --drive.
demo_tree "$work/linux"
cp -a "$work/linux" "$work/windows"
(cd "$work/linux" && "$source/build/default/vortalux" >/dev/null 2>&1) || fail "the Linux build on the demo board"
if (cd "$work/zip" && "$wine" "$unpacked/vortalux.exe" --drive "Z:${work//\//\\}\\windows" \
      >"$work/wine.out" 2>&1); then
  ok "the zip's vortalux.exe ran the demo board under Wine"
else
  fail "the zip's vortalux.exe on the demo board under Wine (status $?):"
  cat "$work/wine.out"
fi
for file in BBS/BULLET1.BBS PLUMO/LOG3.LST PLUMO/HF.DAT; do
  cmp -s "$work/linux/$file" "$work/windows/$file" || fail "$file from vortalux.exe differs from the Linux build's"
done
same_drives "vortalux.exe leaves the drive as the Linux build does" "$work/linux" "$work/windows"

exit $status
