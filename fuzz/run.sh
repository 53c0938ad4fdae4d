#!/usr/bin/env bash
# Builds the fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for the given number of seconds
# (default 60) over the seed corpus.
#   fuzz/run.sh 3600        one hour
#   fuzz/run.sh 60 crash-x  replay one input
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds=${1:-60}
build=${KANTEL_FUZZ_BUILD:-$root/build-fuzz}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKANTEL_TESTS=OFF \
  -DKANTEL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target compile_fuzzer >/dev/null
if [ $# -ge 2 ]; then
  exec "$build/compile_fuzzer" "$2"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here"/corpus/* "$work"/ 2>/dev/null || true
for f in "$root"/examples/*.mml; do printf '\0' | cat - "$f" > "$work/seed-$(basename "$f")"; done
"$build/compile_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=4096 -print_final_stats=1 "$work" "$here/corpus" 2>&1 | tail -n 25
