#!/bin/sh
# Extraction benchmark of the Java, C#, awk, JavaScript and Vala scanners:
# for each language a generated tree of FILES files (1,000 by default,
# about 10 KB each, so about 10 MB per language) with keyword calls,
# plurals, contexts, comments taken with -c, comments dropped before code,
# concatenated literals, nested parentheses and escapes.  Prints the size
# and the time of one run per language.
# Usage: bench/xtralato-scanners-bench.sh BUILD_DIR [FILES]
set -eu
build=${1:?usage: $0 BUILD_DIR [FILES]}
files=${2:-1000}
build=$(cd "$build" && pwd)
xtralato=$build/bin/xtralato
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# gen LANG EXT: one file's 40 functions in the language's own syntax.
gen() {
  lang=$1 ext=$2
  mkdir -p "$work/$lang"
  awk -v files="$files" -v dir="$work/$lang" -v lang="$lang" -v ext="$ext" 'BEGIN {
    for (f = 0; f < files; f++) {
      name = sprintf("%s/mod%04d.%s", dir, f, ext)
      for (i = 0; i < 40; i++) {
        if (lang == "java") {
          printf("  // TRANSLATORS: message %d of module %d.\n  void fn%d() {\n", i, f, i) > name
          printf("    show(TralatoResource.tralato(bundle, \"Shared message %d: {0}\"));\n", i % 7) > name
          printf("    show(TralatoResource.ntralato(bundle, \"{0} item in %d\", \"{0} items in %d\", n));\n", f, f) > name
          printf("    // dropped: code follows\n    int x = ((((n + 1) * 2) - 3) / 4);\n") > name
          printf("    show(tralato(\"Module %d, message %d \\u00e9\" + \" and more\"));\n  }\n\n", f, i) > name
        } else if (lang == "csharp") {
          printf("  // TRANSLATORS: message %d of module %d.\n  void Fn%d() {\n", i, f, i) > name
          printf("    Show(String.Format(GetString(\"Shared message %d: {0}\"), n));\n", i % 7) > name
          printf("    Show(GetPluralString(\"{0} item in %d\", \"{0} items in %d\", n));\n", f, f) > name
          printf("    // dropped: code follows\n    int x = ((((n + 1) * 2) - 3) / 4);\n") > name
          printf("    Show(GetString(@\"Module %d, \"\"message\"\" %d\" + \" and more\"));\n  }\n\n", f, i) > name
        } else if (lang == "awk") {
          printf("# TRANSLATORS: message %d of module %d.\nfunction fn%d(n) {\n", i, f, i) > name
          printf("  printf dctralato(\"Shared message %d: %%s\\n\"), n\n", i % 7) > name
          printf("  print dcntralato(\"%%d item in %d\", \"%%d items in %d\", n)\n", f, f) > name
          printf("  # dropped: code follows\n  x = ((((n + 1) * 2) - 3) / 4); y = $0 ~ /a[/]b/\n") > name
          printf("  print _\"Module %d, message %d\"\n}\n\n", f, i) > name
        } else if (lang == "javascript") {
          printf("// TRANSLATORS: message %d of module %d.\nfunction fn%d(n) {\n", i, f, i) > name
          printf("  show(tralato(\"Shared message %d: %%s\"));\n", i % 7) > name
          printf("  show(ntralato(\"%%d item in %d\", \"%%d items in %d\", n));\n", f, f) > name
          printf("  // dropped: code follows\n  var x = ((((n + 1) * 2) - 3) / 4); var r = /a\"b/g;\n") > name
          printf("  show(_(\"Module %d, message %d \\u00e9\" + \" and more\"));\n}\n\n", f, i) > name
        } else {
          printf("// TRANSLATORS: message %d of module %d.\nvoid fn%d(int n) {\n", i, f, i) > name
          printf("  printf(_(\"Shared message %d: %%s\\n\"), s);\n", i % 7) > name
          printf("  print(ntralato(\"%%d item in %d\", \"%%d items in %d\", n));\n", f, f) > name
          printf("  // dropped: code follows\n  int x = ((((n + 1) * 2) - 3) / 4);\n") > name
          printf("  print(NC_(\"ctx%d\", \"Module %d, message %d\\t\" + \"and more\"));\n}\n\n", i % 3, f, i) > name
        }
      }
      close(name)
    }
  }'
  ls "$work/$lang"/*."$ext" > "$work/$lang.files"
}

run() {
  lang=$1
  bytes=$(cat "$work/$lang"/* | wc -c)
  start=$(date +%s.%N)
  "$xtralato" -c -o "$work/$lang.pot" -f "$work/$lang.files"
  end=$(date +%s.%N)
  printf '%-12s %6d files %10d bytes %7d messages %8.2f s\n' "$lang" "$files" "$bytes" \
    "$(grep -c '^msgid ' "$work/$lang.pot")" "$(echo "$end - $start" | bc)"
}

for spec in java:java csharp:cs awk:awk javascript:js vala:vala; do
  gen "${spec%%:*}" "${spec##*:}"
  run "${spec%%:*}"
  rm -rf "${work:?}/${spec%%:*}"
done
