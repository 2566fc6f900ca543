// One side of bench/fsearch-ab.sh: this file is compiled twice, once
// against the working tree and once against an older revision's fuzzy
// search whose external names are renamed (FSEARCH_AB_OLD), so that both
// searches live in one process.
#include <chrono>
#include <vector>

#include "libtralatosrc/format.h"
#include "src/common/msgl-fsearch.h"

#ifdef FSEARCH_AB_OLD
#define SIDE(x) old_side_##x
#else
#define SIDE(x) new_side_##x
#endif

namespace {
message_fuzzy_index *side_index;
}

double SIDE(build)(message_list *defs) {
  auto t0 = std::chrono::steady_clock::now();
  side_index = message_fuzzy_index_alloc(defs, "UTF-8");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The index built again; returns the seconds of the build.
double SIDE(rebuild)(message_list *defs) {
  message_fuzzy_index_free(side_index);
  return SIDE(build)(defs);
}

// Searches queries [FROM, TO), the winners to WINNERS; returns the seconds.
double SIDE(search)(const std::vector<const message *> &queries,
                    std::vector<const message *> &winners, size_t from, size_t to) {
  auto t0 = std::chrono::steady_clock::now();
  for (size_t i = from; i < to; i++) {
    const message *q = queries[i];
    winners[i] = message_fuzzy_index_search(side_index, q->msgctxt ? q->msgctxt->c_str() : nullptr,
                                            q->msgid.c_str(), FUZZY_THRESHOLD, false);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
