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

// The expansion of a system-dependent segment name on this platform
// ("PRId64" -> "ld", "I" -> "I"), or null when it is unknown.
const char *mo_sysdep_segment_value(const char *name);

}  // namespace moro

#endif
