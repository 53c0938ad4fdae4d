#!/bin/sh
# The page's tests, each skipped (exit 77) when what it needs is missing:
#   run.sh equivalence   the WebAssembly build against the native program (KANTEL_BIN)
#   run.sh browser       the page in the system's Chromium
# Both first build what the page serves (web/build.sh) into KANTEL_DIST,
# the module in KANTEL_WASM_BUILD.
web=$(cd "$(dirname "$0")/.." && pwd)
command -v node >/dev/null || { echo "skipped: node is not installed"; exit 77; }
command -v emcmake >/dev/null || { echo "skipped: emscripten is not installed (apt-get install emscripten)"; exit 77; }
command -v npm >/dev/null || { echo "skipped: npm is not installed"; exit 77; }
case "$1" in
  equivalence) sh "$web/build.sh" --wasm-only || exit 1 ;;
  browser) sh "$web/build.sh" || exit 1 ;;
  *) echo "usage: run.sh equivalence|browser" >&2; exit 2 ;;
esac
export KANTEL_WASM_DIR="${KANTEL_DIST:-$web/dist}"
cd "$web/tests" || exit 1
if [ "$1" = equivalence ]; then
  exec node --test equivalence.test.mjs
fi
if [ -z "$KANTEL_CHROMIUM" ]; then
  KANTEL_CHROMIUM=$(command -v chromium || command -v chromium-browser || true)
fi
[ -n "$KANTEL_CHROMIUM" ] || { echo "skipped: no chromium on PATH (apt-get install chromium)"; exit 77; }
export KANTEL_CHROMIUM
exec node --test --test-concurrency=1 page.test.mjs
