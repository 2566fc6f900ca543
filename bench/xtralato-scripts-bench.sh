#!/bin/sh
# Extraction benchmark of the script scanners: for each language a
# generated source of about MB megabytes (10 by default) and one of half
# that size, full of keyword calls, plurals, comments taken with -c,
# nested forms and strings that are not messages.  Prints the time of one
# run over each, so that linear growth shows as a doubling.
# Usage: bench/xtralato-scripts-bench.sh BUILD_DIR [MB]
set -eu
build=${1:?usage: $0 BUILD_DIR [MB]}
mb=${2:-10}
build=$(cd "$build" && pwd)
xtralato=$build/bin/xtralato
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# gen LANG BYTES > file: blocks of about 330 bytes, cut after the line that
# reaches BYTES.
gen() {
  awk -v lang="$1" -v bytes="$2" 'BEGIN {
    n = int(bytes / 150)
    for (i = 0; i < n; i++) {
      m = i % 5000
      if (lang == "sh") {
        printf("# Comment for message %d\n", i)
        printf("echo \"$(tralato \"Shared message %d\")\" `date` \x27quoted %d\x27\n", i % 97, i)
        printf("ntralato \"%d file\" \"%d files\" $n | sed -e \"s/x/y/\" > /dev/null\n", m, m)
        printf("x=$((i + %d)); eval_tralato \"cost \\$amount %d\"\n", i, m)
        printf("case $x in a) tralato \x27Message %d\x27;; esac\n", m)
      } else if (lang == "lisp" || lang == "scheme" || lang == "librep" || lang == "qlisp") {
        kw = (lang == "lisp" || lang == "scheme") ? "tralato" : "_"
        pl = (lang == "lisp" || lang == "scheme") ? "(ntralato \"%d file\" \"%d files\" n)" : "(" kw " \"%d file\")"
        printf(";; Comment for message %d\n", i)
        printf("(defun fn%d (n)\n  (format t (%s \"Shared message %d\") (list 1 2.5 (quote sym))))\n", i, kw, i % 97)
        printf("(let ((v (vector \"not a message\" %d)))\n  (message " pl "))\n", i, m, m)
        printf("(%s \"Message %d\") ; trailing\n", kw, m)
      } else if (lang == "smalltalk") {
        printf("\"Comment for message %d\"\n", i)
        printf("fn%d: n\n  Transcript show: (NLS ? \x27Shared message %d\x27); cr.\n", i, i % 97)
        printf("  x := NLS at: \x27%d file\x27 plural: \x27%d files\x27 with: n.\n", m, m)
        printf("  y := #(1 2 3) collect: [:e | e * %d]. #sym%d printNl.\n", i, i)
        printf("  ^ NLS ? \x27Message %d\x27\n", m)
      } else if (lang == "python") {
        printf("# Comment for message %d\n", i)
        printf("def fn%d(n):\n    print(_(\"Shared message %d\") %% {\"n\": n, \"l\": [1, 2.5]})\n", i, i % 97)
        printf("    s = ntralato(\"%d file\",\n                 \"%d files\", n)\n", m, m)
        printf("    t = \x27not a message\x27 + r\"raw\\d\" + u\"\\u00e9 %d\"\n", i)
        printf("    return _(\"Message \" \"%d\")\n", m)
      } else if (lang == "ycp") {
        printf("// Comment for message %d\n", i)
        printf("define void fn%d (integer n) {\n  y2milestone (_(\"Shared message %d\"));\n", i, i % 97)
        printf("  string s = sformat (_(\"%%1 file %d\", \"%%1 files %d\", n), n);\n", m, m)
        printf("  list l = [1, 2, \"not a message\", (n + (n * 2))];\n")
        printf("  return _(\"Message %d\");\n}\n", m)
      }
    }
  }' | awk -v max="$2" '{ t += length($0) + 1; print; if (t >= max) exit }'
}

printf '%-10s %10s %10s %10s %10s\n' language bytes seconds messages "half size"
for spec in sh:sh python:py lisp:lisp qlisp:el librep:jl scheme:scm smalltalk:st ycp:ycp; do
  lang=${spec%%:*}
  ext=${spec#*:}
  gen "$lang" $((mb * 1000000)) > "$work/big.$ext"
  gen "$lang" $((mb * 500000)) > "$work/half.$ext"
  bytes=$(wc -c < "$work/big.$ext")
  t0=$(date +%s.%N)
  "$xtralato" -c -o "$work/big.pot" "$work/big.$ext"
  t1=$(date +%s.%N)
  "$xtralato" -c -o "$work/half.pot" "$work/half.$ext"
  t2=$(date +%s.%N)
  printf '%-10s %10d %10.2f %10d %10.2f\n' "$lang" "$bytes" "$(echo "$t1 - $t0" | bc)" \
    "$(grep -c '^msgid ' "$work/big.pot")" "$(echo "$t2 - $t1" | bc)"
done
