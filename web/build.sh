#!/bin/sh
# Builds what the static page serves beside its own files into web/dist/:
# the library as WebAssembly (emcmake with the "wasm" preset of
# CMakePresets.json), the editor and synthesizer bundles (from the npm
# packages pinned in package-lock.json), the synthesizer's worklet, and the
# General MIDI SoundFont with its licence (from Debian's timgm6mb-soundfont).
#
#   web/build.sh              everything
#   web/build.sh --wasm-only  the WebAssembly module only
#   web/build.sh --no-wasm    the bundles and the SoundFont only
# KANTEL_WASM_BUILD (default build-wasm) is the build folder of the module,
# KANTEL_DIST (default web/dist) where the files go; KANTEL_WERROR=1 makes
# warnings errors.
set -eu
web=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$web")
dist="${KANTEL_DIST:-$web/dist}"
wasm_build="${KANTEL_WASM_BUILD:-$root/build-wasm}"
mkdir -p "$dist"

if [ "${1:-}" != "--no-wasm" ]; then
  command -v emcmake >/dev/null || { echo "web/build.sh: emcmake missing (apt-get install emscripten)" >&2; exit 1; }
  # Debian's emscripten runs its optimizer with the system's Node.js
  # packages (acorn), which a Node.js from elsewhere does not look for.
  export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
  (cd "$root" && emcmake cmake --preset wasm -B "$wasm_build" ${KANTEL_WERROR:+-DKANTEL_WERROR=ON} >/dev/null &&
    cmake --build "$wasm_build" --target kantel_wasm -j"${KANTEL_JOBS:-6}")
  cp "$wasm_build/web/wasm/kantel-core.mjs" "$wasm_build/web/wasm/kantel-core.wasm" "$dist/"
fi
[ "${1:-}" = "--wasm-only" ] && exit 0

# npm ci only when the installed packages are not those of the lock file.
if [ ! -f "$web/node_modules/.package-lock.json" ] ||
   [ "$web/package-lock.json" -nt "$web/node_modules/.package-lock.json" ]; then
  (cd "$web" && npm ci --no-audit --no-fund)
fi
esbuild="$web/node_modules/.bin/esbuild"
"$esbuild" "$web/editor/editor.js" --bundle --format=esm --minify --log-level=warning --outfile="$dist/editor.js"
"$esbuild" "$web/common/synth.js" --bundle --format=esm --minify --log-level=warning --outfile="$dist/synth.js"
cp "$web/node_modules/spessasynth_lib/dist/spessasynth_processor.min.js" "$dist/"

# The page itself, and the bundled examples with their list.
cp "$web/index.html" "$dist/"
mkdir -p "$dist/app" "$dist/common" "$dist/wasm" "$dist/examples"
cp "$web"/app/*.js "$web"/app/*.css "$dist/app/"
cp "$web/wasm/kantel.mjs" "$dist/wasm/"
for f in "$web"/common/*; do
  [ "$(basename "$f")" = synth.js ] || cp "$f" "$dist/common/"
done
cp "$root"/examples/*.mml "$dist/examples/"
sep=""
{
  printf '['
  for f in "$root"/examples/*.mml; do printf '%s"%s"' "$sep" "$(basename "$f")"; sep=,; done
  printf ']\n'
} >"$dist/examples/index.json"

sf2=/usr/share/sounds/sf2/TimGM6mb.sf2
if [ -f "$sf2" ]; then
  cp "$sf2" "$dist/TimGM6mb.sf2"
  cp /usr/share/doc/timgm6mb-soundfont/copyright "$dist/TimGM6mb.LICENSE.txt"
else
  echo "web/build.sh: $sf2 missing (apt-get install timgm6mb-soundfont): the page plays a SoundFont the user picks" >&2
fi
