#!/usr/bin/env bash
# Builds the libFuzzer targets with the fuzz preset (clang) and runs the
# wildcard target for a bounded time from a small seed corpus. Exits non-zero
# when the fuzzer reports a finding (a crash, a sanitizer report or a
# disagreement with the model) or the build fails.
#
#   bash fuzz/run.sh                 build in the preset's directory
#   FUZZ_BUILD_DIR=/tmp/f bash fuzz/run.sh   build elsewhere
#   FUZZ_SECONDS=10 bash fuzz/run.sh         shorter run
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$source_dir"
seconds="${FUZZ_SECONDS:-60}"

if [[ -n "${FUZZ_BUILD_DIR:-}" ]]; then
  build_dir="$FUZZ_BUILD_DIR"
  cmake --preset fuzz -B "$build_dir"
  cmake --build "$build_dir" --target wildcard_fuzz
else
  build_dir="$source_dir/build/fuzz"
  cmake --preset fuzz
  cmake --build --preset fuzz --target wildcard_fuzz
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/artifacts"

# Seeds: a length byte for the text, the text, then the pattern.
seed() {
  local name="$1" text="$2" pattern="$3"
  { printf "\\$(printf '%03o' "${#text}")"; printf '%s%s' "$text" "$pattern"; } \
    >"$work/corpus/$name"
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

status=0
"$build_dir/fuzz/wildcard_fuzz" -max_total_time="$seconds" -max_len=600 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" || status=$?
if [[ $status -ne 0 ]] || compgen -G "$work/artifacts/*" >/dev/null; then
  echo "fuzz: wildcard_fuzz failed (status $status); artifacts kept in $work/artifacts" >&2
  trap - EXIT
  exit 1
fi
echo "fuzz: wildcard_fuzz ran ${seconds}s without a finding"
