#include "src/pocompile/lean-catalog.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <sys/mman.h>

#include "libmoro/mo-format.h"

namespace {

// Strings are laid end to end in chunks of this size at least: few
// allocations, and pages that are touched only as they fill.
constexpr size_t chunk_size = size_t(1) << 20;

bool same_key(std::string_view a, size_t a_offset, std::string_view b, size_t b_offset) {
  // The msgid's offset tells a context apart from none, and one context
  // length from another: "a" EOT "b" without a context is another message
  // than msgid "b" in context "a".
  return a_offset == b_offset && a.size() == b.size() && memcmp(a.data(), b.data(), a.size()) == 0;
}

// The lookup's own hash, eight bytes a step: the MO file's hash takes a
// byte a step and is computed once, for the kept messages, by the writer.
uint32_t key_hash(const char *p, size_t n) {
  const uint64_t k = 0x9e3779b97f4a7c15ull;
  uint64_t h = n * k;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    memcpy(&w, p, 8);
    h = (h ^ w) * k;
    h ^= h >> 29;
  }
  if (n > 0) {
    uint64_t w = 0;
    memcpy(&w, p, n);
    h = (h ^ w) * k;
    h ^= h >> 29;
  }
  // The high half of a product is the well mixed one.
  return uint32_t((h * k) >> 32);
}

size_t home_of(uint32_t hash, size_t mask) { return hash & mask; }

// Doubles an open-addressing table of slots (or makes its first one of
// FIRST_SIZE), placing the filled slots again.
template <typename Slots>
void grow_slots(Slots &slots, size_t first_size) {
  size_t size = slots.empty() ? first_size : slots.size() * 2;
  Slots old = std::move(slots);
  slots.assign(size, {0, 0});
  size_t mask = size - 1;
  for (const auto &o : old) {
    if (o.index == 0) continue;
    size_t i = home_of(o.hash, mask);
    while (slots[i].index != 0) i = (i + 1) & mask;
    slots[i] = o;
  }
}

// Maps the pages of V's room beyond its size up to BYTES ahead.  The
// message vectors are reserved for what the input may hold, so mapping
// them whole would cost memory for messages that never come; a page
// ahead at a time costs a fault for each.
template <typename V>
void populate_ahead(const V &v, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  size_t page = 4096;
  uintptr_t from = reinterpret_cast<uintptr_t>(v.data() + v.size()) & ~uintptr_t(page - 1);
  uintptr_t limit = reinterpret_cast<uintptr_t>(v.data() + v.capacity()) & ~uintptr_t(page - 1);
  uintptr_t to = std::min(limit, reinterpret_cast<uintptr_t>(v.data() + v.size()) + bytes);
  // A kernel without it says so, and the pages fault one by one as before.
  if (to > from) madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)v;
  (void)bytes;
#endif
}

}  // namespace

lean_catalog::lean_catalog() = default;
lean_catalog::~lean_catalog() {
  delete header;
  for (const chunk &c : chunks) munmap(c.p, c.size);
}

char *lean_catalog::alloc(size_t n) {
  if (size_t(end - top) < n) {
    size_t size = n > chunk_size ? n : chunk_size;
    // The pages of a chunk are all filled but the last one's: mapped
    // in one go, instead of a fault for each page as it fills.
    void *m = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    chunks.push_back(chunk{static_cast<char *>(m), size});
    top = chunks.back().p;
    end = top + size;
  }
  char *p = top;
  top += n;
  return p;
}

lean_key lean_catalog::stage_key(const std::string *msgctxt, const std::string &msgid) {
  size_t offset = msgctxt ? msgctxt->size() + 1 : 0;
  size_t len = offset + msgid.size();
  char *p = alloc(len + 1);
  if (msgctxt) {
    memcpy(p, msgctxt->data(), msgctxt->size());
    p[msgctxt->size()] = MO_CONTEXT_SEPARATOR;
  }
  memcpy(p + offset, msgid.data(), msgid.size());
  p[len] = '\0';
  // The parser's buffer of the msgid is not written to between the
  // prefetch and the staging of its entry; a key with a context was not
  // prefetched.
  bool known = !msgctxt && prefetched == &msgid && prefetched_size == msgid.size();
  prefetched = nullptr;
  return lean_key{p, std::string_view(p, len), offset, known ? prefetched_hash : key_hash(p, len)};
}

void lean_catalog::unstage(const lean_key &k) { top = k.start; }

void lean_catalog::prefetch_kept(const std::string &msgid) {
  prefetched = &msgid;
  prefetched_size = msgid.size();
  prefetched_hash = key_hash(msgid.data(), msgid.size());
  if (kept_slots.empty()) return;
  size_t mask = kept_slots.size() - 1;
  __builtin_prefetch(&kept_slots[home_of(prefetched_hash, mask)]);
}

long lean_catalog::find_kept(const lean_key &k) const {
  if (kept_slots.empty()) return -1;
  size_t mask = kept_slots.size() - 1;
  for (size_t i = home_of(k.hash, mask);; i = (i + 1) & mask) {
    const slot &s = kept_slots[i];
    if (s.index == 0) return -1;
    if (s.hash == k.hash) {
      const mo_message &m = messages[s.index - 1];
      if (same_key(m.key, m.msgid_offset, k.key, k.msgid_offset)) return long(s.index - 1);
    }
  }
}

