// Looks up every message of an MO file through the run-time library, twice
// (the first pass includes loading the file), and reports the times beside
// those of a bare probe of the same table with the same keys.
// Usage: mo-lookup DIR DOMAIN LANGUAGE   (reads DIR/LANGUAGE/LC_MESSAGES/DOMAIN.mo)
#include <algorithm>
#include <chrono>
#include <random>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "libmoro/libmoro.h"
#include "libmoro/mo-file.h"

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s DIR DOMAIN LANGUAGE\n", argv[0]);
    return 2;
  }
  std::string path = std::string(argv[1]) + "/" + argv[3] + "/LC_MESSAGES/" + argv[2] + ".mo";
  auto cat = moro::mo_catalog_open(path.c_str());
  if (!cat) {
    fprintf(stderr, "%s: cannot load %s\n", argv[0], path.c_str());
    return 1;
  }
  // The keys, straight from the original-string table.
  std::vector<std::string> keys;
  for (uint32_t i = 0; i < cat->nstrings; i++) {
    uint32_t off;
    memcpy(&off, cat->data + cat->orig_tab_offset + 8 * uint64_t(i) + 4, 4);
    if (cat->swapped) off = __builtin_bswap32(off);
    keys.emplace_back(reinterpret_cast<const char *>(cat->data + off));
  }
  // In table order a binary search would find its path in the cache; real
  // programs ask in no particular order.
  std::shuffle(keys.begin(), keys.end(), std::mt19937(42));
  if (setlocale(LC_ALL, "C.UTF-8") == nullptr) setlocale(LC_ALL, "");
  setenv("LANGUAGE", argv[3], 1);
  libmoro_bindtextdomain(argv[2], argv[1]);
  // Lookups and bare probes of the same table with the same keys take turns,
  // so that both see the same load of a shared machine; the best pass of
  // each is compared.
  double lookup_best = 0, probe_best = 0;
  for (int pass = 1; pass <= 6; pass++) {
    auto start = std::chrono::steady_clock::now();
    size_t translated = 0;
    for (const std::string &k : keys)
      if (libmoro_dtralato(argv[2], k.c_str()) != k.c_str()) translated++;
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (pass <= 2)
      printf("lookup pass %d: %zu keys, %zu translated, %.3f s (%.0f ns per lookup)\n", pass,
             keys.size(), translated, s, keys.empty() ? 0.0 : s * 1e9 / keys.size());
    if (pass > 1 && (lookup_best == 0 || s < lookup_best)) lookup_best = s;

    start = std::chrono::steady_clock::now();
    size_t found = 0;
    for (const std::string &k : keys) {
      const char *t;
      size_t len, index;
      if (moro::mo_catalog_find(cat.get(), k.c_str(), &t, &len, &index) && len > 0) found++;
    }
    s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (pass == 1)
      printf("bare probe: %zu keys, %zu found, %.3f s (%.0f ns per probe)\n", keys.size(), found, s,
             keys.empty() ? 0.0 : s * 1e9 / keys.size());
    if (probe_best == 0 || s < probe_best) probe_best = s;
  }
  if (probe_best > 0)
    printf("best of passes: lookup %.0f ns, probe %.0f ns, lookup / probe %.2f\n",
           lookup_best * 1e9 / keys.size(), probe_best * 1e9 / keys.size(),
           lookup_best / probe_best);
  return 0;
}
