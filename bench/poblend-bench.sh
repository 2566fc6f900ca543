#!/bin/sh
# Merge benchmark: a 100,000-message translation against its next template
# (5% of the messages changed slightly, 2% new), on one thread and on all
# cores, then the same with a 100,000-message compendium.  The inputs come
# from gen-catalog; with DENSE=1 the same runs follow on gen-merge-inputs'
# catalogs, whose messages all share one small vocabulary (the hard case
# for the fuzzy search: nearly every message is a candidate of every query).
# Usage: bench/poblend-bench.sh BUILD_DIR [COUNT]
set -eu
build=${1:?usage: $0 BUILD_DIR [COUNT]}
count=${2:-100000}
build=$(cd "$build" && pwd)
poblend=$build/bin/poblend
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cores=$(nproc)

run() {
  label=$1; threads=$2; shift 2
  start=$(date +%s.%N)
  OMP_NUM_THREADS=$threads "$poblend" -q "$@" -o "$work/out-$threads.po" \
    "$work/def.po" "$work/ref.pot"
  end=$(date +%s.%N)
  printf '%-32s threads=%-3s %8.2f s\n' "$label" "$threads" "$(echo "$end - $start" | bc)"
}

same() {
  cmp -s "$work/out-1.po" "$work/out-$cores.po" || { echo "outputs differ between thread counts"; exit 1; }
}

suite() {
  run "$1: merge" 1
  run "$1: merge" "$cores"
  same
  echo "  $(grep -c '^#, fuzzy' "$work/out-1.po") fuzzy entries"
  run "$1: merge + compendium" 1 -C "$work/compendium.po"
  run "$1: merge + compendium" "$cores" -C "$work/compendium.po"
  same
}

gen=$build/bin/gen-catalog
"$gen" --count "$count" --seed 42 -o "$work/def.po"
"$gen" --count "$count" --seed 42 --untranslated --mutate-percent 5 --new-percent 2 -o "$work/ref.pot"
"$gen" --count "$count" --seed 7 -o "$work/compendium.po"
suite gen-catalog

if [ "${DENSE:-0}" = 1 ]; then
  "$build/bin/gen-merge-inputs" --count "$count" --seed 42 --mutate-percent 5 --new-percent 2 \
    --out-dir "$work"
  suite dense
fi
