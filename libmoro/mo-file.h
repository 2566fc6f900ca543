// A loaded MO file as the run-time lookup sees it.  Nothing read from the
// file is trusted: loading checks every offset and length against the file
// size, and a file that fails any check is treated as absent.
#ifndef LIBMORO_MO_FILE_H
#define LIBMORO_MO_FILE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct plural_expression;

namespace moro {

struct mo_catalog {
  // The file image: a read-only mapping (map_base/map_size) or an owned copy.
  const unsigned char *data = nullptr;
  size_t size = 0;
  void *map_base = nullptr;
  size_t map_size = 0;
  std::string owned;

  bool swapped = false;  // words are in the other byte order
  uint32_t nstrings = 0;
  uint32_t orig_tab_offset = 0;
  uint32_t trans_tab_offset = 0;
  uint32_t hash_tab_size = 0;  // 0 when the hash table is absent or unusable
  uint32_t hash_tab_offset = 0;

  // System-dependent strings, instantiated for this platform at load time:
  // original (key, NUL, plural, NUL) and translation (forms with NULs).
  struct sysdep_entry {
    std::string original;
    std::string translation;
  };
  std::vector<sysdep_entry> sysdep;
  std::unordered_map<std::string, size_t> sysdep_index;  // key -> index

  // From the header entry.
  std::string charset;  // empty when unknown
  const plural_expression *plural = nullptr;
  unsigned long nplurals = 2;
  std::unique_ptr<plural_expression, void (*)(plural_expression *)> plural_owned{nullptr, nullptr};

  mo_catalog() = default;
  mo_catalog(const mo_catalog &) = delete;
  mo_catalog &operator=(const mo_catalog &) = delete;
  ~mo_catalog();
};

// Maps and checks the file; null when it is missing, unreadable or corrupt.
std::unique_ptr<mo_catalog> mo_catalog_open(const char *path);
// Checks a copy of the bytes (used by tests and the fuzzer).
std::unique_ptr<mo_catalog> mo_catalog_from_bytes(const void *bytes, size_t size);

// Looks KEY up.  On success stores the translation (all plural forms, each
// NUL-terminated) and its length without the final NUL, and an index that is
// unique within the catalog (for caches).
bool mo_catalog_find(const mo_catalog *cat, const char *key, const char **translation,
                     size_t *length, size_t *index);

// The string hash of the MO hash table.
uint32_t mo_hash_string(const char *s);

// One byte of that hash: the top nibble folded back in.
inline uint32_t mo_hash_step(uint32_t h, unsigned char c) {
  h = (h << 4) + c;
  return (h & 0x0fffffffu) ^ ((h >> 24) & 0xf0u);
}

// mo_hash_string of N strings without NULs: KEY(i) gives the i-th as a
// string_view, and the hash goes to *OUT(i).  Each byte's step waits for
// the one before, so four strings are hashed side by side, to the end of
// the shortest, as long as four are left.
template <typename Key, typename Out>
void mo_hash_strings(size_t n, Key key, Out out) {
  size_t next = 0;
  struct lane {
    const unsigned char *p = nullptr;
    size_t left = 0;
    uint32_t h = 0;
    size_t index = 0;
  } lanes[4];
  int active = 0;
  auto load = [&](lane &l) {
    if (next >= n) return false;
    auto k = key(next);
    l = lane{reinterpret_cast<const unsigned char *>(k.data()), k.size(), 0, next};
    next++;
    return true;
  };
  for (; active < 4 && load(lanes[active]); active++) {}
  while (active == 4) {
    size_t m = lanes[0].left;
    for (int i = 1; i < 4; i++)
      if (lanes[i].left < m) m = lanes[i].left;
    uint32_t h0 = lanes[0].h, h1 = lanes[1].h, h2 = lanes[2].h, h3 = lanes[3].h;
    const unsigned char *p0 = lanes[0].p, *p1 = lanes[1].p, *p2 = lanes[2].p, *p3 = lanes[3].p;
    for (size_t j = 0; j < m; j++) {
      h0 = mo_hash_step(h0, p0[j]);
      h1 = mo_hash_step(h1, p1[j]);
      h2 = mo_hash_step(h2, p2[j]);
      h3 = mo_hash_step(h3, p3[j]);
    }
    lanes[0].h = h0, lanes[1].h = h1, lanes[2].h = h2, lanes[3].h = h3;
    for (int i = 0; i < 4; i++) {
      lanes[i].p += m;
      lanes[i].left -= m;
    }
    for (int i = 0; i < 4; i++) {
      if (lanes[i].left != 0) continue;
      *out(lanes[i].index) = lanes[i].h;
      if (!load(lanes[i])) {
        lanes[i] = lanes[active - 1];
        active--;
        i--;
        if (active < 4) break;
      }
    }
  }
  // Fewer than four left: one by one.
  for (int i = 0; i < active; i++) {
    uint32_t h = lanes[i].h;
    for (size_t j = 0; j < lanes[i].left; j++) h = mo_hash_step(h, lanes[i].p[j]);
    *out(lanes[i].index) = h;
  }
}

// The expansion of a system-dependent segment name on this platform
// ("PRId64" -> "ld", "I" -> "I"), or null when it is unknown.
const char *mo_sysdep_segment_value(const char *name);

}  // namespace moro

#endif
