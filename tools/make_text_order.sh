#!/bin/sh
# Writes the linker scripts that place the code of the programs' short runs
# ahead of the rest of their text (cmake/arwalk_text_order.ld and
# cmake/adscreen_text_order.ld). Each program is run under valgrind's
# callgrind the way an operator's short runs go: arwalk with no arguments
# (the usage screen), with --help and on a board with no file areas;
# adscreen with --help and painting its advertisement with no key to
# wait for. Every function of the program that one of them executes gets a
# line in the script.
#
# Run it on the programs linked without the scripts (valgrind names only
# the code in the linker's own text section), after a change to what
# those runs call; the build's target does that:
#   cmake --build --preset default --target text-order
#
#   make_text_order.sh SOURCE_DIR ARWALK ADSCREEN
set -eu
source_dir=$(cd "$1" && pwd)
arwalk=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
adscreen=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")

command -v valgrind >/dev/null || { echo "make_text_order.sh: valgrind is needed" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Runs the program under callgrind and writes the names of its own
# functions that ran to FILE, and a title of the run to FILE.title.
#   executed FILE TITLE PROGRAM ARGUMENT...
executed() {
  list=$1
  echo "$2" >"$list.title"
  shift 2
  valgrind --tool=callgrind --demangle=no --compress-strings=no --compress-pos=no \
    --callgrind-out-file="$scratch/callgrind.out" "$@" >/dev/null 2>&1 </dev/null || true
  test -s "$scratch/callgrind.out" || { echo "make_text_order.sh: no profile of $*" >&2; exit 1; }
  awk -v program="$1" '
    /^ob=/ { object = substr($0, 4) }
    /^fn=/ && object == program { print substr($0, 4) }
  ' "$scratch/callgrind.out" >"$list"
  rm -f "$scratch/callgrind.out"
}

# An empty board: the sample board's configuration with a table of no areas.
cp -R "$source_dir/sample/board" "$scratch/board"
: >"$scratch/board/TG/DATA/FAREAS.DAT"
mkdir "$scratch/out"

executed "$scratch/arwalk.usage" "arwalk (the usage screen)" "$arwalk"
executed "$scratch/arwalk.help" "arwalk --help" "$arwalk" --help
# The list written once, then written again in place of the one there, as
# a board's daily run does.
(cd "$scratch/out" && export DOSDRIVES="C=$scratch/board" TELEGARD='C:\TG' &&
  executed "$scratch/arwalk.new" "arwalk AREAS.LST on a board with no areas" "$arwalk" AREAS.LST &&
  test -e AREAS.LST &&
  executed "$scratch/arwalk.again" "the same, the list there before" "$arwalk" AREAS.LST) ||
  { echo "make_text_order.sh: the empty board's run wrote no list" >&2; exit 1; }

executed "$scratch/adscreen.help" "adscreen --help" "$adscreen" --help
executed "$scratch/adscreen.paint" "adscreen (the advertisement, no key to wait for)" "$adscreen"

# One line a function. A name loses the suffix of the compiler's clones
# (.constprop.0, .lto_priv.0, .part.0, .cold), and the line takes every
# clone of it, in whichever group of text the compiler put it
# (.text.startup for main and the static constructors, .text.unlikely for
# the parts it expects never to run); a constructor or destructor also
# names its base-object variant, whose section holds the code both share.
# The functions of the shortest run come first, so that it touches the
# fewest pages, then those the next run adds; each group in the order of
# the names, so that a new run changes only the lines of what changed.
# The C run time's start files and the code run at exit (.fini, which
# the linker's own script puts at the end of the text) come before them
# all: every run goes through them.
#   write_script SCRIPT PROGRAM BINARY RUN_NAMES...
write_script() {
  script=$1
  program=$2
  binary=$3
  shift 3
  : >"$scratch/placed"
  {
    echo "/* The code of $program's short runs, ahead of the rest of its text, so"
    echo "   that such a run touches few pages of the program. Written by"
    echo "   tools/make_text_order.sh; a line whose function is gone only costs"
    echo "   pages, never a failed link. */"
    echo "SECTIONS"
    echo "{"
    echo "  .text.short_runs :"
    echo "  {"
    echo "    *crt1.o(.text .text.*)"
    echo "    *crti.o(.text .text.*)"
    echo "    *crtbegin*.o(.text .text.*)"
    echo "    *crtend*.o(.text .text.*)"
    echo "    /* The exit's code, which the linker would put after all the rest. */"
    echo "    KEEP (*(SORT_NONE(.fini)))"
    for run in "$@"; do
      echo "    /* $(cat "$run.title") */"
      grep -v -e '^0x' -e '^(' "$run" | sed 's/\..*//' |
        sed -e 'p' -e 's/\(.*\)C1E/\1C2E/' -e 's/\(.*\)D1E/\1D2E/' |
        LC_ALL=C sort -u | LC_ALL=C comm -23 - "$scratch/placed" >"$scratch/new"
      awk '{
        printf "    *(.text.%s .text.%s.*", $0, $0
        printf " .text.startup.%s .text.startup.%s.*", $0, $0
        printf " .text.unlikely.%s .text.unlikely.%s.*)\n", $0, $0
      }' "$scratch/new"
      LC_ALL=C sort -u "$scratch/placed" "$scratch/new" -o "$scratch/placed"
    done
    echo "  }"
    echo "}"
    echo "INSERT BEFORE .text;"
    large_objects "$binary"
  } >"$script"
}

