#!/usr/bin/env bash
# kantel's benchmark. Builds kantel in Release mode, writes the benchmark
# scores into a temporary directory, times kantel against abc2midi on the
# same notes and against the floor of reading the source and writing the
# output, and prints a Markdown table with the targets. The benchmark is not
# a test: it exits 0 whatever the targets say.
#
#   bench/run.sh [--runs N] [--warmup N] [--rounds N] [--readme]
#                                          the benchmark; without --runs each
#                                          command runs at least 10 times in
#                                          each of 3 rounds; --readme also
#                                          writes the report into README.md
#   bench/run.sh --check DIR               only compile every score and keep
#                                          each output (.mid) and console text
#                                          (.txt) in DIR, for bench/compare.sh
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build="$root/build-bench"
kantel="$build/kantel"
dump="$build/kantel-dump"
scores=(voices4 tracks26 small controllers)

runs=""
warmup=3
rounds=3
check_dir=""
readme=""

usage() {
  sed -n '8,16p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case "$1" in
    --check) [ $# -ge 2 ] || usage; check_dir=$2; shift 2 ;;
    --runs) [ $# -ge 2 ] || usage; runs=$2; shift 2 ;;
    --warmup) [ $# -ge 2 ] || usage; warmup=$2; shift 2 ;;
    --rounds) [ $# -ge 2 ] || usage; rounds=$2; shift 2 ;;
    --readme) readme=yes; shift ;;
    *) usage ;;
  esac
done
# Counts are positive whole numbers (warm-up runs may be none).
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || usage
[ -z "$runs" ] || [[ "$runs" =~ ^[1-9][0-9]*$ ]] || usage
[[ "$warmup" =~ ^[0-9]+$ ]] || usage

say() { printf '%s\n' "$*" >&2; }

# --- tools and build ---------------------------------------------------------

# Installs the Debian packages whose command is missing.
need_packages() {
  local missing=() pair
  for pair in "$@"; do
    command -v "${pair%%=*}" >/dev/null 2>&1 || missing+=("${pair#*=}")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  say "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get install -y -qq "${missing[@]}" >/dev/null ||
    { $sudo apt-get update -qq && $sudo apt-get install -y -qq "${missing[@]}" >/dev/null; }
}

build_kantel() {
  local generator=()
  if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
  fi
  say "building kantel (Release) in $build"
  local log="$work/build.log"
  { cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DKANTEL_TESTS=OFF && cmake --build "$build" --target kantel kantel-dump; } >"$log" 2>&1 ||
    { cat "$log" >&2; say "the build failed"; exit 1; }
}

