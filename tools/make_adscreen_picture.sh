#!/bin/sh
# Draws the advertisement as a PNG: make_adscreen_picture writes the
# screen in code page 437 with ANSI colours, ansilove draws it in the PC's
# 8 x 16 font.
#   make_adscreen_picture.sh MAKE_ADSCREEN_PICTURE OUT.png
set -eu
tool=$1
out=$2
command -v ansilove > /dev/null || { echo "ansilove is not installed (apt install ansilove)" >&2; exit 1; }
ans=$(mktemp --suffix=.ans)
trap 'rm -f "$ans"' EXIT
"$tool" "$ans"
ansilove -q -o "$out" "$ans"
echo "wrote $out"
