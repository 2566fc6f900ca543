#!/bin/sh
# Catalog filter benchmark: posearch on a generated catalog of COUNT entries
# (default 100,000) with one fixed string, a set of 100 fixed strings and a
# regular expression, against a run that selects by no pattern (-v alone:
# reading and writing only); then porun and popipe with cat as the command
# on the first CHILDREN entries (default 10,000), one child per
# translation form.
# Usage: bench/filters-bench.sh BUILD_DIR [COUNT] [CHILDREN]
set -eu
build=${1:?usage: $0 BUILD_DIR [COUNT] [CHILDREN]}
count=${2:-100000}
children=${3:-10000}
build=$(cd "$build" && pwd)
bin=$build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

"$bin/gen-catalog" --count "$count" --seed 1 -o "$work/gen.po"
"$bin/gen-catalog" --count "$children" --seed 3 -o "$work/small.po"
printf 'input: %s entries, %s bytes\n' "$count" "$(wc -c < "$work/gen.po")"

# 100 words of the catalog's translations, each a keyword of the set.
"$bin/porun" -i "$work/small.po" 0 | tr '\0\n' '  ' | tr -s ' ' '\n' |
  grep -E '^[[:alpha:]]{3,}$' | sort -u | head -100 > "$work/words"
# Made-up words fill the set up to 100 keywords.
i=0
while [ "$(wc -l < "$work/words")" -lt 100 ]; do
  echo "zqxword$i" >> "$work/words"
  i=$((i + 1))
done
printf 'keyword set: %s words\n' "$(wc -l < "$work/words")"

now() { date +%s.%N; }
timed() {
  label=$1; shift
  t0=$(now)
  "$@" > "$work/out" 2>/dev/null || true
  t1=$(now)
  printf '%-36s %6.2f s  %s entries out\n' "$label" "$(awk "BEGIN{print $t1 - $t0}")" \
    "$(grep -c '^msgid ' "$work/out" || true)"
}

for i in 1 2 3; do
  timed "no pattern (-v)" "$bin/posearch" -v "$work/gen.po"
  timed "-K -F no match (reading only)" "$bin/posearch" -K -F -e zqxnever "$work/gen.po"
  timed "-T -F one string" "$bin/posearch" -T -F -e Datei "$work/gen.po"
  timed "-T -F 100 strings" "$bin/posearch" -T -F -f "$work/words" "$work/gen.po"
  timed "-T -F -i 100 strings" "$bin/posearch" -T -F -i -f "$work/words" "$work/gen.po"
  timed "-K -E regex" "$bin/posearch" -K -E -e '(file|directory) [a-z]+ed' "$work/gen.po"
done

forms=$("$bin/porun" -i "$work/small.po" 0 | tr -cd '\0' | wc -c)
for prog in porun popipe; do
  t0=$(now)
  if [ $prog = porun ]; then
    "$bin/porun" -i "$work/small.po" cat > /dev/null 2>&1
  else
    "$bin/popipe" -i "$work/small.po" -o "$work/piped.po" cat 2>/dev/null
  fi
  t1=$(now)
  secs=$(awk "BEGIN{print $t1 - $t0}")
  printf '%-8s %s children in %6.2f s: %6.0f per second\n' "$prog" "$forms" "$secs" \
    "$(awk "BEGIN{print $forms / $secs}")"
done
