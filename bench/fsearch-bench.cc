// Times the fuzzy searches of a merge on their own: reads a translation and
// its next template, indexes the translation as the merger does, and looks
// up every template msgid that has no exact match, REPEAT times in one
// process.  The fastest pass is the figure least disturbed by other load on
// the machine; the checksum of the winners must not change between builds.
// With STRIDE, only every STRIDE-th of those msgids is looked up (a sample
// of a large merge).
// Usage: fsearch-bench DEF.po REF.pot [REPEAT [STRIDE]]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/fuzzy-queries.h"
#include "lib/progname.h"
#include "libtralatosrc/format.h"
#include "libtralatosrc/po-charset.h"
#include "libtralatosrc/read-catalog.h"
#include "src/common/msgl-fsearch.h"

int main(int argc, char **argv) {
  set_program_name(argv[0]);
  if (argc < 3) {
    fprintf(stderr, "Usage: %s DEF.po REF.pot [REPEAT [STRIDE]]\n", argv[0]);
    return 1;
  }
  int repeat = argc > 3 ? atoi(argv[3]) : 3;
  size_t stride = argc > 4 ? (size_t)std::max(atoi(argv[4]), 1) : 1;
  msgdomain_list *def = read_catalog_file(argv[1], input_format_po);
  msgdomain_list *ref = read_catalog_file(argv[2], input_format_po);
  if (def->items.empty() || ref->items.empty()) return 1;
  message_list *defs = def->items[0]->messages;
  auto t0 = std::chrono::steady_clock::now();
  message_fuzzy_index *fi = message_fuzzy_index_alloc(defs, po_charset_utf8);
  double build = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::unordered_map<const message *, uint64_t> place;
  for (size_t i = 0; i < defs->items.size(); i++) place[defs->items[i]] = i + 1;
  std::vector<const message *> queries = fuzzy_queries(defs, ref->items[0]->messages, stride);
  // Time by outcome (no match, a match below 6/7, a close match), of the
  // fastest pass.
  std::vector<int> outcome(queries.size());
  double by_outcome[3] = {0, 0, 0};
  size_t outcome_count[3] = {0, 0, 0};
  // And by the query's length in bytes: up to 16, 32, 64, 128, longer.
  constexpr size_t length_buckets = 5;
  auto bucket_of = [](size_t len) {
    size_t b = 0;
    while (b + 1 < length_buckets && len > ((size_t)16 << b)) b++;
    return b;
  };
  double by_length[length_buckets] = {0}, pass_length[length_buckets];
  size_t length_count[length_buckets] = {0};
  for (const message *q : queries) length_count[bucket_of(q->msgid.size())]++;
  double fastest = 1e30;
  uint64_t checksum = 0;
  for (int r = 0; r < repeat; r++) {
    double pass_outcome[3] = {0, 0, 0};
    std::fill(pass_length, pass_length + length_buckets, 0.0);
    auto start = std::chrono::steady_clock::now();
    uint64_t sum = 0;
    for (size_t i = 0; i < queries.size(); i++) {
      const message *q = queries[i];
      const char *ctx = q->msgctxt ? q->msgctxt->c_str() : nullptr;
      auto qstart = std::chrono::steady_clock::now();
      message *w = message_fuzzy_index_search(fi, ctx, q->msgid.c_str(), FUZZY_THRESHOLD, false);
      double qt = std::chrono::duration<double>(std::chrono::steady_clock::now() - qstart).count();
      if (r == 0) {
        outcome[i] = w == nullptr                                                            ? 0
                     : fuzzy_search_goal_function(w, ctx, q->msgid.c_str(), 0.0) < 6.0 / 7.0 ? 1
                                                                                             : 2;
        outcome_count[outcome[i]]++;
      }
      pass_outcome[outcome[i]] += qt;
      pass_length[bucket_of(q->msgid.size())] += qt;
      sum = sum * 1000003 + (w ? place[w] : 0);
    }
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (t < fastest) {
      fastest = t;
      std::copy(pass_outcome, pass_outcome + 3, by_outcome);
      std::copy(pass_length, pass_length + length_buckets, by_length);
    }
    checksum = sum;
  }
  printf(
      "%zu messages, %zu queries: index %.3f s, searches %.3f s (fastest of %d), checksum "
      "%016llx\n",
      defs->items.size(), queries.size(), build, fastest, repeat, (unsigned long long)checksum);
  printf(
      "fastest pass: no match %zu queries %.3f s, below 6/7 %zu queries %.3f s, close %zu "
      "queries %.3f s\n",
      outcome_count[0], by_outcome[0], outcome_count[1], by_outcome[1], outcome_count[2],
      by_outcome[2]);
  printf("by length:");
  for (size_t b = 0; b < length_buckets; b++)
    printf(" %s%zu bytes %zu queries %.3f s", b + 1 < length_buckets ? "up to " : "over ",
           (size_t)16 << (b + 1 < length_buckets ? b : b - 1), length_count[b], by_length[b]);
  printf("\n");
  message_fuzzy_index_free(fi);
  return 0;
}
