#!/usr/bin/env bash
# Compares two directories written by "bench/run.sh --check DIR" byte for
# byte: every score's output file and console text must be identical, so a
# change that should alter no output can prove it.
#
#   bench/compare.sh DIR1 DIR2
#
# Prints one line per file that differs or exists on one side only, then a
# summary; exits 0 when everything is identical, 1 otherwise.
set -euo pipefail

if [ $# -ne 2 ] || [ ! -d "$1" ] || [ ! -d "$2" ]; then
  echo "usage: bench/compare.sh DIR1 DIR2 (two directories of run.sh --check)" >&2
  exit 2
fi

same=0
differ=0
while IFS= read -r name; do
  a="$1/$name"
  b="$2/$name"
  if [ ! -f "$a" ] || [ ! -f "$b" ]; then
    echo "$name: only in $([ -f "$a" ] && echo "$1" || echo "$2")"
    differ=$((differ + 1))
  elif cmp -s "$a" "$b"; then
    same=$((same + 1))
  else
    echo "$name: $(cmp "$a" "$b" 2>&1 | sed "s|^$a $b ||" | head -1)" \
      "($(stat -c %s "$a") and $(stat -c %s "$b") bytes)"
    differ=$((differ + 1))
  fi
done < <( (ls -A "$1"; ls -A "$2") | sort -u)

if [ $((same + differ)) -eq 0 ]; then
  echo "both directories are empty"
  exit 1
fi
echo "$same identical, $differ different"
[ "$differ" -eq 0 ]
