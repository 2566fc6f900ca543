// The queries of a merge's fuzzy phase, for the benchmarks of the search:
// the template msgids that have no exact match in the translation, every
// STRIDE-th of them.
#ifndef BENCH_FUZZY_QUERIES_H
#define BENCH_FUZZY_QUERIES_H

#include <cstddef>
#include <vector>

#include "libtralatosrc/message.h"

inline std::vector<const message *> fuzzy_queries(const message_list *defs,
                                                  const message_list *refs, size_t stride) {
  std::vector<const message *> queries;
  size_t unmatched = 0;
  for (const message *mp : refs->items)
    if (!mp->msgid.empty() && message_list_search(defs, mp->msgctxt, mp->msgid) == nullptr &&
        unmatched++ % stride == 0)
      queries.push_back(mp);
  return queries;
}

#endif
