#!/usr/bin/env bash
# Builds the libFuzzer targets with the fuzz preset (clang) and runs them
# side by side, each for a bounded time from a small seed corpus: the
# wildcard matcher against its model, and the index of a list against the
# plain test of every entry.
# Exits non-zero when a fuzzer reports a finding (a crash, a sanitizer report
# or a disagreement) or the build fails.
#
#   bash fuzz/run.sh                 build in the preset's directory
#   FUZZ_BUILD_DIR=/tmp/f bash fuzz/run.sh   build elsewhere
#   FUZZ_SECONDS=10 bash fuzz/run.sh         shorter runs (seconds per target)
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$source_dir"
seconds="${FUZZ_SECONDS:-60}"

if [[ -n "${FUZZ_BUILD_DIR:-}" ]]; then
  build_dir="$FUZZ_BUILD_DIR"
  cmake --preset fuzz -B "$build_dir"
  cmake --build "$build_dir" --target wildcard_fuzz filter_index_fuzz
else
  build_dir="$source_dir/build/fuzz"
  cmake --preset fuzz
  cmake --build --preset fuzz --target wildcard_fuzz filter_index_fuzz
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/wildcard" "$work/filter" "$work/artifacts"

# Wildcard seeds: a length byte for the text, the text, then the pattern.
seed() {
  local name="$1" text="$2" pattern="$3"
  { printf "\\$(printf '%03o' "${#text}")"; printf '%s%s' "$text" "$pattern"; } \
    >"$work/wildcard/$name"
}
seed games PCGAMES '*GAMES'
seed util UTILITIES 'UTIL*'
seed range MODEMS '[A-M]*'
seed digit DISK12 '*[0-9]'
seed disk DISK12 'DISK??'
seed number '#:12' '#:12'
seed close 'CB]' '[A-]B]'
seed negated 'XA]' '[!]A]'
seed retry AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA '*AAAAAAAAAAAAAAAAAAB'
seed open aA '*[A-]'

# List seeds: four bytes of area index (little-endian), a length byte and
# the name, then the entries, each ended by a CR.
list_seed() {
  local name="$1" index="$2" area="$3"
  shift 3
  {
    printf "\\$(printf '%03o' $((index & 255)))\\$(printf '%03o' $((index >> 8 & 255)))"
    printf '\0\0'
    printf "\\$(printf '%03o' "${#area}")%s" "$area"
    local entry
    for entry in "$@"; do printf '%s\r' "$entry"; done
  } >"$work/filter/$name"
}
list_seed literal 3 UTILS GAMES UTILS '#:3'
list_seed head 7 PC-GAMES 'PC*' 'AMIGA*' '*S'
list_seed tail 9 PCGAMES '*GAMES' '[!A-]X]' '?X*Y'
list_seed number 12 X '#:12' '#:012' '#:12 ' '#:'
list_seed rest 0 SOUNDS '*OU*' '?' '*'
list_seed inner 0 AQZXB '[QZ]QZX?*' '*[!J][!J][!J]Q*' '*AB*Q*S' '[QZ]QZX?*'
list_seed sets 0 AE3 '*[AE][AE]*' '?[0-9]?' '*[A][S]*' '*[A-]B]*'
list_seed bad 0 ABQ '[A-Z' '*[!X][!Y]Q*' '*[A-]B]*' '[]' '*[!A-]'
list_seed gate 0 $'AB\x01' $'*[!X]??[\x01-\x1f]' $'*[\x80-\xff]*' 'A*'

# The two targets run side by side, each for its full time, each with its
# output in a log of its own (shown when it fails).
run() {
  local target="$1" corpus="$2" longest="$3" status=0
  "$build_dir/fuzz/$target" -max_total_time="$seconds" -max_len="$longest" \
    -artifact_prefix="$work/artifacts/$target-" "$corpus" >"$work/$target.log" 2>&1 || status=$?
  if [[ $status -ne 0 ]] || compgen -G "$work/artifacts/$target-*" >/dev/null; then
    tail -n 40 "$work/$target.log" >&2
    echo "fuzz: $target failed (status $status)" >&2
    return 1
  fi
  echo "fuzz: $target ran ${seconds}s without a finding ($(grep -c NEW "$work/$target.log") new inputs)"
}
run wildcard_fuzz "$work/wildcard" 600 &
wildcard=$!
run filter_index_fuzz "$work/filter" 8192 &
filter=$!
failed=0
wait "$wildcard" || failed=1
wait "$filter" || failed=1
if ((failed)); then
  trap - EXIT
  echo "fuzz: artifacts and logs kept in $work" >&2
  exit 1
fi