# The program's large zero-filled objects (the lists' tables and states,
# the screen model...) after all the small ones: a run touches most of
# the small objects (flags, handles, the settings) and few of the large,
# and the small ones, lying between large arrays in the order the linker
# found them, took a page each. Gathered, they share one or two pages.
# From the sizes in the program as linked in the linker's own order;
# an object is large from a page up. First the large ones an empty
# board's run uses, each beginning in the page where the one before it
# ends: the board's configuration, which it reads whole; the lists'
# bookkeeping, of which it touches the first bytes and the ends of its
# two lists; the buffer of the sweep of the list's directory, of which
# it touches the first entries. Then the screen model, of which it
# touches the first rows, on a page of its own so that they take one;
# then the rest by size.
#   large_objects BINARY
short_run_large_objects='_ZZN6arwalk9RunArwalkEbE11BoardConfig
_ZZN6arwalk9RunArwalkEbE5lists
_ZN3dos12_GLOBAL__N_112sweptEntriesE'
page_aligned_object=_ZN7console12_GLOBAL__N_111modelMemoryE
large_objects() {
  nm -S -t d --defined-only "$1" |
    awk 'NF == 4 && ($3 == "b" || $3 == "B") && $2 + 0 >= 4096 { print $2 + 0, $4 }' |
    sed 's/\..*//' | LC_ALL=C sort -k1,1n -k2,2 -u | awk '{ print $2 }' >"$scratch/by_size"
  printf '%s\n%s\n' "$short_run_large_objects" "$page_aligned_object" |
    grep -x -F -f "$scratch/by_size" >"$scratch/large" || true
  cat "$scratch/by_size" >>"$scratch/large"
  awk '!seen[$0]++' "$scratch/large" >"$scratch/large.once"
  mv "$scratch/large.once" "$scratch/large"
  test -s "$scratch/large" || return 0
  echo "/* Its large zero-filled objects after the small ones, which a short"
  echo "   run touches nearly all of: gathered, they share few pages. */"
  echo "SECTIONS"
  echo "{"
  echo "  .bss.large_objects (NOLOAD) :"
  echo "  {"
  awk -v aligned="$page_aligned_object" '
    $0 == aligned { print "    . = ALIGN(4096);" }
    { printf "    *(.bss.%s .bss.%s.*)\n", $0, $0 }' "$scratch/large"
  echo "  }"
  echo "}"
  echo "INSERT AFTER .bss;"
}

write_script "$source_dir/cmake/arwalk_text_order.ld" arwalk "$arwalk" \
  "$scratch/arwalk.usage" "$scratch/arwalk.help" "$scratch/arwalk.new" "$scratch/arwalk.again"
write_script "$source_dir/cmake/adscreen_text_order.ld" adscreen "$adscreen" \
  "$scratch/adscreen.help" "$scratch/adscreen.paint"
echo "Wrote $source_dir/cmake/arwalk_text_order.ld and $source_dir/cmake/adscreen_text_order.ld"
