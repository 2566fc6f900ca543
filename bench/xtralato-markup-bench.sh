#!/bin/sh
# Extraction benchmark of the Tcl, Perl, PHP, Lua, resource-string-table,
# interface-file, settings-schema and desktop-entry scanners: for each one a
# generated file of about MB megabytes (10 by default) and one of half that
# size, so that the two times show whether the scan is linear.  Each unit of
# a file holds keyword calls (or translatable elements), a comment taken
# with -c, a message shared by every unit and one of its own.
# Usage: bench/xtralato-markup-bench.sh BUILD_DIR [MB]
set -eu
build=${1:?usage: $0 BUILD_DIR [MB]}
mb=${2:-10}
build=$(cd "$build" && pwd)
xtralato=$build/bin/xtralato
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# gen LANG BYTES FILE
gen() {
  awk -v lang="$1" -v bytes="$2" 'BEGIN {
    if (lang == "glade") print "<?xml version=\"1.0\"?>\n<interface>"
    if (lang == "gsettings") print "<schemalist>\n<schema id=\"org.example.bench\">"
    if (lang == "php") print "<html><?php"
    for (i = 0; total < bytes; i++) {
      if (lang == "tcl")
        s = sprintf("# TRANSLATORS: unit %d\nputs [msgcat::mc \"Shared message\"]\nproc p%d {a} {\n  if {$a} { puts [format [msgcat::mc \"Unit %d has %%d items\"] $a] }\n  set x [list {a b} \"c $a\" [expr {$a + 1}]]\n}\n", i, i, i)
      else if (lang == "perl")
        s = sprintf("# TRANSLATORS: unit %d\nprint tralato(\"Shared message\"), ntralato(\"one in %d\", \"many in %d\", $n);\nmy $x%d = $tralato{\"key %d\"} . \"text $tralato{k%d} \\n\" . q{a {b} c};\nmy $y = $h{k} / 2; $s =~ s/a(b)/c/g;\n", i, i, i, i, i, i)
      else if (lang == "php")
        s = sprintf("// TRANSLATORS: unit %d\necho _(\"Shared message\") . sprintf(ntralato(\"one in %d\", \"many in %d\", $n), $n);\n$a%d = array(\"k\" => \"v\", 3 * (4 + 5)); /* block */\n", i, i, i, i)
      else if (lang == "lua")
        s = sprintf("-- TRANSLATORS: unit %d\nprint(_(\"Shared message\"), tralato.ntralato(\"one in %d\", \"many in %d\", n))\nlocal t%d = { [1] = f(g(h(\"x\" .. \"y\"))), k = [[long\nstring]] }\n", i, i, i, i)
      else if (lang == "rst")
        s = sprintf("# unit %d\nbench.shared%d=\047Shared message\047\nbench.unit%d=\047Unit %d, \047+\n\047continued\047#10\047%%s\047\n", i, i, i, i)
      else if (lang == "glade")
        s = sprintf("<!-- TRANSLATORS: unit %d -->\n<object class=\"GtkLabel\" id=\"l%d\">\n  <property name=\"label\" translatable=\"yes\">Shared message</property>\n  <property name=\"tooltip\" translatable=\"yes\" context=\"c%d\" comments=\"note\">Unit %d</property>\n  <property name=\"x\">1</property>\n</object>\n", i, i, i, i)
      else if (lang == "gsettings")
        s = sprintf("<key name=\"k%d\" type=\"s\">\n  <default l10n=\"messages\">\047v%d\047</default>\n  <!-- TRANSLATORS: unit %d -->\n  <summary>Shared message</summary>\n  <description>  Unit %d\n    described over two lines </description>\n</key>\n", i, i, i, i)
      else if (lang == "desktop")
        s = sprintf("[Group %d]\n# TRANSLATORS: unit %d\nName=Shared message\nComment=Unit %d\\sdescribed\nKeywords=a;b\\;c;%d;\nExec=run %d\n\n", i, i, i, i, i)
      printf "%s", s
      total += length(s)
    }
    if (lang == "glade") print "</interface>"
    if (lang == "gsettings") print "</schema>\n</schemalist>"
  }' > "$3"
}

seconds() {
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

full=$((mb * 1048576))
half=$((full / 2))
printf '%-10s %12s %10s %12s %10s %8s\n' scanner bytes seconds bytes seconds ratio
for spec in tcl:tcl perl:pl php:php lua:lua rst:rst glade:ui gsettings:gschema.xml desktop:desktop; do
  lang=${spec%%:*}
  ext=${spec#*:}
  gen "$lang" "$half" "$work/half.$ext"
  gen "$lang" "$full" "$work/full.$ext"
  t1=$(seconds "$xtralato" -c -o "$work/half.pot" "$work/half.$ext")
  t2=$(seconds "$xtralato" -c -o "$work/full.pot" "$work/full.$ext")
  printf '%-10s %12d %10.2f %12d %10.2f %8.2f\n' "$lang" \
    "$(wc -c < "$work/half.$ext")" "$t1" "$(wc -c < "$work/full.$ext")" "$t2" \
    "$(echo "$t2 / $t1" | bc -l)"
  rm -f "$work"/half.* "$work"/full.*
done
