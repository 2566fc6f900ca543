#!/bin/sh
# Compile benchmark: a generated catalog of COUNT messages (default 100,000)
# compiled to MO, with and without -c, each run beside md5sum of the same
# file; the medians of RUNS runs (default 5) and the ratio to md5sum, with
# the peak memory beside the input size.  Every run's output must be
# byte-identical to the first one's.  Runs of md5sum and pocompile take
# turns, so that they see the same load of a shared machine.
# Usage: bench/compile-bench.sh BUILD_DIR [COUNT] [RUNS]
set -eu
build=${1:?usage: $0 BUILD_DIR [COUNT] [RUNS]}
count=${2:-100000}
runs=${3:-5}
build=$(cd "$build" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

gen=$build/bin/gen-catalog
[ -x "$gen" ] || gen=$build/bench/gen-catalog
"$gen" --count "$count" --seed 7 -o "$work/big.po"
size=$(wc -c <"$work/big.po")

# Wall seconds and peak kilobytes of one run, appended to FILE.  The
# generated catalog has translations whose format directives do not match
# (on purpose), so -c reports them and fails after all its checks: its time
# still counts.
measure() {
  file=$1; shift
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/t" "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo "$(echo "scale=4; ($end - $start) / 1000000000" | bc) $(tail -1 "$work/t")" >>"$file"
}
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
peak() { sort -n -k2 "$1" | tail -1 | awk '{ print $2 }'; }

: >"$work/md5"; : >"$work/plain"; : >"$work/check"
i=0
while [ "$i" -lt "$runs" ]; do
  measure "$work/md5" md5sum "$work/big.po"
  measure "$work/plain" "$build/bin/pocompile" -o "$work/out.mo" "$work/big.po"
  if [ "$i" = 0 ]; then cp "$work/out.mo" "$work/first.mo"; else cmp -s "$work/out.mo" "$work/first.mo"; fi
  measure "$work/check" "$build/bin/pocompile" -c -o "$work/out-c.mo" "$work/big.po"
  i=$((i + 1))
done
md5=$(median "$work/md5")
printf 'input: %s messages, %s bytes\n' "$count" "$size"
printf '%-22s %7s s\n' "md5sum" "$md5"
for kind in plain check; do
  t=$(median "$work/$kind")
  label="pocompile"; [ "$kind" = check ] && label="pocompile -c"
  printf '%-22s %7s s  %5s x md5sum  peak %s KB (%s x input)\n' "$label" "$t" \
    "$(echo "scale=1; $t / $md5" | bc)" "$(peak "$work/$kind")" \
    "$(echo "scale=1; $(peak "$work/$kind") * 1024 / $size" | bc)"
done
