// Looks up every message of an MO file through the run-time library, twice
// (the first pass includes loading the file), and reports the times.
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
  for (int pass = 1; pass <= 2; pass++) {
    auto start = std::chrono::steady_clock::now();
    size_t translated = 0;
    for (const std::string &k : keys)
      if (libmoro_dtralato(argv[2], k.c_str()) != k.c_str()) translated++;
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("lookup pass %d: %zu keys, %zu translated, %.3f s (%.0f ns per lookup)\n", pass,
           keys.size(), translated, s, keys.empty() ? 0.0 : s * 1e9 / keys.size());
  }
  return 0;
}
