#include "src/pocompile/write-java.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>

#include "lib/javacomp.h"
#include "lib/replace-file.h"
#include "lib/tmpdir.h"
#include "lib/unistr-aux.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/plural-exp.h"
#include "libtralatosrc/po-charset.h"
#include "src/pocompile/plural-exp-print.h"

// The processors this process may run on (its affinity mask), at least one.
static int64_t processors_available() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? int64_t(n) : 1;
}

static bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

int check_resource_name(const char *name) {
  int ndots = 0;
  const char *p = name;
  for (;;) {
    if (!(is_ascii_letter(*p) || *p == '$' || *p == '_')) return -1;
    p++;
    while (is_ascii_letter(*p) || (*p >= '0' && *p <= '9') || *p == '$' || *p == '_') p++;
    if (*p == '\0') return ndots;
    if (*p != '.') return -1;
    ndots++;
    p++;
  }
}

static uint32_t string_hashcode(const std::string &s, uint32_t h) {
  const uint8_t *p = reinterpret_cast<const uint8_t *>(s.data());
  size_t n = s.size();
  while (n > 0) {
    ucs4_t c;
    int len = u8_mbtouc(&c, p, n);
    p += len;
    n -= len;
    if (c < 0x10000)
      h = 31 * h + c;
    else
      h = 961 * h + 31 * ((c - 0x10000) >> 10) + (c & 0x3ff) + 1770496;
  }
  return h;
}

uint32_t msgid_hashcode(const message *mp) {
  uint32_t h = 0;
  if (mp->msgctxt) {
    h = string_hashcode(*mp->msgctxt, h);
    h = 31 * h + 0x04;
  }
  h = string_hashcode(mp->msgid, h);
  return h & 0x7fffffff;
}

// True when every slot r, r + d, r + 2d, ... is taken for some divisor d
// of SIZE and residue r: a probe sequence with a step that shares d with
// the size then never finds a free slot.
static bool has_full_residue_class(const std::vector<uint64_t> &taken, uint32_t size) {
  auto is_taken = [&](uint32_t i) { return (taken[i >> 6] >> (i & 63)) & 1; };
  for (uint32_t d = 1; d <= size / 2; d++) {
    if (size % d != 0) continue;
    for (uint32_t r = 0; r < d; r++) {
      bool full = true;
      for (uint32_t i = r; i < size; i += d)
        if (!is_taken(i)) {
          full = false;
          break;
        }
      if (full) return true;
    }
  }
  return false;
}

// a mod d without a division, exact for every 32-bit a and d > 0.
struct fast_modulus {
  uint64_t m;
  uint32_t d;
  explicit fast_modulus(uint32_t divisor) : m(UINT64_MAX / divisor + 1), d(divisor) {}
  uint32_t operator()(uint32_t a) const {
    return static_cast<uint32_t>((static_cast<unsigned __int128>(m * a) * d) >> 64);
  }
};

// Sizes are ranked by (total, size): the smallest total wins, and among
// equal totals the smallest size, as a search in ascending order finds it.
static uint64_t rank(uint64_t total, uint32_t size) {
  return total >= UINT32_MAX ? UINT64_MAX : (total << 32) | size;
}

// The largest score with which SIZE still ranks below BEST, or -1 when
// none does.
static int64_t score_limit(uint32_t size, uint64_t best) {
  if (best == UINT64_MAX) return (static_cast<int64_t>(UINT32_MAX) - 1 - size) / 3;
  uint64_t best_total = best >> 32;
  uint32_t best_size = static_cast<uint32_t>(best & 0xffffffffu);
  // total = size + 3 x score must stay below best_total, or equal it with
  // a smaller size.
  int64_t room = static_cast<int64_t>(best_total) - size - (size < best_size ? 0 : 1);
  return room < 0 ? -1 : room / 3;
}