void lean_catalog::keep(const lean_key &k, const std::string *msgid_plural,
                        const std::string &msgstr, const std::string &file_name, size_t line,
                        const format_flag is_format[NFORMATS], const argument_range &range) {
  mo_message m;
  m.key = k.key;
  m.msgid_offset = k.msgid_offset;
  m.has_plural = msgid_plural != nullptr;
  if (m.has_plural) {
    char *p = alloc(msgid_plural->size() + 1);
    memcpy(p, msgid_plural->c_str(), msgid_plural->size() + 1);
    m.msgid_plural = std::string_view(p, msgid_plural->size());
  }
  char *s = alloc(msgstr.size());
  memcpy(s, msgstr.data(), msgstr.size());
  m.msgstr = std::string_view(s, msgstr.size());
  m.c_family = possible_format_p(is_format[format_c]) || possible_format_p(is_format[format_objc]);
  if (messages.size() == messages.capacity()) {
    // Room for as many more as the input may hold at once: pages of it
    // that are never used are never touched.
    size_t want = std::max(messages.size() * 2, messages.size() + expected_more);
    messages.reserve(want);
    infos.reserve(want);
    populated_until = 0;
  }
  if (messages.size() >= populated_until) {
    constexpr size_t ahead = 4096;  // messages
    populate_ahead(messages, ahead * sizeof(mo_message));
    populate_ahead(infos, ahead * sizeof(info));
    populated_until = messages.size() + ahead;
  }
  messages.push_back(m);
  infos.push_back(info{intern_file_name(file_name), intern_format_set(is_format, range), line});

  // Up to three quarters full: every lookup is a cache miss into the
  // table, and a smaller table misses less.
  if ((messages.size() + 1) * 4 > kept_slots.size() * 3) grow_slots(kept_slots, 1024);
  size_t mask = kept_slots.size() - 1;
  size_t i = home_of(k.hash, mask);
  while (kept_slots[i].index != 0) i = (i + 1) & mask;
  kept_slots[i] = slot{k.hash, uint32_t(messages.size())};
}

size_t lean_catalog::find_or_add_obsolete(const lean_key &k, size_t line) {
  if ((obsolete_keys.size() + 1) * 2 > obsolete_slots.size()) grow_slots(obsolete_slots, 64);
  size_t mask = obsolete_slots.size() - 1;
  size_t i = home_of(k.hash, mask);
  for (;; i = (i + 1) & mask) {
    const slot &s = obsolete_slots[i];
    if (s.index == 0) break;
    if (s.hash == k.hash) {
      const obsolete_key &o = obsolete_keys[s.index - 1];
      if (same_key(o.key, o.msgid_offset, k.key, k.msgid_offset)) return o.line;
    }
  }
  obsolete_keys.push_back(obsolete_key{k.key, k.msgid_offset, line});
  obsolete_slots[i] = slot{k.hash, uint32_t(obsolete_keys.size())};
  return 0;
}

void lean_catalog::forget_obsolete() {
  obsolete_keys.clear();
  obsolete_slots.clear();
}

uint32_t lean_catalog::intern_format_set(const format_flag is_format[NFORMATS],
                                         const argument_range &range) {
  if (last_format_set != UINT32_MAX) {
    const format_set &f = format_sets[last_format_set];
    if (memcmp(f.is_format, is_format, sizeof f.is_format) == 0 && f.range.min == range.min &&
        f.range.max == range.max)
      return last_format_set;
  }
  // The name of the set in a reused buffer: a few sets alternate, and
  // looking one up must not allocate.
  std::string &name = format_set_name;
  name.assign(reinterpret_cast<const char *>(is_format), NFORMATS);
  name.append(reinterpret_cast<const char *>(&range.min), sizeof range.min);
  name.append(reinterpret_cast<const char *>(&range.max), sizeof range.max);
  auto it = format_set_index.find(name);
  if (it == format_set_index.end()) {
    format_set f;
    memcpy(f.is_format, is_format, sizeof f.is_format);
    f.range = range;
    format_sets.push_back(f);
    it = format_set_index.emplace(name, uint32_t(format_sets.size() - 1)).first;
  }
  last_format_set = it->second;
  return it->second;
}

uint32_t lean_catalog::intern_file_name(const std::string &name) {
  if (file_names.empty() || file_names.back() != name) {
    for (size_t i = 0; i < file_names.size(); i++)
      if (file_names[i] == name) return uint32_t(i);
    file_names.push_back(name);
  }
  return uint32_t(file_names.size() - 1);
}

int lean_catalog::check(int check_newlines, int check_format_strings, int check_header,
                        int check_compatibility, int check_accelerators,
                        char accelerator_char) const {
  // The header entry is checked apart, as a record.
  struct source : message_check_source {
    const lean_catalog *c;
    size_t header_index;  // SIZE_MAX without a header entry
    size_t count() const override {
      return c->messages.size() - (header_index != SIZE_MAX ? 1 : 0);
    }
    message_check_view at(size_t j) const override {
      size_t i = j < header_index ? j : j + 1;
      const mo_message &m = c->messages[i];
      const info &in = c->infos[i];
      const format_set &f = c->format_sets[in.format_set];
      message_check_view v;
      v.msgid = m.key.substr(m.msgid_offset);
      v.has_msgctxt = m.msgid_offset > 0;
      v.msgid_plural = m.has_plural ? m.msgid_plural.data() : nullptr;
      v.msgstr = m.msgstr;
      v.is_format = f.is_format;
      v.range = f.range;
      v.file_name = c->file_name_of(i);
      v.line_number = in.line;
      return v;
    }
  } src;
  src.c = this;
  // A second header entry is a duplicate, which ends the run before the
  // checks: there is at most one.
  src.header_index = SIZE_MAX;
  for (size_t i = 0; i < messages.size(); i++)
    if (messages[i].key.empty()) {
      src.header_index = i;
      break;
    }
  return check_message_views(header, src, check_newlines, check_format_strings, check_header,
                             check_compatibility, check_accelerators, accelerator_char);
}
