#!/bin/sh
# The fuzzy searches of the working tree against those of an older
# revision, in one process (see fsearch-ab.cc): on a machine whose speed
# drifts, the only comparison that holds to a few per cent.  The older
# revision's src/common/msgl-fsearch.cc and class-lcs.cc are compiled with
# their external names renamed and linked beside BUILD_DIR's library, which
# must be built from the working tree.
# Usage: bench/fsearch-ab.sh BUILD_DIR REV DEF.po REF.pot [ROUNDS [STRIDE [INDEX_ROUNDS]]]
set -eu
build=${1:?usage: $0 BUILD_DIR REV DEF.po REF.pot [ROUNDS [STRIDE [INDEX_ROUNDS]]]}
rev=${2:?usage: $0 BUILD_DIR REV DEF.po REF.pot [ROUNDS [STRIDE [INDEX_ROUNDS]]]}
shift 2
build=$(cd "$build" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/old/src/common"
for f in msgl-fsearch.cc msgl-fsearch.h class-lcs.cc class-lcs.h; do
  if git -C "$src" cat-file -e "$rev:src/common/$f" 2>/dev/null; then
    git -C "$src" show "$rev:src/common/$f" >"$work/old/src/common/$f"
  fi
done
rename=""
for name in message_fuzzy_index message_fuzzy_index_alloc message_fuzzy_index_alloc_parts \
  message_fuzzy_index_search message_fuzzy_index_free message_fuzzy_index_candidate_limit \
  message_fuzzy_index_digest message_fuzzy_lcs_batch class_lcs class_lcs_portable \
  class_lcs_vectorized class_counts_reaching class_counts_reaching_portable \
  class_count_pattern; do
  rename="$rename -D$name=fsearch_ab_old_$name"
done
flags="-O2 -DNDEBUG -std=c++20 -fopenmp"
old="-I$work/old -I$build -I$src"
new="-I$build -I$src"
c++ $flags $old $rename -c "$work/old/src/common/msgl-fsearch.cc" -o "$work/old-fsearch.o"
old_objects="$work/old-fsearch.o"
if [ -f "$work/old/src/common/class-lcs.cc" ]; then
  c++ $flags $old $rename -c "$work/old/src/common/class-lcs.cc" -o "$work/old-class-lcs.o"
  old_objects="$old_objects $work/old-class-lcs.o"
fi
c++ $flags $old $rename -DFSEARCH_AB_OLD -c "$src/bench/fsearch-ab-side.cc" -o "$work/old-side.o"
c++ $flags $new -c "$src/bench/fsearch-ab-side.cc" -o "$work/new-side.o"
c++ $flags $new -c "$src/bench/fsearch-ab.cc" -o "$work/main.o"
libs="$build/src/libtralato_common.a $build/libtralatosrc/libtralatosrc.a"
libs="$libs $build/lib/libtralatolib.a $build/libmoro/libmoro.a $build/lib/libtralatolib.a"
c++ -fopenmp "$work/main.o" "$work/old-side.o" "$work/new-side.o" $old_objects $libs -lexpat \
  -lunistring -o "$work/fsearch-ab"
"$work/fsearch-ab" "$@"