// The total of SIZE (size + 3 x probes), or UINT64_MAX when the size is
// unusable or cannot rank below BEST: it is given up as soon as its score
// passes what BEST leaves, which leaves the search's result unchanged.
// TAKEN is scratch space, one bit per slot.
static uint64_t size_rank(const std::vector<uint32_t> &hashes, uint32_t size,
                          const std::atomic<uint64_t> &best, std::vector<uint64_t> &taken) {
  int64_t limit = score_limit(size, best.load(std::memory_order_relaxed));
  if (limit < 0) return UINT64_MAX;
  taken.assign((size + 63) / 64, 0);
  uint64_t *bits = taken.data();
  const fast_modulus mod(size);
  const fast_modulus mod2(size > 2 ? size - 2 : 1);
  const bool even = size % 2 == 0;
  int64_t score = 0;
  const size_t n = hashes.size();
  const uint32_t *h = hashes.data();
  // The best rank only falls while the search runs: it is read again now
  // and then, not at every collision.
  size_t next_refresh = 4096;
  for (size_t i = 0; i < n; i++) {
    uint32_t idx = mod(h[i]);
    uint64_t bit = uint64_t(1) << (idx & 63);
    if (bits[idx >> 6] & bit) {
      if (even) return UINT64_MAX;
      uint32_t incr = 1 + mod2(h[i]);
      uint32_t start = idx;
      score += 2;
      do {
        score++;
        idx += incr;
        if (idx >= size) idx -= size;
        if (idx == start) return UINT64_MAX;
        bit = uint64_t(1) << (idx & 63);
      } while (bits[idx >> 6] & bit);
      if (score > limit) return UINT64_MAX;
      if (i >= next_refresh) {
        next_refresh = i + 4096;
        limit = score_limit(size, best.load(std::memory_order_relaxed));
        if (score > limit) return UINT64_MAX;
      }
    }
    bits[idx >> 6] |= bit;
  }
  uint64_t r = rank(size + 3 * static_cast<uint64_t>(score), size);
  if (r >= best.load(std::memory_order_relaxed)) return UINT64_MAX;
  if (score > 0 && has_full_residue_class(taken, size)) return UINT64_MAX;
  return r;
}

uint32_t compute_hashsize(const message_list *mlp, bool *collisionp) {
  size_t n = mlp->count();
  std::vector<uint32_t> hashes(n);
  for (size_t i = 0; i < n; i++) hashes[i] = msgid_hashcode(mlp->items[i]);

  // Every size from n to 3n is ranked; the sizes are independent, so they
  // are tried in parallel, each against the best rank found so far.  A
  // size can never total less than itself, so sizes at or above the best
  // total are skipped.  The totals are lowest where the table is a little
  // under half full, so the sizes are visited from there outwards: a good
  // best is found at once and the other sizes are given up early.
  std::atomic<uint64_t> best(UINT64_MAX);
  const int64_t first = static_cast<int64_t>(n);
  const int64_t last = std::min<int64_t>(3 * static_cast<int64_t>(n), UINT32_MAX - 1);
  const int64_t count = last - first + 1;
  const int64_t centre = std::min<int64_t>(last, first + (static_cast<int64_t>(n) * 7) / 5);
  // Threads of our own, not a parallel runtime: this is the only parallel
  // loop of the program, and a runtime library costs every run its loading
  // and start-up, which for the many small catalogs of a build is most of
  // the work.  The sizes are handed out in blocks from a shared counter.
  auto try_sizes = [&](std::atomic<int64_t> *next) {
    std::vector<uint64_t> taken;
    constexpr int64_t block = 16;
    for (;;) {
      int64_t from = next->fetch_add(block, std::memory_order_relaxed);
      if (from >= count) return;
      for (int64_t k = from; k < std::min(count, from + block); k++) {
        // k = 0, 1, 2, ... walk centre, centre + 1, centre - 1, centre + 2,
        // ... while both sides remain, then the rest of the longer side.
        const int64_t below = centre - first, above = last - centre;
        const int64_t paired = 2 * std::min(below, above);
        int64_t s;
        if (k <= paired)
          s = (k % 2 == 1) ? centre + (k + 1) / 2 : centre - k / 2;
        else if (above > below)
          s = centre + (k - below);
        else
          s = centre - (k - above);
        const uint32_t size = static_cast<uint32_t>(s);
        if (rank(size, size) >= best.load(std::memory_order_relaxed)) continue;
        uint64_t r = size_rank(hashes, size, best, taken);
        uint64_t cur = best.load(std::memory_order_relaxed);
        while (r < cur && !best.compare_exchange_weak(cur, r, std::memory_order_relaxed)) {}
      }
    }
  };
  std::atomic<int64_t> next(0);
  // One thread per processor the program may run on, but never more than
  // there are blocks; the calling thread is one of them.
  int64_t wanted = std::min<int64_t>(processors_available(), (count + 15) / 16);
  std::vector<std::thread> helpers;
  for (int64_t t = 1; t < wanted; t++) {
    try {
      helpers.emplace_back(try_sizes, &next);
    } catch (const std::system_error &) {
      break;  // fewer threads: the others take their share
    }
  }
  try_sizes(&next);
  for (std::thread &t : helpers) t.join();
  uint64_t b = best.load();
  uint32_t best_size = static_cast<uint32_t>(b & 0xffffffffu);
  uint32_t best_total = static_cast<uint32_t>(b >> 32);
  *collisionp = best_total > best_size;
  return best_size;
}

