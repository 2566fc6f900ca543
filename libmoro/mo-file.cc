/*
 * Loads an MO file image, checks it and answers key lookups in it. mo_catalog_open and
 * mo_catalog_from_bytes both set data and size and then run check_catalog, which settles the byte
 * order, the string and hash tables, the system-dependent strings and last the header, in that
 * order because each step reads through what the earlier ones set. mo_catalog_find then reads the
 * tables without further bounds checks on the strings, relying on what was checked at load.
 * Translations it returns point into the catalog, so they live no longer than it does.
 */
#include "libmoro/mo-format.h"
#include "libmoro/mo-file.h"

#include <fcntl.h>
#include <inttypes.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "libmoro/plural-exp.h"

namespace moro {

namespace {

uint32_t bswap32(uint32_t w) {
  return (w >> 24) | ((w >> 8) & 0xff00) | ((w << 8) & 0xff0000) | (w << 24);
}

// Reads the word at OFF; the caller has checked OFF + 4 <= size.
uint32_t word_at(const mo_catalog *cat, uint64_t off) {
  // Offsets come from the file and may be unaligned, so the word is copied out rather than read
  // through a uint32_t pointer.
  uint32_t w;
  memcpy(&w, cat->data + off, 4);
  return cat->swapped ? bswap32(w) : w;
}

// Comparing LEN with the space left, instead of adding it to OFF, keeps a huge value from wrapping
// round. An empty range at the very end passes.
bool in_file(const mo_catalog *cat, uint64_t off, uint64_t len) {
  return off <= cat->size && len <= cat->size - off;
}

// A string table entry {length, offset} whose bytes and terminating NUL lie
// inside the file.
bool valid_string_entry(const mo_catalog *cat, uint64_t entry_off) {
  // Held in 64 bits so that a stored length of 0xffffffff plus one does not wrap to zero. The
  // range test must come before the read of the terminator.
  uint64_t len = word_at(cat, entry_off);
  uint64_t off = word_at(cat, entry_off + 4);
  return in_file(cat, off, len + 1) && cat->data[off + len] == '\0';
}

// Checks nothing itself: the entry must already have passed valid_string_entry.
const char *string_at(const mo_catalog *cat, uint64_t entry_off, size_t *len) {
  uint64_t l = word_at(cat, entry_off);
  uint64_t off = word_at(cat, entry_off + 4);
  if (len != nullptr) *len = l;
  return reinterpret_cast<const char *>(cat->data + off);
}

// Instantiates one system-dependent string from its descriptor.  Returns
// false when the descriptor is corrupt; *known becomes false when it uses a
// segment this platform does not know (the string is then skipped).
bool expand_sysdep(const mo_catalog *cat, uint64_t desc_off,
                   const std::vector<const char *> &segment_values, std::string *out, bool *known,
                   uint64_t *budget) {
  // A descriptor is the offset of the static text followed by pairs {size, segment}. With the
  // static bytes "size %" and " B" plus NUL, the pairs {6, 0} and {3, MO_SEGMENTS_END}, and
  // segment 0 standing for "ld", the result is "size %ld B" with its NUL.
  if (!in_file(cat, desc_off, 4)) return false;
  uint64_t static_off = word_at(cat, desc_off);
  uint64_t consumed = 0;
  uint64_t p = desc_off + 4;
  for (;;) {
    // P grows by 8 each round and must stay inside the file, so a descriptor without an end mark
    // still stops the loop.
    if (!in_file(cat, p, 8)) return false;
    uint64_t seg_size = word_at(cat, p);
    uint32_t ref = word_at(cat, p + 4);
    p += 8;
    if (!in_file(cat, static_off + consumed, seg_size)) return false;
    // The budget is charged before the append, so memory is never taken beyond it.
    if (seg_size > *budget) return false;
    *budget -= seg_size;
    out->append(reinterpret_cast<const char *>(cat->data + static_off + consumed), seg_size);
    consumed += seg_size;
    if (ref == MO_SEGMENTS_END) break;
    if (ref >= segment_values.size()) return false;
    const char *value = segment_values[ref];
    if (value == nullptr) {
      *known = false;
      // The walk goes on after an unknown segment, so that the rest of the descriptor is still
      // checked.
      continue;
    }
    size_t vlen = strlen(value);
    if (vlen > *budget) return false;
    *budget -= vlen;
    out->append(value);
  }
  // Every instantiated string ends with its NUL.
  return !out->empty() && out->back() == '\0';
}

bool load_sysdep(mo_catalog *cat) {
  if (cat->size < MO_HEADER_SIZE_SYSDEP) return false;
  uint32_t n_segments = word_at(cat, MO_N_SYSDEP_SEGMENTS);
  uint64_t segments_offset = word_at(cat, MO_SYSDEP_SEGMENTS_OFFSET);
  uint32_t n_strings = word_at(cat, MO_N_SYSDEP_STRINGS);
  uint64_t orig_tab = word_at(cat, MO_ORIG_SYSDEP_TAB_OFFSET);
  uint64_t trans_tab = word_at(cat, MO_TRANS_SYSDEP_TAB_OFFSET);
  // The counts are widened before multiplying, since 8 times a large 32-bit count would wrap and
  // pass the test. This also bounds the vector allocated below by the file size.
  if (!in_file(cat, segments_offset, 8 * uint64_t(n_segments))) return false;
  if (!in_file(cat, orig_tab, 4 * uint64_t(n_strings))) return false;
  if (!in_file(cat, trans_tab, 4 * uint64_t(n_strings))) return false;

  std::vector<const char *> values(n_segments);
  for (uint32_t i = 0; i < n_segments; i++) {
    uint64_t len = word_at(cat, segments_offset + 8 * uint64_t(i));
    uint64_t off = word_at(cat, segments_offset + 8 * uint64_t(i) + 4);
    // Here the stored length includes the NUL, unlike in the ordinary string tables, so zero is
    // corrupt and must be ruled out before len - 1 is used.
    if (len == 0 || !in_file(cat, off, len) || cat->data[off + len - 1] != '\0') return false;
    values[i] = mo_sysdep_segment_value(reinterpret_cast<const char *>(cat->data + off));
  }
  // Instantiation may not blow a small hostile file up into a huge amount of
  // memory (many descriptors sharing one large static area).
  uint64_t budget = 3 * uint64_t(cat->size) + 4096;
  // All originals and translations draw on the one budget: a 1000-byte file may expand to 7096
  // bytes in total.
  for (uint32_t i = 0; i < n_strings; i++) {
    mo_catalog::sysdep_entry e;
    bool known = true;
    if (!expand_sysdep(cat, word_at(cat, orig_tab + 4 * uint64_t(i)), values, &e.original, &known,
                       &budget))
      return false;
    if (!expand_sysdep(cat, word_at(cat, trans_tab + 4 * uint64_t(i)), values, &e.translation,
                       &known, &budget))
      return false;
    // Skipped only after both halves were expanded, so a corrupt translation rejects the file even
    // when the original is unknown here.
    if (!known) continue;
    // Stops at the first NUL, which leaves the singular as the key. It is copied before the entry
    // is moved away.
    std::string key(e.original.c_str());
    size_t index = cat->sysdep.size();
    cat->sysdep.push_back(std::move(e));
    // For a duplicate key emplace keeps the first entry; the later one stays in the vector but
    // lookups do not reach it.
    cat->sysdep_index.emplace(std::move(key), index);
  }
  return true;
}

// Charset and plural rule of the header entry.
void load_header(mo_catalog *cat) {
  // These defaults stand when there is no header entry or its plural rule is missing or does not
  // parse.
  cat->plural = &germanic_plural;
  cat->nplurals = 2;
  const char *header;
  size_t len, index;
  if (!mo_catalog_find(cat, "", &header, &len, &index)) return;
  // The length covers all plural forms, so the text is cut at the first NUL.
  std::string text(header, strnlen(header, len));
  size_t cs = text.find("charset=");
  if (cs != std::string::npos) {
    cs += 8;
    size_t e = text.find_first_of(" \t\n;", cs);
    std::string charset = text.substr(cs, e == std::string::npos ? std::string::npos : e - cs);
    // CHARSET is the placeholder of an unfilled template; the charset then stays empty, meaning
    // unknown.
    if (charset != "CHARSET") cat->charset = charset;
  }
  // The field counts only at the start of a line, so "X-Plural-Forms:" is passed over and the
  // search resumes one character on.
  size_t pf = 0;
  for (;;) {
    pf = text.find("Plural-Forms:", pf);
    if (pf == std::string::npos) break;
    if (pf == 0 || text[pf - 1] == '\n') break;
    pf++;
  }
  if (pf != std::string::npos) {
    size_t start = pf + 13;
    size_t e = text.find('\n', start);
    std::string value = text.substr(start, e == std::string::npos ? std::string::npos : e - start);
    plural_expression *expr = nullptr;
    unsigned long nplurals = 0;
    if (parse_plural_forms(value.c_str(), &expr, &nplurals) && expr != nullptr && nplurals > 0) {
      // plural_owned frees the expression with the catalog; plural only borrows it, as it does the
      // shared default.
      cat->plural_owned = {expr, free_plural_expression};
      cat->plural = expr;
      cat->nplurals = nplurals;
    }
  }
}

bool check_catalog(mo_catalog *cat) {
  if (cat->size < MO_HEADER_SIZE) return false;
  uint32_t magic;
  // Read raw, because word_at depends on the swapped flag that this word decides.
  memcpy(&magic, cat->data, 4);
  if (magic == MO_MAGIC)
    cat->swapped = false;
  else if (bswap32(magic) == MO_MAGIC)
    cat->swapped = true;
  else
    return false;
  uint32_t revision = word_at(cat, MO_REVISION);
  // The high half is the major revision: 0 and 1 are accepted, while 0x00020000 is rejected.
  if ((revision >> 16) > 1) return false;
  cat->nstrings = word_at(cat, MO_NSTRINGS);
  cat->orig_tab_offset = word_at(cat, MO_ORIG_TAB_OFFSET);
  cat->trans_tab_offset = word_at(cat, MO_TRANS_TAB_OFFSET);
  cat->hash_tab_size = word_at(cat, MO_HASH_TAB_SIZE);
  cat->hash_tab_offset = word_at(cat, MO_HASH_TAB_OFFSET);
  uint64_t n = cat->nstrings;
  if (!in_file(cat, cat->orig_tab_offset, 8 * n) || !in_file(cat, cat->trans_tab_offset, 8 * n))
    return false;
  // Every entry is checked once here, which lets lookups use strcmp on the strings directly.
  for (uint64_t i = 0; i < n; i++)
    if (!valid_string_entry(cat, cat->orig_tab_offset + 8 * i) ||
        !valid_string_entry(cat, cat->trans_tab_offset + 8 * i))
      return false;
  if (cat->hash_tab_size != 0 &&
      !in_file(cat, cat->hash_tab_offset, 4 * uint64_t(cat->hash_tab_size)))
    return false;
  // The probe step needs at least three slots; a smaller table is not one
  // this format's writer makes, so the sorted tables are searched instead.
  if (cat->hash_tab_size < 3) cat->hash_tab_size = 0;
  // A nonzero minor revision, as in 0x00000001, announces system-dependent strings. They are
  // loaded before the header because the header lookup searches them too.
  if ((revision & 0xffff) != 0 && !load_sysdep(cat)) return false;
  load_header(cat);
  return true;
}

}  // namespace

mo_catalog::~mo_catalog() {
  if (map_base != nullptr) munmap(map_base, map_size);
}

std::unique_ptr<mo_catalog> mo_catalog_open(const char *path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  // Directories, pipes and files too short for a header are refused before mapping; the upper
  // limit keeps the size representable in size_t.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < MO_HEADER_SIZE ||
      uint64_t(st.st_size) > SIZE_MAX / 2) {
    close(fd);
    return nullptr;
  }
  auto cat = std::make_unique<mo_catalog>();
  size_t size = size_t(st.st_size);
  void *map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (map != MAP_FAILED) {
    // Recorded before the checks, so that the destructor unmaps the file if they fail.
    cat->map_base = map;
    cat->map_size = size;
    cat->data = static_cast<const unsigned char *>(map);
    cat->size = size;
  } else {
    // Some file systems cannot map; read the file instead.
    cat->owned.resize(size);
    size_t got = 0;
    while (got < size) {
      ssize_t r = read(fd, &cat->owned[got], size - got);
      if (r < 0 && errno == EINTR) continue;
      // An error or an early end of file leaves GOT short, and the partial image is dropped below.
      if (r <= 0) break;
      got += size_t(r);
    }
    if (got != size) {
      close(fd);
      return nullptr;
    }
    cat->data = reinterpret_cast<const unsigned char *>(cat->owned.data());
    cat->size = size;
  }
  // A mapping outlives its descriptor, so closing is right in both cases.
  close(fd);
  if (!check_catalog(cat.get())) return nullptr;
  return cat;
}

