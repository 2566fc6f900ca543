#!/bin/sh
# Catalog filter benchmark: joining, attribute changes, charset conversion
# and English catalogs on generated catalogs of COUNT entries (default
# 100,000): a translation and its next version (10% of the msgids changed,
# 10% new entries), so that the joining programs meet common, unique and
# disagreeing definitions.
# Usage: bench/join-bench.sh BUILD_DIR [COUNT]
set -eu
build=${1:?usage: $0 BUILD_DIR [COUNT]}
count=${2:-100000}
build=$(cd "$build" && pwd)
bin=$build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

"$bin/gen-catalog" --count "$count" --seed 1 -o "$work/one.po"
"$bin/gen-catalog" --count "$count" --seed 1 --mutate-percent 10 --new-percent 10 -o "$work/two.po"
printf 'inputs: %s entries, %s and %s bytes\n' "$count" \
  "$(wc -c < "$work/one.po")" "$(wc -c < "$work/two.po")"

cd "$work"
run() {
  start=$(date +%s.%N)
  "$@" > "$work/out" || { echo "failed: $*" >&2; exit 1; }
  end=$(date +%s.%N)
  printf '%-50s %6.2f s\n' "$(basename "$1") ${*#"$1"}" "$(awk "BEGIN { print $end - $start }")"
}
for i in 1 2 3; do
  run "$bin/pojoin" one.po two.po
  run "$bin/pojoin" -u one.po two.po
  run "$bin/poshared" one.po two.po
  run "$bin/podedup" one.po
  run "$bin/poflags" --set-fuzzy --previous one.po
  run "$bin/poflags" --only-file=two.po --clear-fuzzy one.po
  run "$bin/potranscode" -t GB18030 one.po
  run "$bin/pocopyid" one.po
done
