#!/bin/sh
# Merge scaling benchmark: for each catalog size in COUNTS (default "10000
# 100000"; add 1000000 when there is time), a translation from gen-catalog
# and its next template (5% of the messages changed slightly, 2% new) are
# merged with and without fuzzy matching (-N), on one thread and on all
# cores.  Each run prints its wall and CPU seconds and its peak memory
# beside the input size; the fuzzy outputs of one thread and of all cores
# must be byte-identical.
# Usage: bench/merge-scale-bench.sh BUILD_DIR [COUNTS]
set -eu
build=${1:?usage: $0 BUILD_DIR [COUNTS]}
counts=${2:-10000 100000}
build=$(cd "$build" && pwd)
poblend=$build/bin/poblend
gen=$build/bin/gen-catalog
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cores=$(nproc)

run() {
  label=$1; threads=$2; out=$3; shift 3
  start=$(date +%s%N)
  OMP_NUM_THREADS=$threads /usr/bin/time -f '%U %S %M' -o "$work/t" \
    "$poblend" -q "$@" -o "$out" "$work/def.po" "$work/ref.pot"
  end=$(date +%s%N)
  set -- $(tail -1 "$work/t")
  input=$(($(wc -c <"$work/def.po") + $(wc -c <"$work/ref.pot")))
  printf '%-8s %-10s threads=%-3s wall %7.2f s  cpu %7.2f s  peak %7d KB (%.1f x input)\n' \
    "$count" "$label" "$threads" "$(echo "($end - $start) / 1000000000" | bc -l)" \
    "$(echo "$1 + $2" | bc -l)" "$3" "$(echo "$3 * 1024 / $input" | bc -l)"
}

for count in $counts; do
  "$gen" --count "$count" --seed 42 -o "$work/def.po"
  "$gen" --count "$count" --seed 42 --untranslated --mutate-percent 5 --new-percent 2 \
    -o "$work/ref.pot"
  run "-N" 1 "$work/n1.po" -N
  run "-N" "$cores" "$work/nall.po" -N
  run "fuzzy" 1 "$work/f1.po"
  run "fuzzy" "$cores" "$work/fall.po"
  cmp -s "$work/f1.po" "$work/fall.po" || { echo "outputs differ between thread counts"; exit 1; }
done
