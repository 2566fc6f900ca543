#!/bin/sh
# Catalog benchmark: a generated catalog of COUNT entries (default 100,000;
# comments, references, plurals, contexts, fuzzy and obsolete entries,
# non-ASCII text) read and written through the catalog library, first as
# generated, then as the writer wrote it; also a template of the same size.
# Usage: bench/catalog-bench.sh BUILD_DIR [COUNT]
set -eu
build=${1:?usage: $0 BUILD_DIR [COUNT]}
count=${2:-100000}
build=$(cd "$build" && pwd)
gen=$build/bin/gen-catalog
rt=$build/bin/catalog-roundtrip
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

"$gen" --count "$count" --seed 1 -o "$work/gen.po"
"$gen" --count "$count" --seed 2 --untranslated -o "$work/gen.pot"
printf 'input: %s entries, %s bytes (PO), %s bytes (POT)\n' "$count" \
  "$(wc -c < "$work/gen.po")" "$(wc -c < "$work/gen.pot")"

# Three runs each; catalog-roundtrip prints the read and the write time.
for input in gen.po gen.pot; do
  "$rt" "$work/$input" "$work/$input.1" >/dev/null
  for i in 1 2 3; do
    printf '%-28s ' "$input (generated)"
    "$rt" "$work/$input" "$work/$input.1" --times
  done
  for i in 1 2 3; do
    printf '%-28s ' "$input (as written)"
    "$rt" "$work/$input.1" "$work/$input.2" --times
  done
  cmp "$work/$input.1" "$work/$input.2" && echo "$input: rewriting gives identical bytes"
done
