#!/bin/sh
# The end-to-end tests against kantel.exe under Wine: one private Wine
# prefix in a temporary directory, one wineserver kept running for the whole
# run (each program start then takes a few milliseconds, not a second), no
# display. Exit status 77 (skipped) when Wine or the program is missing.
# usage: run.sh kantel.exe test_e2e [gtest options]
set -u
exe=$1 tests=$2
shift 2
if ! command -v wine >/dev/null 2>&1 || ! command -v wineserver >/dev/null 2>&1; then
  echo "skipped: Wine is not installed (Debian: apt-get install wine)"
  exit 77
fi
if [ ! -f "$exe" ]; then
  echo "skipped: $exe was not built here (a build without the sanitizers and with" \
    "-DKANTEL_WINDOWS=ON builds it where mingw-w64 is installed: g++-mingw-w64-x86-64-posix)"
  exit 77
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kantel-wine-XXXXXX")
export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko installer asking on a screen that is not there.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine reads the Unix command line in the locale's encoding: UTF-8 names.
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
case $exe in /*) ;; *) exe=$PWD/$exe ;; esac
started=$(date +%s)
mkdir "$WINEPREFIX"
wineserver -p
wineboot -i >/dev/null 2>&1
booted=$(date +%s)
KANTEL_TEST_BIN=$exe KANTEL_TEST_RUNNER=wine "$tests" "$@"
status=$?
echo "Wine prefix ready in $((booted - started)) s, tests run in $(($(date +%s) - booted)) s"
exit $status
