#!/bin/bash
# The main road on the sample in examples/hello: build the tree, extract the
# program's messages, merge the German catalog with the new template, compile
# it into an MO file, look messages up in it as a shell script
# would, and turn the MO file back into PO text.
set -euo pipefail
cd "$(dirname "$0")/.."
bash ./scripts/setup.sh

B=${BUILD_DIR:-build}
cmake -S . -B "$B" >/dev/null
cmake --build "$B" -j"$(nproc)"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/de/LC_MESSAGES"

echo "== xtralato: extract the translatable strings of examples/hello/hello.c"
"$B"/bin/xtralato -k_ -kN_ -ktranslate_plural:1,2 -c --package-name=hello \
  -o "$tmp/hello.pot" examples/hello/hello.c
cat "$tmp/hello.pot"

echo "== poblend: bring examples/hello/de.po up to date with the new template"
"$B"/bin/poblend --previous -o "$tmp/de.po" examples/hello/de.po "$tmp/hello.pot"
cat "$tmp/de.po"

echo "== pocompile: check and compile the merged catalog"
"$B"/bin/pocompile -c --statistics -o "$tmp/de/LC_MESSAGES/hello.mo" "$tmp/de.po"

# The lookup translates nothing in the C locale, and LANGUAGE is ignored
# there.  C.UTF-8 is not the C locale, so with it LANGUAGE=de chooses the
# German catalog.  Where C.UTF-8 is missing, a German locale is built.
export TEXTDOMAINDIR="$tmp" LANGUAGE=de LC_ALL=C.UTF-8
if ! locale -a 2>/dev/null | grep -qix 'c\.utf-\?8'; then
  mkdir -p "$tmp/locales"
  localedef -i de_DE -f UTF-8 "$tmp/locales/de_DE.UTF-8" 2>/dev/null || true
  export LOCPATH="$tmp/locales" LC_ALL=de_DE.UTF-8
fi

echo "== tralato: a translated message"
"$B"/bin/tralato hello "Hello, world!"
echo
"$B"/bin/tralato -s -d hello "Good morning" "Good evening"

echo "== ntralato: the plural form for 1 and for 3"
for n in 1 3; do
  printf "$("$B"/bin/ntralato hello "%d file" "%d files" "$n")\n" "$n"
done

echo "== podecompile: the MO file as PO text"
"$B"/bin/podecompile "$tmp/de/LC_MESSAGES/hello.mo"
