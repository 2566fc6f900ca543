#!/bin/sh
# Extraction benchmark: a generated C tree of FILES files (2,000 by
# default), each with 60 keyword calls among ordinary code: a third of the
# strings shared between files (so messages merge and collect many
# references), plurals, contexts, comments with -c, deep parentheses and
# long concatenated literals.  Prints the time of one full run, and of a
# second run joining into the first one's output.
# Usage: bench/xtralato-bench.sh BUILD_DIR [FILES]
set -eu
build=${1:?usage: $0 BUILD_DIR [FILES]}
files=${2:-2000}
build=$(cd "$build" && pwd)
xtralato=$build/bin/xtralato
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

mkdir -p "$work/src"
awk -v files="$files" -v dir="$work/src" 'BEGIN {
  for (f = 0; f < files; f++) {
    name = sprintf("%s/mod%04d.c", dir, f)
    print "#include <stdio.h>" > name
    print "#include \"i18n.h\"" > name
    for (i = 0; i < 20; i++) {
      printf("/* TRANSLATORS: message %d of module %d.  */\n", i, f) > name
      printf("static void fn%d_%d (int n)\n{\n", f, i) > name
      printf("  printf (tralato (\"Shared message %d: %%s\\n\"), name (n));\n", i % 7) > name
      printf("  puts (tralato (\"Module %d, message %d\"));\n", f, i) > name
      printf("  printf (ntralato (\"%%d item in %d\", \"%%d items in %d\", n), n);\n", f, f) > name
      printf("  // A comment that is dropped: code follows.\n  int x = ((((((n + 1) * 2) - 3) / 4) %% 5) << 1);\n") > name
      printf("  puts (ptralato (\"ctx%d\", \"Open\" \" the file\" \" named %%s\"));\n", i % 3) > name
      printf("}\n\n") > name
    }
    close(name)
  }
}'
ls "$work/src"/*.c > "$work/files"
count=$(wc -l < "$work/files")
bytes=$(cat "$work"/src/*.c | wc -c)

run() {
  label=$1; shift
  start=$(date +%s.%N)
  "$xtralato" "$@"
  end=$(date +%s.%N)
  printf '%-32s %8.2f s\n' "$label" "$(echo "$end - $start" | bc)"
}

echo "$count files, $bytes bytes"
run "extract -c" -c -o "$work/all.pot" -f "$work/files"
echo "messages: $(grep -c '^msgid ' "$work/all.pot")"
run "extract -c -j (join)" -c -j -o "$work/all.pot" -f "$work/files"
run "extract -s (sorted)" -s -o "$work/sorted.pot" -f "$work/files"