std::vector<table_item> compute_table_items(const message_list *mlp, uint32_t hashsize) {
  std::vector<char> taken(hashsize, 0);
  std::vector<table_item> items;
  items.reserve(mlp->count());
  for (const message *mp : mlp->items) {
    uint32_t h = msgid_hashcode(mp);
    uint32_t idx = h % hashsize;
    if (taken[idx]) {
      uint32_t incr = 1 + h % (hashsize - 2);
      do {
        idx += incr;
        if (idx >= hashsize) idx -= hashsize;
      } while (taken[idx]);
    }
    taken[idx] = 1;
    items.push_back({idx, mp});
  }
  std::sort(items.begin(), items.end(),
            [](const table_item &a, const table_item &b) { return a.index < b.index; });
  return items;
}

static void write_java_string(FILE *stream, const std::string &s) {
  const uint8_t *p = reinterpret_cast<const uint8_t *>(s.data());
  size_t n = s.size();
  putc('"', stream);
  while (n > 0) {
    ucs4_t c;
    int len = u8_mbtouc(&c, p, n);
    p += len;
    n -= len;
    if (c == '\n')
      fputs("\\n", stream);
    else if (c == '\r')
      fputs("\\r", stream);
    else if (c == '"')
      fputs("\\\"", stream);
    else if (c == '\\')
      fputs("\\\\", stream);
    else if (c >= 0x20 && c < 0x7f)
      putc(static_cast<int>(c), stream);
    else if (c < 0x10000)
      fprintf(stream, "\\u%04x", static_cast<unsigned>(c));
    else
      fprintf(stream, "\\u%04x\\u%04x", static_cast<unsigned>(0xd800 + ((c - 0x10000) >> 10)),
              static_cast<unsigned>(0xdc00 + (c & 0x3ff)));
  }
  putc('"', stream);
}

static void write_java_msgid(FILE *stream, const message *mp) {
  if (mp->msgctxt)
    write_java_string(stream, *mp->msgctxt + '\x04' + mp->msgid);
  else
    write_java_string(stream, mp->msgid);
}

static void write_java_msgstr(FILE *stream, const message *mp) {
  const char *p = mp->msgstr.data();
  const char *end = p + mp->msgstr.size();
  if (mp->msgid_plural) {
    fputs("new java.lang.String[] { ", stream);
    bool first = true;
    for (; p < end; p += strlen(p) + 1) {
      if (!first) fputs(", ", stream);
      first = false;
      write_java_string(stream, std::string(p));
    }
    fputs(" }", stream);
  } else {
    write_java_string(stream, std::string(p));
  }
}

static void write_lookup_code(FILE *stream, uint32_t hashsize, bool collisions) {
  fputs("    int hash_val = msgid.hashCode() & 0x7fffffff;\n", stream);
  fprintf(stream, "    int idx = (hash_val %% %u) << 1;\n", hashsize);
  if (!collisions) {
    fputs("    java.lang.Object found = table[idx];\n", stream);
    fputs("    if (found != null && msgid.equals(found))\n", stream);
    fputs("      return table[idx + 1];\n", stream);
    fputs("    return null;\n", stream);
    return;
  }
  static const char probe[] =
      "      java.lang.Object found = table[idx];\n"
      "      if (found == null)\n"
      "        return null;\n"
      "      if (msgid.equals(found))\n"
      "        return table[idx + 1];\n"
      "    }\n";
  fputs("    {\n", stream);
  fputs(probe, stream);
  fprintf(stream, "    int incr = ((hash_val %% %u) + 1) << 1;\n", hashsize - 2);
  fputs("    for (;;) {\n", stream);
  fputs("      idx += incr;\n", stream);
  fprintf(stream, "      if (idx >= %u)\n", 2 * hashsize);
  fprintf(stream, "        idx -= %u;\n", 2 * hashsize);
  fputs(probe, stream);
}