std::unique_ptr<mo_catalog> mo_catalog_from_bytes(const void *bytes, size_t size) {
  auto cat = std::make_unique<mo_catalog>();
  // The bytes are copied, so the caller may release them after the call.
  cat->owned.assign(static_cast<const char *>(bytes), size);
  cat->data = reinterpret_cast<const unsigned char *>(cat->owned.data());
  cat->size = size;
  if (!check_catalog(cat.get())) return nullptr;
  return cat;
}

bool mo_catalog_find(const mo_catalog *cat, const char *key, const char **translation,
                     size_t *length, size_t *index) {
  uint64_t found = UINT64_MAX;
  uint32_t n = cat->nstrings;
  if (cat->hash_tab_size >= 3) {
    uint32_t s = cat->hash_tab_size;
    uint32_t h = mo_hash_string(key);
    uint32_t idx = h % s;
    // The step lies between 1 and s - 2. With s = 7 and h = 13 the probe starts at slot 6 with
    // step 4.
    uint32_t incr = 1 + h % (s - 2);
    // A table without empty slots (or with a cycle) cannot loop: at most S
    // probes.
    for (uint32_t tries = 0; tries < s; tries++) {
      uint32_t slot = word_at(cat, cat->hash_tab_offset + 4 * uint64_t(idx));
      // An empty slot ends the search of the ordinary strings; the sorted tables are not tried as
      // well.
      if (slot == 0) break;
      uint32_t i = slot - 1;
      // Slot contents are not checked at load, so the index is tested here. strcmp stops at the
      // first NUL, so a plural entry is found by its singular.
      if (i < n &&
          strcmp(string_at(cat, cat->orig_tab_offset + 8 * uint64_t(i), nullptr), key) == 0) {
        found = i;
        break;
      }
      // Adds the step modulo s without overflowing 32 bits: from slot 6 with s = 7 and step 4, 6 -
      // 3 gives slot 3.
      idx = idx >= s - incr ? idx - (s - incr) : idx + incr;
    }
  } else {
    // Binary search needs the originals sorted; in an unsorted file it may miss a key but stays
    // within the table.
    uint32_t lo = 0, hi = n;
    while (lo < hi) {
      uint32_t mid = lo + (hi - lo) / 2;
      int c = strcmp(key, string_at(cat, cat->orig_tab_offset + 8 * uint64_t(mid), nullptr));
      if (c == 0) {
        found = mid;
        break;
      }
      if (c < 0)
        hi = mid;
      else
        lo = mid + 1;
    }
  }
  if (found != UINT64_MAX) {
    *translation = string_at(cat, cat->trans_tab_offset + 8 * found, length);
    *index = size_t(found);
    return true;
  }
  if (!cat->sysdep_index.empty()) {
    auto it = cat->sysdep_index.find(key);
    if (it != cat->sysdep_index.end()) {
      // expand_sysdep made sure the string ends with a NUL, so the length minus one cannot wrap.
      // Indexes continue after the ordinary strings: with 10 of those, system-dependent entry 2
      // becomes 12.
      const std::string &t = cat->sysdep[it->second].translation;
      *translation = t.c_str();
      *length = t.size() - 1;
      *index = size_t(n) + it->second;
      return true;
    }
  }
  // On a miss the output arguments are left untouched.
  return false;
}

