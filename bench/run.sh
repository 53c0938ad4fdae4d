#!/usr/bin/env bash
# kantel's benchmark. Builds kantel in Release mode, writes the benchmark
# scores into a temporary directory, times kantel against abc2midi on the
# same notes and against the floor of reading the source and writing the
# output, and prints a Markdown table with the targets. The benchmark is not
# a test: it exits 0 whatever the targets say.
#
#   bench/run.sh [--runs N] [--warmup N] [--rounds N]
#                                          the benchmark; without --runs each
#                                          command runs at least 10 times in
#                                          each of 3 rounds
#   bench/run.sh --check DIR               only compile every score and keep
#                                          each output (.mid) and console text
#                                          (.txt) in DIR, for bench/compare.sh
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build="$root/build-bench"
kantel="$build/kantel"
scores=(voices4 tracks26 small controllers)

runs=""
warmup=3
rounds=3
check_dir=""

usage() {
  sed -n '8,14p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case "$1" in
    --check) [ $# -ge 2 ] || usage; check_dir=$2; shift 2 ;;
    --runs) [ $# -ge 2 ] || usage; runs=$2; shift 2 ;;
    --warmup) [ $# -ge 2 ] || usage; warmup=$2; shift 2 ;;
    --rounds) [ $# -ge 2 ] || usage; rounds=$2; shift 2 ;;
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
    -DKANTEL_TESTS=OFF && cmake --build "$build" --target kantel; } >"$log" 2>&1 ||
    { cat "$log" >&2; say "the build failed"; exit 1; }
}

work=$(mktemp -d "${TMPDIR:-/tmp}/kantel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ -n "$check_dir" ]; then
  need_packages cmake=cmake python3=python3
else
  need_packages cmake=cmake python3=python3 hyperfine=hyperfine \
    abc2midi=abcmidi /usr/bin/time=time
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

# Peak resident memory of kantel on score $1 in bytes: the largest of three runs.
peak_rss() {
  local s=$1 most=0 kb _
  for _ in 1 2 3; do
    kb=$(cd "$work/scores" &&
      /usr/bin/time -f %M "$kantel" "$s.mml" "$work/run/$s.mid" 2>&1 >/dev/null | tail -1)
    [ "$kb" -gt "$most" ] && most=$kb
  done
  echo $((most * 1024))
}

size_of() { stat -c %s "$1"; }

# The output files of abc2midi for score $1 (one per tune: $1<n>.mid), in
# tune order.
abc_outputs() {
  local n=1
  while [ -f "$work/abc/$1/$1$n.mid" ]; do
    echo "$work/abc/$1/$1$n.mid"
    n=$((n + 1))
  done
}

# The floor of a score: one process that reads the source and writes a file
# of the output's size (floor.c).
"${CC:-cc}" -O2 -o "$work/floor" "$here/floor.c"
mkdir -p "$work/run" "$work/abc"
true_median=$(median true -N -- /bin/true)

declare -A src out k_time k_rss a_time f_time status notes
timed=()
for s in "${scores[@]}"; do
  src[$s]=$(size_of "$work/scores/$s.mml")
  status[$s]=$(compile_once "$s")
  if [ "${status[$s]}" != 0 ]; then
    say "$s: kantel failed (exit status ${status[$s]}):"
    grep -v '^exit status' "$work/out/$s.txt" | head -5 >&2
    continue
  fi
  if grep -q -e 'ERROR' -e 'Warning' "$work/out/$s.txt"; then
    say "$s: kantel reported:"
    grep -e 'ERROR' -e 'Warning' "$work/out/$s.txt" | head -5 >&2
  fi
  out[$s]=$(size_of "$work/out/$s.mid")
  k_rss[$s]=$(peak_rss "$s")
  if [ -f "$work/scores/$s.abc" ]; then
    mkdir -p "$work/abc/$s"
    cp "$work/scores/$s.abc" "$work/abc/$s/"
    (cd "$work/abc/$s" && abc2midi "$s.abc" -silent >/dev/null 2>&1) || true
    mapfile -t files < <(abc_outputs "$s")
    if [ ${#files[@]} -gt 0 ]; then
      notes[$s]=$(python3 "$here/same_notes.py" "$work/out/$s.mid" "${files[@]}" || true)
    else
      notes[$s]="abc2midi wrote no file"
    fi
  fi
  timed+=("$s")
done

# The machine's speed drifts while the benchmark runs, so the commands are
# timed in rounds, one after another within a round: a ratio is taken within
# each round, and the report shows the median of the rounds.
for round in $(seq "$rounds"); do
  for s in "${timed[@]}"; do
    say "round $round/$rounds, $s: kantel, floor${notes[$s]:+, abc2midi}"
    k=$(cd "$work/scores" && median "kantel-$s" -N -- "'$kantel' '$s.mml' '$work/run/$s.mid'")
    f=$(median "floor-$s" -N -- \
      "'$work/floor' '$work/scores/$s.mml' ${out[$s]} '$work/run/$s.floor'")
    k_time[$s]+="${k_time[$s]:+,}$k"
    f_time[$s]+="${f_time[$s]:+,}$f"
    if [ -n "${notes[$s]:-}" ]; then
      a=$(cd "$work/abc/$s" && median "abc2midi-$s" -N -i -- "abc2midi '$s.abc' -silent")
      a_time[$s]+="${a_time[$s]:+,}$a"
    fi
  done
done

# --- the report --------------------------------------------------------------

{
  printf 'score\tstatus\tsource\toutput\tkantel\trss\tabc2midi\tfloor\tnotes\n'
  for s in "${scores[@]}"; do
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$s" "${status[$s]}" "${src[$s]}" \
      "${out[$s]:-}" "${k_time[$s]:-}" "${k_rss[$s]:-}" "${a_time[$s]:-}" \
      "${f_time[$s]:-}" "${notes[$s]:-}"
  done
} >"$work/results.tsv"
python3 "$here/report.py" "$work/results.tsv" --true "$true_median" \
  --cores "$(nproc)" --runs "${runs:-at least 10}" --warmup "$warmup" --rounds "$rounds"
exit 0
