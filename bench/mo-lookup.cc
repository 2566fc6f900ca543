// Looks up every message of an MO file through the run-time library and
// reports the time per lookup beside that of a bare probe of the same table
// with the same keys: first in a process of one thread, then with a second
// thread alive (a lookup then cannot read the program's locale in place).
// Usage: mo-lookup DIR DOMAIN LANGUAGE [PASSES]
//   (reads DIR/LANGUAGE/LC_MESSAGES/DOMAIN.mo; PASSES defaults to 9)
#include <algorithm>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "libmoro/libmoro.h"
#include "libmoro/mo-file.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct figures {
  std::vector<double> lookup, probe, ratio;  // per pass: ns per key, and their ratio
};

// Lookups and bare probes take turns in blocks of a few hundred keys, so
// that both see the same load of a shared machine; a probe block takes other
// keys than the lookup block before it, so that neither finds the other's
// lines in the cache.  Each pass gives one ratio, and the medians are
// reported (a single best pass swings with the load).
figures measure(const std::vector<std::string> &keys, const moro::mo_catalog *cat,
                const char *domain, int passes) {
  const size_t block = 256;
  size_t nblocks = (keys.size() + block - 1) / block;
  figures f;
  for (int pass = 0; pass < passes; pass++) {
    double lookup_s = 0, probe_s = 0;
    size_t translated = 0, found = 0;
    for (size_t b = 0; b < nblocks; b++) {
      size_t lb = b * block, le = std::min(keys.size(), lb + block);
      size_t pb = ((b + nblocks / 2) % nblocks) * block, pe = std::min(keys.size(), pb + block);
      auto start = std::chrono::steady_clock::now();
      for (size_t i = lb; i < le; i++)
        if (libmoro_dtralato(domain, keys[i].c_str()) != keys[i].c_str()) translated++;
      auto middle = std::chrono::steady_clock::now();
      for (size_t i = pb; i < pe; i++) {
        const char *t;
        size_t len, index;
        if (moro::mo_catalog_find(cat, keys[i].c_str(), &t, &len, &index) && len > 0) found++;
      }
      auto end = std::chrono::steady_clock::now();
      lookup_s += std::chrono::duration<double>(middle - start).count();
      probe_s += std::chrono::duration<double>(end - middle).count();
    }
    if (found != translated) {
      fprintf(stderr, "mo-lookup: %zu lookups translated, %zu probes found\n", translated, found);
      exit(1);
    }
    f.lookup.push_back(lookup_s * 1e9 / keys.size());
    f.probe.push_back(probe_s * 1e9 / keys.size());
    f.ratio.push_back(lookup_s / probe_s);
  }
  return f;
}

void report(const char *label, const figures &f) {
  printf(
      "%s: lookup %.0f ns, probe %.0f ns (medians of %zu passes), lookup / probe %.2f "
      "(median; %.2f-%.2f)\n",
      label, median(f.lookup), median(f.probe), f.lookup.size(), median(f.ratio),
      *std::min_element(f.ratio.begin(), f.ratio.end()),
      *std::max_element(f.ratio.begin(), f.ratio.end()));
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 4 && argc != 5) {
    fprintf(stderr, "usage: %s DIR DOMAIN LANGUAGE [PASSES]\n", argv[0]);
    return 2;
  }
  int passes = argc == 5 ? atoi(argv[4]) : 9;
  if (passes < 1) passes = 1;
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
  if (keys.empty()) {
    fprintf(stderr, "%s: %s holds no messages\n", argv[0], path.c_str());
    return 1;
  }
  // In table order a binary search would find its path in the cache; real
  // programs ask in no particular order.
  std::shuffle(keys.begin(), keys.end(), std::mt19937(42));
  if (setlocale(LC_ALL, "C.UTF-8") == nullptr) setlocale(LC_ALL, "");
  setenv("LANGUAGE", argv[3], 1);
  libmoro_bindtextdomain(argv[2], argv[1]);

  auto start = std::chrono::steady_clock::now();
  size_t translated = 0;
  for (const std::string &k : keys)
    if (libmoro_dtralato(argv[2], k.c_str()) != k.c_str()) translated++;
  double s = seconds_since(start);
  printf("first pass (with loading): %zu keys, %zu translated, %.3f s (%.0f ns per lookup)\n",
         keys.size(), translated, s, s * 1e9 / keys.size());

  report("one thread", measure(keys, cat.get(), argv[2], passes));

  // A second thread that stays parked until the end.
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  std::thread parked([&] {
    std::unique_lock<std::mutex> lock(mu);
    cv.wait(lock, [&] { return done; });
  });
  report("two threads", measure(keys, cat.get(), argv[2], passes));
  {
    std::lock_guard<std::mutex> lock(mu);
    done = true;
  }
  cv.notify_one();
  parked.join();

  // Several threads looking up at once: in the program's locale each lookup
  // copies it under the C library's lock, which the threads then contend
  // for; with a locale of their own (uselocale) they do not.
  const int nthreads = 4;
  for (bool own : {false, true}) {
    std::vector<std::thread> threads;
    std::vector<double> per_lookup(nthreads);
    for (int t = 0; t < nthreads; t++)
      threads.emplace_back([&, t] {
        locale_t loc = (locale_t)0;
        if (own) {
          loc = newlocale(LC_ALL_MASK, "C.UTF-8", (locale_t)0);
          if (loc != (locale_t)0) uselocale(loc);
        }
        auto start = std::chrono::steady_clock::now();
        size_t n = 0;
        for (size_t i = 0; i < keys.size(); i++) {
          const std::string &k = keys[(i + t * keys.size() / nthreads) % keys.size()];
          if (libmoro_dtralato(argv[2], k.c_str()) != k.c_str()) n++;
        }
        per_lookup[t] = seconds_since(start) * 1e9 / keys.size();
        if (n != translated) per_lookup[t] = -1;
        if (loc != (locale_t)0) {
          uselocale(LC_GLOBAL_LOCALE);
          freelocale(loc);
        }
      });
    for (auto &t : threads) t.join();
    if (*std::min_element(per_lookup.begin(), per_lookup.end()) < 0) {
      fprintf(stderr, "%s: threads disagree on the translations\n", argv[0]);
      return 1;
    }
    printf("%d threads at once, %s: %.0f ns per lookup (median of the threads)\n", nthreads,
           own ? "each with a locale of its own" : "in the program's locale", median(per_lookup));
  }
  return 0;
}
