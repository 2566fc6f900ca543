#!/bin/sh
# C# benchmark: a catalog of COUNT messages (default 100,000) compiled as a
# satellite assembly and read back, then the same catalog without plural
# forms and contexts written as a .resources file and read back.
# Usage: bench/csharp-bench.sh BUILD_DIR [COUNT]
set -eu
build=${1:?usage: $0 BUILD_DIR [COUNT]}
count=${2:-100000}
build=$(cd "$build" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
TRALATOCSHARPLIBDIR=$build/csharp
TRALATOCSHARPEXEDIR=$build/csharp
export TRALATOCSHARPLIBDIR TRALATOCSHARPEXEDIR

gen=$build/bin/gen-catalog
[ -x "$gen" ] || gen=$build/bench/gen-catalog
"$gen" --count "$count" --seed 7 -o "$work/big.po"
# The .resources format holds neither plurals nor contexts.
"$gen" --count "$count" --seed 7 --no-plurals -o "$work/plurals-free.po"
awk 'BEGIN { RS = ""; ORS = "\n\n" } !/(^|\n)msgctxt /' "$work/plurals-free.po" >"$work/flat.po"

timed() {
  label=$1; shift
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  printf '%-40s %8.2f s\n' "$label" "$(echo "$end - $start" | bc)"
}

mkdir -p "$work/dll"
timed "pocompile --csharp ($count messages)" \
  "$build/bin/pocompile" --csharp -l de -d "$work/dll" "$work/big.po"
timed "podecompile --csharp" \
  "$build/bin/podecompile" --csharp -l de -d "$work/dll" -o "$work/back.po"
timed "pocompile --csharp-resources" \
  "$build/bin/pocompile" --csharp-resources -o "$work/flat.resources" "$work/flat.po"
timed "podecompile --csharp-resources" \
  "$build/bin/podecompile" --csharp-resources -o "$work/flat-back.po" "$work/flat.resources"
ls -l "$work/dll/de/Messages.resources.dll" | awk '{print "assembly size: " $5 " bytes"}'
ls -l "$work/flat.resources" | awk '{print ".resources size: " $5 " bytes"}'