// Entries per static method: a Java method's code is limited to 64 KiB.
static const size_t java1_part_size = 1500;
static const size_t java2_part_size = 1000;

static void write_java1_init_statements(FILE *stream, const message_list *mlp, size_t first,
                                        size_t end) {
  for (size_t i = first; i < end; i++) {
    const message *mp = mlp->items[i];
    fputs("    t.put(", stream);
    write_java_msgid(stream, mp);
    fputs(",", stream);
    write_java_msgstr(stream, mp);
    fputs(");\n", stream);
  }
}

static void write_java2_init_statements(FILE *stream, const std::vector<table_item> &items,
                                        size_t first, size_t end) {
  for (size_t i = first; i < end; i++) {
    fprintf(stream, "    t[%u] = ", 2 * items[i].index);
    write_java_msgid(stream, items[i].mp);
    fputs(";\n", stream);
    fprintf(stream, "    t[%u] = ", 2 * items[i].index + 1);
    write_java_msgstr(stream, items[i].mp);
    fputs(";\n", stream);
  }
}

void write_java_code(FILE *stream, const char *class_name, message_list *mlp, bool assume_java2) {
  size_t n = mlp->count();
  size_t nplurals = 0;
  for (const message *mp : mlp->items)
    if (mp->msgid_plural) nplurals++;

  fputs("/* Automatically generated by KVO pocompile.  Do not modify!  */\n", stream);
  const char *last_dot = strrchr(class_name, '.');
  if (last_dot != nullptr) {
    fputs("package ", stream);
    fwrite(class_name, 1, last_dot - class_name, stream);
    fprintf(stream, ";\npublic class %s", last_dot + 1);
  } else {
    fprintf(stream, "public class %s", class_name);
  }
  fputs(" extends java.util.ResourceBundle {\n", stream);

  uint32_t hashsize = 0;
  bool collisions = false;
  std::vector<table_item> items;
  if (assume_java2) {
    hashsize = compute_hashsize(mlp, &collisions);
    items = compute_table_items(mlp, hashsize);
    const char *elem = nplurals > 0 ? "java.lang.Object" : "java.lang.String";
    fprintf(stream, "  private static final %s[] table;\n", elem);
    size_t nparts = n > java2_part_size ? (n + java2_part_size - 1) / java2_part_size : 0;
    for (size_t k = 0; k < nparts; k++) {
      fprintf(stream, "  static void clinit_part_%u (%s[] t) {\n", static_cast<unsigned>(k), elem);
      write_java2_init_statements(stream, items, k * java2_part_size,
                                  std::min(n, (k + 1) * java2_part_size));
      fputs("  }\n", stream);
    }
    fputs("  static {\n", stream);
    fprintf(stream, "    %s[] t = new %s[%u];\n", elem, elem, 2 * hashsize);
    if (nparts > 0)
      for (size_t k = 0; k < nparts; k++)
        fprintf(stream, "    clinit_part_%u(t);\n", static_cast<unsigned>(k));
    else
      write_java2_init_statements(stream, items, 0, n);
    fputs("    table = t;\n", stream);
    fputs("  }\n", stream);
  } else {
    fputs("  private static final java.util.Hashtable table;\n", stream);
    size_t nparts = n > java1_part_size ? (n + java1_part_size - 1) / java1_part_size : 0;
    for (size_t k = 0; k < nparts; k++) {
      fprintf(stream, "  static void clinit_part_%u (java.util.Hashtable t) {\n",
              static_cast<unsigned>(k));
      write_java1_init_statements(stream, mlp, k * java1_part_size,
                                  std::min(n, (k + 1) * java1_part_size));
      fputs("  }\n", stream);
    }
    fputs("  static {\n", stream);
    fputs("    java.util.Hashtable t = new java.util.Hashtable();\n", stream);
    if (nparts > 0)
      for (size_t k = 0; k < nparts; k++)
        fprintf(stream, "    clinit_part_%u(t);\n", static_cast<unsigned>(k));
    else
      write_java1_init_statements(stream, mlp, 0, n);
    fputs("    table = t;\n", stream);
    fputs("  }\n", stream);
  }

  if (nplurals > 0) {
    if (assume_java2) {
      fputs("  public static final java.lang.String[] get_msgid_plural_table () {\n", stream);
      fputs("    return new java.lang.String[] { ", stream);
      bool first = true;
      for (const table_item &it : items)
        if (it.mp->msgid_plural) {
          if (!first) fputs(", ", stream);
          first = false;
          write_java_string(stream, *it.mp->msgid_plural);
        }
      fputs(" };\n", stream);
      fputs("  }\n", stream);
    } else {
      fputs("  public static final java.util.Hashtable get_msgid_plural_table () {\n", stream);
      fputs("    java.util.Hashtable p = new java.util.Hashtable();\n", stream);
      for (const message *mp : mlp->items)
        if (mp->msgid_plural) {
          fputs("    p.put(", stream);
          write_java_msgid(stream, mp);
          fputs(",", stream);
          write_java_string(stream, *mp->msgid_plural);
          fputs(");\n", stream);
        }
      fputs("    return p;\n", stream);
      fputs("  }\n", stream);
    }
    fputs("  public java.lang.Object lookup (java.lang.String msgid) {\n", stream);
    if (assume_java2)
      write_lookup_code(stream, hashsize, collisions);
    else
      fputs("    return table.get(msgid);\n", stream);
    fputs("  }\n", stream);
  }

  fputs(
      "  public java.lang.Object handleGetObject (java.lang.String msgid) throws "
      "java.util.MissingResourceException {\n",
      stream);
  if (nplurals == 0) {
    if (assume_java2)
      write_lookup_code(stream, hashsize, collisions);
    else
      fputs("    return table.get(msgid);\n", stream);
  } else {
    fputs(assume_java2 ? "    java.lang.Object value = lookup(msgid);\n"
                       : "    java.lang.Object value = table.get(msgid);\n",
          stream);
    fputs(
        "    return (value instanceof java.lang.String[] ? ((java.lang.String[])value)[0] : "
        "value);\n",
        stream);
  }
  fputs("  }\n", stream);

  fputs("  public java.util.Enumeration getKeys () {\n", stream);
  if (assume_java2) {
    unsigned t2 = 2 * hashsize;
    fputs("    return\n", stream);
    fputs("      new java.util.Enumeration() {\n", stream);
    fputs("        private int idx = 0;\n", stream);
    fprintf(stream, "        { while (idx < %u && table[idx] == null) idx += 2; }\n", t2);
    fputs("        public boolean hasMoreElements () {\n", stream);
    fprintf(stream, "          return (idx < %u);\n", t2);
    fputs("        }\n", stream);
    fputs("        public java.lang.Object nextElement () {\n", stream);
    fputs("          java.lang.Object key = table[idx];\n", stream);
    fprintf(stream, "          do idx += 2; while (idx < %u && table[idx] == null);\n", t2);
    fputs("          return key;\n", stream);
    fputs("        }\n", stream);
    fputs("      };\n", stream);
  } else {
    fputs("    return table.keys();\n", stream);
  }
  fputs("  }\n", stream);

  if (nplurals > 0) {
    const message *header = message_list_search(mlp, nullptr, "");
    const plural_expression *plural;
    unsigned long nforms;
    extract_plural_expression(header != nullptr ? header->msgstr.c_str() : nullptr, &plural,
                              &nforms);
    fputs("  public static long pluralEval (long n) {\n", stream);
    fputs("    return ", stream);
    write_java_expression(stream, plural, false);
    fputs(";\n", stream);
    fputs("  }\n", stream);
  }

  fputs("  public java.util.ResourceBundle getParent () {\n", stream);
  fputs("    return parent;\n", stream);
  fputs("  }\n", stream);
  fputs("}\n", stream);
}