work=$(mktemp -d "${TMPDIR:-/tmp}/kantel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ -n "$check_dir" ]; then
  need_packages cmake=cmake python3=python3
else
  need_packages cmake=cmake python3=python3 hyperfine=hyperfine \
    abc2midi=abcmidi /usr/bin/time=time midicsv=midicsv
fi
build_kantel
python3 "$here/gen_scores.py" "$work/scores"

# Compiles score $1 once into $work/out: the output file, and the console
# text followed by a line with the exit status. Prints the exit status.
compile_once() {
  local s=$1 status=0
  mkdir -p "$work/out"
  (cd "$work/scores" && "$kantel" "$s.mml" "$work/out/$s.mid") \
    >"$work/out/$s.txt" 2>&1 || status=$?
  echo "exit status $status" >>"$work/out/$s.txt"
  echo "$status"
}

# --- byte-comparison mode ----------------------------------------------------

if [ -n "$check_dir" ]; then
  mkdir -p "$check_dir"
  for s in "${scores[@]}"; do
    status=$(compile_once "$s")
    rm -f "$check_dir/$s.mid"
    [ -f "$work/out/$s.mid" ] && cp "$work/out/$s.mid" "$check_dir/"
    cp "$work/out/$s.txt" "$check_dir/"
    size=$(stat -c %s "$work/out/$s.mid" 2>/dev/null || echo none)
    say "$s: exit status $status, output $size bytes"
  done
  say "outputs written to $check_dir"
  exit 0
fi

# --- measurements ------------------------------------------------------------

# Times a command with hyperfine and prints its median in seconds.
#   median NAME [hyperfine options] -- COMMAND
median() {
  local name=$1 json="$work/json/$1.json"
  shift
  local opts=()
  while [ "$1" != "--" ]; do opts+=("$1"); shift; done
  shift
  mkdir -p "$work/json"
  if [ -n "$runs" ]; then opts+=(--runs "$runs"); else opts+=(--min-runs 10); fi
  hyperfine --style none --warmup "$warmup" "${opts[@]}" \
    --export-json "$json" "$@" >/dev/null 2>"$work/json/$name.log" ||
    { cat "$work/json/$name.log" >&2; return 1; }
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' "$json"
}

# Peak resident memory in bytes of a command run in directory $1: the
# largest of three runs.
peak_rss() {
  local dir=$1 most=0 kb _
  shift
  for _ in 1 2 3; do
    kb=$(cd "$dir" && /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1)
    [ "$kb" -gt "$most" ] && most=$kb
  done
  echo $((most * 1024))
}

size_of() { stat -c %s "$1"; }

# One measurement per line of results.tsv: a key and its value, or its
# per-round medians separated by commas (report.py reads them).
record() { printf '%s\t%s\n' "$1" "$2" >>"$work/results.tsv"; }
declare -A rounds_of
add_round() { rounds_of[$1]+="${rounds_of[$1]:+,}$2"; }

# The output files of abc2midi for score $1 (one per tune: $1<n>.mid), in
# tune order.
abc_outputs() {
  local n=1
  while [ -f "$work/abc/$1/$1$n.mid" ]; do
    echo "$work/abc/$1/$1$n.mid"
    n=$((n + 1))
  done
}

# The floor programs are linked the way kantel is, so that a static kantel
# is not measured against the dynamic loader: the floor of a score (one
# process that reads the source and writes a file of the output's size) and
# the start of a process that does nothing.
link=()
if file -L "$kantel" 2>/dev/null | grep -q 'statically linked'; then link=(-static); fi
"${CC:-cc}" -O2 "${link[@]}" -o "$work/floor" "$here/floor.c"
"${CC:-cc}" -O2 "${link[@]}" -o "$work/start" "$here/start.c"
record linking "${link[*]:-dynamic}"

# The largest four-voice score whose ABC twin abc2midi completes as one
# tune: the comparison with abc2midi that no splitting into tunes distorts.
tune_systems=$(cd "$here" && python3 largest_tune.py "$work/scores") ||
  say "no single tune that abc2midi completes"
[ -f "$work/scores/tune.mml" ] && scores+=(tune)
record tune_systems "${tune_systems:-}"

# Files for kantel-dump against midicsv: the 4-voice piece at about 1, 10
# and 30 MB of MIDI file (a MiB of source makes about 4 of output).
dumps=(d1 d10 d30)
declare -A dump_source=([d1]=$((1 << 18)) [d10]=$((10 << 18)) [d30]=$((30 << 18)))
mkdir -p "$work/dump"
# What the program takes before it reads any file of size: its peak on the
# smallest score, held against the memory a large file adds.
"$kantel" "$root/examples/hello.mml" "$work/dump/base.mid" >/dev/null
record "rss_dump.base" "$(peak_rss "$work/dump" "$dump" base.mid)"
record "rss_svg.base" "$(peak_rss "$work/dump" "$dump" --svg base.mid)"
for d in "${dumps[@]}"; do
  python3 "$here/gen_scores.py" "$work/dump/$d" --big "${dump_source[$d]}" >/dev/null
  (cd "$work/dump/$d" && "$kantel" voices4.mml "../$d.mid" >/dev/null)
  record "size.$d" "$(size_of "$work/dump/$d.mid")"
  record "events.$d" "$(midicsv "$work/dump/$d.mid" | grep -c -v -e ', Header,' -e 'Start_track' -e 'End_of_file')"
  record "rss_dump.$d" "$(peak_rss "$work/dump" "$dump" "$d.mid")"
  record "rss_svg.$d" "$(peak_rss "$work/dump" "$dump" --svg "$d.mid")"
done

mkdir -p "$work/run" "$work/abc"
timed=()
for s in "${scores[@]}"; do
  record "source.$s" "$(size_of "$work/scores/$s.mml")"
  status=$(compile_once "$s")
  record "status.$s" "$status"
  if [ "$status" != 0 ]; then
    say "$s: kantel failed (exit status $status):"
    grep -v '^exit status' "$work/out/$s.txt" | head -5 >&2
    continue
  fi
  if grep -q -e 'ERROR' -e 'Warning' "$work/out/$s.txt"; then
    say "$s: kantel reported:"
    grep -e 'ERROR' -e 'Warning' "$work/out/$s.txt" | head -5 >&2
  fi
  record "output.$s" "$(size_of "$work/out/$s.mid")"
  record "rss.$s" "$(peak_rss "$work/scores" "$kantel" "$s.mml" "$work/run/$s.mid")"
  if [ -f "$work/scores/$s.abc" ]; then
    mkdir -p "$work/abc/$s"
    cp "$work/scores/$s.abc" "$work/abc/$s/"
    (cd "$work/abc/$s" && abc2midi "$s.abc" -silent >/dev/null 2>&1) || true
    mapfile -t files < <(abc_outputs "$s")
    if [ ${#files[@]} -gt 0 ]; then
      notes=$(python3 "$here/same_notes.py" "$work/out/$s.mid" "${files[@]}" || true)
      record "tunes.$s" "${#files[@]}"
    else
      notes="abc2midi wrote no file"
    fi
    record "notes.$s" "$notes"
  fi
  timed+=("$s")
done
mapped=(voices4 tracks26)

# The page's WebAssembly build in the system's headless Chromium, on the two
# 1 MB scores: built here when emscripten, Node.js and Chromium are present.
browser_scores=()
chromium_bin=$(command -v chromium || command -v chromium-browser || true)
if command -v emcmake >/dev/null && command -v node >/dev/null && [ -n "$chromium_bin" ]; then
  say "building the WebAssembly module in $root/build-bench-wasm"
  mkdir -p "$work/site/wasm"
  if KANTEL_WASM_BUILD="$root/build-bench-wasm" KANTEL_DIST="$work/site" \
      "$root/web/build.sh" --wasm-only >"$work/wasm-build.log" 2>&1 &&
     { [ -f "$root/web/node_modules/playwright-core/package.json" ] ||
       (cd "$root/web" && npm ci --no-audit --no-fund) >>"$work/wasm-build.log" 2>&1; }; then
    cp "$root/web/wasm/kantel.mjs" "$work/site/wasm/"
    browser_scores=(voices4 tracks26)
  else
    cat "$work/wasm-build.log" >&2
    say "the WebAssembly build failed: the browser is not measured"
  fi
else
  say "emscripten, node or chromium missing: the browser is not measured"
fi

# The machine's speed drifts while the benchmark runs, so the commands are
# timed in rounds, one after another within a round: a ratio is taken within
# each round, and the report shows the median of the rounds and their range.
for round in $(seq "$rounds"); do
  say "round $round/$rounds: process start"
  add_round start "$(median "start" -N -- "$work/start")"
  for s in "${timed[@]}"; do
    say "round $round/$rounds, $s"
    add_round "kantel.$s" "$(cd "$work/scores" &&
      median "kantel-$s" -N -- "'$kantel' '$s.mml' '$work/run/$s.mid'")"
    add_round "floor.$s" "$(median "floor-$s" -N -- \
      "'$work/floor' '$work/scores/$s.mml' $(size_of "$work/out/$s.mid") '$work/run/$s.floor'")"
    if [[ " ${mapped[*]} " == *" $s "* ]]; then
      add_round "map.$s" "$(cd "$work/scores" &&
        median "map-$s" -N -- "'$kantel' --map '$s.mml' '$work/run/$s.mapped.mid'")"
    fi
    if [[ " ${browser_scores[*]} " == *" $s "* ]]; then
      add_round "browser.$s" "$(node "$here/browser_compile.mjs" "$work/site" "$chromium_bin" \
        "$work/scores/$s.mml" "${runs:-10}" "$warmup")"
    fi
    if [ -f "$work/abc/$s/${s}1.mid" ]; then
      add_round "abc2midi.$s" "$(cd "$work/abc/$s" &&
        median "abc2midi-$s" -N -i -- "abc2midi '$s.abc' -silent")"
    fi
  done
  for d in "${dumps[@]}"; do
    say "round $round/$rounds, kantel-dump and midicsv on $d"
    add_round "dump.$d" "$(cd "$work/dump" && median "dump-$d" -N -- "'$dump' '$d.mid'")"
    add_round "svg.$d" "$(cd "$work/dump" && median "svg-$d" -N -- "'$dump' --svg '$d.mid'")"
    add_round "midicsv.$d" "$(cd "$work/dump" && median "midicsv-$d" -N -- "midicsv '$d.mid'")"
  done
done
for key in "${!rounds_of[@]}"; do record "$key" "${rounds_of[$key]}"; done

# --- the report --------------------------------------------------------------

machine=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -1)
python3 "$here/report.py" "$work/results.tsv" --machine "${machine:-unknown}" \
  --cores "$(nproc)" --runs "${runs:-at least 10}" --warmup "$warmup" --rounds "$rounds" \
  ${readme:+--readme "$root/README.md"}
exit 0
