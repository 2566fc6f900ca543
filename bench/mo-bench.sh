#!/bin/sh
# MO benchmark: a catalog of COUNT messages (default 100,000) compiled with
# and without the hash table, decompiled, and every message looked up
# through the run-time library; then the same catalog without plural forms
# compiled as a Qt .qm file and as MO; the Java writer in both layouts (source
# only, and compiled with the Java compiler).
# Usage: bench/mo-bench.sh BUILD_DIR [COUNT]
# (LOOKUP_PASSES sets the number of lookup passes whose medians are printed.)
set -eu
build=${1:?usage: $0 BUILD_DIR [COUNT]}
count=${2:-100000}
build=$(cd "$build" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

gen=$build/bin/gen-catalog
[ -x "$gen" ] || gen=$build/bench/gen-catalog
"$gen" --count "$count" --seed 7 -o "$work/big.po"

timed() {
  label=$1; shift
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  printf '%-34s %8.2f s\n' "$label" "$(echo "$end - $start" | bc)"
}

mkdir -p "$work/de/LC_MESSAGES" "$work/nh/LC_MESSAGES"
timed "pocompile ($count messages)" \
  "$build/bin/pocompile" -o "$work/de/LC_MESSAGES/big.mo" "$work/big.po"
timed "pocompile --no-hash" \
  "$build/bin/pocompile" --no-hash -o "$work/nh/LC_MESSAGES/big.mo" "$work/big.po"
timed "podecompile" \
  "$build/bin/podecompile" -o "$work/back.po" "$work/de/LC_MESSAGES/big.mo"
# The Qt format has no plural forms: the same catalog without them.
"$gen" --count "$count" --seed 7 --no-plurals -o "$work/flat.po"
timed "pocompile --qt ($count, no plurals)" \
  "$build/bin/pocompile" --qt -o "$work/big.qm" "$work/flat.po"
timed "pocompile (same, MO)" \
  "$build/bin/pocompile" -o "$work/flat.mo" "$work/flat.po"
ls -l "$work/big.qm" | awk '{print "Qt file size: " $5 " bytes"}'
mkdir -p "$work/java" "$work/java2" "$work/classes"
timed "pocompile --java --source" \
  "$build/bin/pocompile" --java --source -d "$work/java" "$work/big.po"
timed "pocompile --java2 --source" \
  "$build/bin/pocompile" --java2 --source -d "$work/java2" "$work/big.po"
# One class cannot hold 100,000 messages (the class file's constant pool
# has 65,535 entries): the compiled run uses 10,000.
"$gen" --count 10000 --seed 7 -o "$work/small.po"
timed "pocompile --java (10,000, javac)" \
  "$build/bin/pocompile" --java -d "$work/classes" "$work/small.po"
timed "pocompile --java2 (10,000, javac)" \
  "$build/bin/pocompile" --java2 -d "$work/classes" "$work/small.po"
ls -l "$work/de/LC_MESSAGES/big.mo" | awk '{print "MO file size: " $5 " bytes"}'
passes=${LOOKUP_PASSES:-9}
echo "hashed:"
"$build/bench/mo-lookup" "$work" big de "$passes"
echo "binary search (--no-hash):"
"$build/bench/mo-lookup" "$work" big nh "$passes"