// Creates DIR (mode 0700); a directory that is already there is fine, so
// that several locales of one package can share it.
static bool make_package_directory(const std::string &dir) {
  if (mkdir(dir.c_str(), S_IRUSR | S_IWUSR | S_IXUSR) == 0) return true;
  int saved = errno;
  struct stat st;
  if (saved == EEXIST && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  errno = saved;
  return false;
}

int msgdomain_write_java(message_list *mlp, const char *canonical_encoding,
                         const char *resource_name, const char *locale_name, const char *directory,
                         bool assume_java2, bool output_source, bool verbose) {
  if (mlp->count() == 0) return 0;
  iconv_message_list(mlp, canonical_encoding, po_charset_utf8, nullptr);

  if (resource_name == nullptr) resource_name = "Messages";
  std::string class_name = resource_name;
  if (locale_name != nullptr) {
    class_name += '_';
    class_name += locale_name;
  }
  // The locale extends the last segment of the name, so it may hold only
  // the characters that go on a segment: a '.' in it would move the class
  // into a package.
  bool valid = check_resource_name(resource_name) >= 0;
  for (const char *p = locale_name; valid && p != nullptr && *p != '\0'; p++)
    valid = is_ascii_letter(*p) || (*p >= '0' && *p <= '9') || *p == '$' || *p == '_';
  if (!valid) {
    error(0, 0, _("not a valid Java class name: %s"), class_name.c_str());
    return 1;
  }

  temp_dir *tmp = nullptr;
  if (!output_source) {
    tmp = create_temp_dir("msg", nullptr, false);
    if (tmp == nullptr) return 1;
  }
  // Every exit below removes the temporary directory and what it holds.
  struct tmp_guard {
    temp_dir *&t;
    ~tmp_guard() {
      if (t != nullptr) cleanup_temp_dir(t);
    }
  } guard{tmp};

  std::string dir = output_source ? std::string(directory) : std::string(tmp->dir_name);
  const char *segment = class_name.c_str();
  for (const char *dot; (dot = strchr(segment, '.')) != nullptr; segment = dot + 1) {
    char *sub = xconcatenated_filename(dir.c_str(), std::string(segment, dot).c_str(), nullptr);
    dir = sub;
    free(sub);
    if (tmp != nullptr) register_temp_subdir(tmp, dir.c_str());
    if (!make_package_directory(dir)) {
      error(0, errno, _("failed to create \"%s\""), dir.c_str());
      if (tmp != nullptr) unregister_temp_subdir(tmp, dir.c_str());
      return 1;
    }
  }
  char *file = xconcatenated_filename(dir.c_str(), segment, ".java");
  std::string file_name = file;
  free(file);

  if (!output_source) {
    register_temp_file(tmp, file_name.c_str());
    FILE *fp = fopen_temp(file_name.c_str(), "w");
    if (fp == nullptr) {
      error(0, errno, _("failed to create \"%s\""), file_name.c_str());
      unregister_temp_file(tmp, file_name.c_str());
      return 1;
    }
    write_java_code(fp, class_name.c_str(), mlp, assume_java2);
    if (fwriteerror_temp(fp) != 0) {
      error(0, errno, _("error while writing \"%s\" file"), file_name.c_str());
      return 1;
    }
    const char *sources[1] = {file_name.c_str()};
    if (compile_java_class(sources, 1, nullptr, 0, "1.3", "1.1", directory, true, false, true,
                           verbose)) {
      if (!verbose)
        error(0, 0, "%s",
              _("compilation of Java class failed, please try --verbose or set $JAVAC"));
      else
        error(0, 0, "%s", _("compilation of Java class failed, please try to set $JAVAC"));
      return 1;
    }
    return 0;
  }

  // The source is written beside its final name and renamed when complete,
  // so that a failure never leaves a truncated class behind.
  replace_file rf;
  if (!replace_file_open(&rf, file_name.c_str(), false)) {
    error(0, errno, _("failed to create \"%s\""), file_name.c_str());
    return 1;
  }
  write_java_code(rf.fp, class_name.c_str(), mlp, assume_java2);
  if (ferror(rf.fp) || replace_file_commit(&rf) != 0) {
    error(0, errno, _("error while writing \"%s\" file"), file_name.c_str());
    replace_file_abort(&rf);
    return 1;
  }
  return 0;
}