uint32_t mo_hash_string(const char *s) {
  uint32_t h = 0;
  // Bytes are taken as unsigned, so those above 127 add their full value instead of a negative
  // one.
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p != '\0'; p++) {
    h = (h << 4) + *p;
    // The top nibble is folded into bits 4 to 7 and then cleared: for g = 0x60000000, 0x60 is
    // mixed in. H thus stays below 2^28 and the next shift loses no bits.
    uint32_t g = h & 0xF0000000u;
    if (g != 0) {
      h ^= g >> 24;
      h ^= g;
    }
  }
  return h;
}

namespace {
struct segment_value {
  const char *name;
  const char *value;
};
// Each entry pairs the macro's name as a string with the expansion that inttypes.h gives it on
// this platform.
#define MORO_PRI_SIZES(c)                                                              \
  {"PRI" #c "8", PRI##c##8}, {"PRI" #c "16", PRI##c##16}, {"PRI" #c "32", PRI##c##32}, \
      {"PRI" #c "64", PRI##c##64}, {"PRI" #c "LEAST8", PRI##c##LEAST8},                \
      {"PRI" #c "LEAST16", PRI##c##LEAST16}, {"PRI" #c "LEAST32", PRI##c##LEAST32},    \
      {"PRI" #c "LEAST64", PRI##c##LEAST64}, {"PRI" #c "FAST8", PRI##c##FAST8},        \
      {"PRI" #c "FAST16", PRI##c##FAST16}, {"PRI" #c "FAST32", PRI##c##FAST32},        \
      {"PRI" #c "FAST64", PRI##c##FAST64}, {"PRI" #c "MAX", PRI##c##MAX}, {            \
    "PRI" #c "PTR", PRI##c##PTR                                                        \
  }
const segment_value segment_values[] = {
    MORO_PRI_SIZES(d),
    MORO_PRI_SIZES(i),
    MORO_PRI_SIZES(o),
    MORO_PRI_SIZES(u),
    MORO_PRI_SIZES(x),
    MORO_PRI_SIZES(X),
    // The flag for the locale's alternative digits.
    {"I", "I"},
};
#undef MORO_PRI_SIZES
}  // namespace

const char *mo_sysdep_segment_value(const char *name) {
  // A linear scan is enough, since names are resolved once per segment while loading. The result
  // is a string constant that needs no freeing.
  for (const segment_value &v : segment_values)
    if (strcmp(v.name, name) == 0) return v.value;
  return nullptr;
}

}  // namespace moro
