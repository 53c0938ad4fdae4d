#!/bin/sh
# The zip of the Windows programs: kantel.exe and kantel-dump.exe stripped,
# the manual pages as text, the examples and a short README, in one folder.
# usage: windows-zip.sh kantel.exe kantel-dump.exe strip source-dir out.zip
set -eu
kantel=$1 dump=$2 strip=$3 src=$4 out=$5
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
dir=$stage/kantel
mkdir -p "$dir/examples"
"$strip" -o "$dir/kantel.exe" "$kantel"
"$strip" -o "$dir/kantel-dump.exe" "$dump"
# Text for Notepad: lines end in CR LF; the manual pages without the
# terminal's overstrikes.
crlf() { sed 's/$/\r/'; }
for page in kantel kantel-dump; do
  groff -man -Tascii -P-cbou "$src/doc/$page.1" | crlf > "$dir/$page.txt"
done
crlf < "$src/doc/windows-readme.txt" > "$dir/README.txt"
cp "$src"/examples/*.mml "$dir/examples/"
rm -f "$out"
(cd "$stage" && zip -q -r -X "$out" kantel)
