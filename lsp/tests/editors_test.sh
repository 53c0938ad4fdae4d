#!/bin/sh
# Real editors' clients against kantel-lsp: editors_test.sh nvim|emacs KANTEL_LSP
# Exits 77 (skipped) with the reason when the editor is missing.
set -eu
editor=$1
KANTEL_LSP=$2
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf '$a cde\nA t120 $a $a\nA c L\n' > "$dir/song.mml"
KANTEL_SCORE="$dir/song.mml"
export KANTEL_LSP KANTEL_SCORE HOME="$dir"
case $editor in
  nvim)
    command -v nvim >/dev/null || { echo "SKIPPED: Neovim (nvim) is not installed"; exit 77; }
    # Output of a headless Neovim goes to its terminal; the Lua writes its verdict to stdout.
    timeout 120 nvim --headless --clean -u NONE -i NONE -n -c "luafile $here/nvim_client.lua" </dev/null
    ;;
  emacs)
    command -v emacs >/dev/null || { echo "SKIPPED: Emacs is not installed"; exit 77; }
    emacs --batch -q --eval "(progn (package-initialize) (require 'eglot))" >/dev/null 2>&1 ||
      { echo "SKIPPED: eglot is not installed (Debian: elpa-eglot)"; exit 77; }
    timeout 120 emacs --batch -q --eval "(package-initialize)" -l "$here/eglot_client.el"
    ;;
esac
