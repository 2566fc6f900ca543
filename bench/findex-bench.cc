// Times the building of the fuzzy index on its own: reads a translation and
// indexes it REPEAT times as the merger does.  The fastest build is the
// figure least disturbed by other load on the machine; the digest of the
// index must not change between builds.
// With PARTS, the index is built in that many parts (see
// message_fuzzy_index_alloc_parts) whatever the catalog's size.
// Usage: findex-bench DEF.po [REPEAT [PARTS]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "lib/progname.h"
#include "libtralatosrc/po-charset.h"
#include "libtralatosrc/read-catalog.h"
#include "src/common/msgl-fsearch.h"

int main(int argc, char **argv) {
  set_program_name(argv[0]);
  if (argc < 2) {
    fprintf(stderr, "Usage: %s DEF.po [REPEAT [PARTS]]\n", argv[0]);
    return 1;
  }
  int repeat = argc > 2 ? std::max(atoi(argv[2]), 1) : 5;
  int parts = argc > 3 ? std::max(atoi(argv[3]), 1) : 0;
  msgdomain_list *def = read_catalog_file(argv[1], input_format_po);
  if (def->items.empty()) return 1;
  message_list *defs = def->items[0]->messages;
  double fastest = 1e30, total = 0;
  uint64_t digest = 0;
  for (int r = 0; r < repeat; r++) {
    auto t0 = std::chrono::steady_clock::now();
    message_fuzzy_index *fi =
        parts ? message_fuzzy_index_alloc_parts(defs, po_charset_utf8, (size_t)parts)
              : message_fuzzy_index_alloc(defs, po_charset_utf8);
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    fastest = std::min(fastest, t);
    total += t;
    uint64_t d = message_fuzzy_index_digest(fi);
    if (r > 0 && d != digest) {
      fprintf(stderr, "%s: the digest changed between builds\n", argv[0]);
      return 1;
    }
    digest = d;
    message_fuzzy_index_free(fi);
  }
  printf("%zu messages: index %.3f s fastest, %.3f s mean of %d, digest %016llx\n",
         defs->items.size(), fastest, total / repeat, repeat, (unsigned long long)digest);
  return 0;
}
