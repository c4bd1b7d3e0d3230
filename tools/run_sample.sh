#!/bin/sh
# Runs arwalk on the sample board kept in sample/board and shows the list
# it writes. The board's CONFIG.TG stores its data directory as
# C:\TG\DATA\, as on the DOS machine; DOSDRIVES maps drive C: to the
# folder that holds the board, as a DOS emulator would mount it.
#   run_sample.sh ARWALK OUTPUT_FOLDER
set -eu
arwalk=$1
out=$2
board=$(cd "$(dirname "$0")/../sample/board" && pwd)
mkdir -p "$out"
cd "$out"
rm -f AREAS.LST
status=0
DOSDRIVES="C=$board" TELEGARD='C:\TG' "$arwalk" AREAS.LST \
  "/O:$board/HEADER.TXT" "/I:$board/INCLUDE.LST" "/X:$board/EXCLUDE.LST" || status=$?
echo "arwalk ended with exit code $status; the list written, $out/AREAS.LST:"
echo
tr -d '\r' < AREAS.LST
exit "$status"
