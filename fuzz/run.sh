#!/usr/bin/env bash
# Builds a fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for the given number of seconds
# over its seed corpus.
#   fuzz/run.sh 3600             the compiler for one hour
#   fuzz/run.sh 600 dump         kantel-dump for ten minutes
#   fuzz/run.sh 0 compile crash-x    replay one input
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds=${1:-60}
target=${2:-compile}_fuzzer
build=${KANTEL_FUZZ_BUILD:-$root/build-fuzz}
# The build's words are shown only when it fails (a compiler killed for
# lack of memory on a busy machine says so there, and nowhere else).
# KANTEL_JOBS bounds its parallel jobs.
log=$(mktemp)
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKANTEL_TESTS=OFF \
         -DKANTEL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build "$build" --target "$target" ${KANTEL_JOBS:+-j"$KANTEL_JOBS"}; } >"$log" 2>&1; then
  echo "fuzz/run.sh: building $target failed:" >&2
  tail -n 40 "$log" >&2
  rm -f "$log"
  exit 1
fi
rm -f "$log"
if [ $# -ge 3 ]; then
  exec "$build/$target" "$3"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$target" = compile_fuzzer ]; then
  cp "$here"/corpus/* "$work"/ 2>/dev/null || true
  for f in "$root"/examples/*.mml; do printf '\0' | cat - "$f" > "$work/seed-$(basename "$f")"; done
else
  # Compiled examples: first byte 0 lists them, 1 draws them; 2 reads a source map.
  cp "$here"/corpus-dump/* "$work"/
fi
# The test suite's short run is repeatable: a fixed seed and a fixed number of
# inputs (about the given seconds on a small machine), so a build passes or
# fails the same way every time.
if [ -n "${KANTEL_FUZZ_SMOKE:-}" ]; then
  budget=(-seed=1 -runs=$((seconds * 2000)) -max_total_time=$((seconds * 2)))
else
  budget=(-max_total_time="$seconds")
fi
# A crash or timeout leaves its input in the current directory and fails the run.
# The timeout is generous: the sanitizers slow the compiler down many times.
"$build/$target" "${budget[@]}" -timeout=30 -rss_limit_mb=2048 \
  -max_len=4096 -print_final_stats=1 "$work" 2>&1 | tail -n 12
