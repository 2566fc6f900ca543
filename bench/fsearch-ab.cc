// The fuzzy searches of two builds in one process (see fsearch-ab.sh):
// both index the translation, then every template msgid without an exact
// match is looked up by both, in chunks of 40 queries taken in turns, so
// that a change in the machine's speed falls on both alike.  Prints each
// side's fastest round and the median and range of new / old by round;
// fails when any winner differs.  With INDEX_ROUNDS, each side then builds
// its index that many times more, in turns, and the median and range of
// new / old of those builds are printed too.
// Usage: fsearch-ab DEF.po REF.pot [ROUNDS [STRIDE [INDEX_ROUNDS]]]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/fuzzy-queries.h"
#include "lib/progname.h"
#include "libtralatosrc/format.h"
#include "libtralatosrc/read-catalog.h"
#include "src/common/msgl-fsearch.h"

double old_side_build(message_list *);
double new_side_build(message_list *);
double old_side_rebuild(message_list *);
double new_side_rebuild(message_list *);
double old_side_search(const std::vector<const message *> &, std::vector<const message *> &, size_t,
                       size_t);
double new_side_search(const std::vector<const message *> &, std::vector<const message *> &, size_t,
                       size_t);

int main(int argc, char **argv) {
  set_program_name(argv[0]);
  if (argc < 3) {
    fprintf(stderr, "Usage: %s DEF.po REF.pot [ROUNDS [STRIDE [INDEX_ROUNDS]]]\n", argv[0]);
    return 1;
  }
  const int rounds = argc > 3 ? std::max(atoi(argv[3]), 1) : 5;
  const size_t stride = argc > 4 ? (size_t)std::max(atoi(argv[4]), 1) : 1;
  const int index_rounds = argc > 5 ? std::max(atoi(argv[5]), 0) : 0;
  msgdomain_list *def = read_catalog_file(argv[1], input_format_po);
  msgdomain_list *ref = read_catalog_file(argv[2], input_format_po);
  if (def->items.empty() || ref->items.empty()) return 1;
  message_list *defs = def->items[0]->messages;
  std::vector<const message *> queries = fuzzy_queries(defs, ref->items[0]->messages, stride);
  double old_build = old_side_build(defs), new_build = new_side_build(defs);
  std::vector<const message *> old_winners(queries.size()), new_winners(queries.size());
  std::vector<double> old_time, new_time, ratio;
  const size_t chunk = 40;
  for (int r = 0; r < rounds; r++) {
    double a = 0, b = 0;
    for (size_t from = 0, k = 0; from < queries.size(); from += chunk, k++) {
      size_t to = std::min(from + chunk, queries.size());
      if ((k + (size_t)r) % 2 == 0) {
        a += old_side_search(queries, old_winners, from, to);
        b += new_side_search(queries, new_winners, from, to);
      } else {
        b += new_side_search(queries, new_winners, from, to);
        a += old_side_search(queries, old_winners, from, to);
      }
    }
    if (old_winners != new_winners) {
      fprintf(stderr, "%s: the two builds' winners differ\n", argv[0]);
      return 1;
    }
    old_time.push_back(a);
    new_time.push_back(b);
    ratio.push_back(b / a);
  }
  std::sort(old_time.begin(), old_time.end());
  std::sort(new_time.begin(), new_time.end());
  std::sort(ratio.begin(), ratio.end());
  printf(
      "%zu queries, %d rounds: old fastest %.3f s, new fastest %.3f s; new / old by round: "
      "median %.3f (%.3f-%.3f); index old %.3f s, new %.3f s\n",
      queries.size(), rounds, old_time[0], new_time[0], ratio[ratio.size() / 2], ratio[0],
      ratio.back(), old_build, new_build);
  if (index_rounds > 0) {
    std::vector<double> builds;
    for (int r = 0; r < index_rounds; r++) {
      double a, b;
      if (r % 2 == 0) {
        a = old_side_rebuild(defs);
        b = new_side_rebuild(defs);
      } else {
        b = new_side_rebuild(defs);
        a = old_side_rebuild(defs);
      }
      builds.push_back(b / a);
    }
    std::sort(builds.begin(), builds.end());
    printf("index, %d builds each: new / old median %.3f (%.3f-%.3f)\n", index_rounds,
           builds[builds.size() / 2], builds[0], builds.back());
  }
  return 0;
}
