#!/bin/sh
# Merge benchmark: a 100,000-message translation against its next template
# (5% of the messages changed slightly, 2% new), on one thread and on all
# cores, then the same with a 100,000-message compendium.
# Usage: bench/poblend-bench.sh BUILD_DIR [COUNT]
set -eu
build=${1:?usage: $0 BUILD_DIR [COUNT]}
count=${2:-100000}
build=$(cd "$build" && pwd)
poblend=$build/bin/poblend
gen=$build/bench/gen-merge-inputs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

"$gen" --count "$count" --seed 42 --mutate-percent 5 --new-percent 2 --out-dir "$work"
cores=$(nproc)

run() {
  label=$1; threads=$2; shift 2
  start=$(date +%s.%N)
  OMP_NUM_THREADS=$threads "$poblend" -q "$@" -o "$work/out-$threads.po" \
    "$work/def.po" "$work/ref.pot"
  end=$(date +%s.%N)
  printf '%-28s threads=%-3s %8.2f s\n' "$label" "$threads" "$(echo "$end - $start" | bc)"
}

run "merge" 1
run "merge" "$cores"
cmp -s "$work/out-1.po" "$work/out-$cores.po" || { echo "outputs differ between thread counts"; exit 1; }
run "merge + compendium" 1 -C "$work/compendium.po"
run "merge + compendium" "$cores" -C "$work/compendium.po"
cmp -s "$work/out-1.po" "$work/out-$cores.po" || { echo "outputs differ between thread counts"; exit 1; }
echo "fuzzy: $(grep -c '^#, fuzzy' "$work/out-$cores.po") of $(grep -c '^msgid ' "$work/out-$cores.po") entries"
