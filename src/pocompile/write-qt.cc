/*
 * Turns a message list into a Qt .qm message file. msgdomain_write_qt first refuses lists the
 * format cannot hold and converts the rest to UTF-8; write_qm relies on both steps, since its
 * Latin-1 conversion asserts on anything else. write_qm then builds each section whole in memory,
 * because a section's length precedes its data: the messages one after another, a table of hashes
 * pointing into them, and where possible a table of contexts. One hash function, string_hashcode,
 * serves both tables.
 */
#include "src/pocompile/write-qt.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <vector>

#include "lib/error-progname.h"
#include "lib/hash.h"
#include "lib/replace-file.h"
#include "lib/unistr-aux.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/po-charset.h"
#include "src/pocompile/hash-string.h"

namespace {

const unsigned char qm_magic[16] = {0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                                    0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};

// Each field of a message record starts with one of these bytes, and tag_end closes the record.
enum : uint8_t {
  tag_end = 1,
  tag_translation = 3,
  tag_hash = 5,
  tag_source_text = 6,
  tag_context = 7,
  tag_comment = 8,
};

// The largest contexts pool whose offsets, counted in 2-byte units, fit in
// the 16-bit bucket entries.
constexpr size_t max_context_pool = 0x20000;

using pool = std::string;

void append_u8(pool *p, uint8_t v) { p->push_back(char(v)); }
// High byte first whatever the host's order: 0x1234 goes out as 12 34. The wider writers build on
// this one.
void append_u16(pool *p, uint16_t v) {
  p->push_back(char(v >> 8));
  p->push_back(char(v & 0xff));
}
void append_u32(pool *p, uint32_t v) {
  append_u16(p, uint16_t(v >> 16));
  append_u16(p, uint16_t(v & 0xffff));
}
// The length counts the closing NUL: "Open" is stored as length 5 and five bytes, the empty string
// as length 1 and a lone NUL.
void append_base_string(pool *p, const std::string &s) {
  append_u32(p, uint32_t(s.size() + 1));
  p->append(s);
  p->push_back('\0');
}
// The length is in bytes, not units, and no terminator follows: "Hi" gives length 4, then 00 48 00
// 69.
void append_unicode_string(pool *p, const std::vector<uint16_t> &units) {
  append_u32(p, uint32_t(2 * units.size()));
  for (uint16_t u : units) append_u16(p, u);
}

void write_u8(FILE *fp, uint8_t v) { putc(v, fp); }
void write_u32(FILE *fp, uint32_t v) {
  pool p;
  append_u32(&p, v);
  fwrite(p.data(), 1, p.size(), fp);
}

// An empty section leaves no trace, not even its tag; contexts_section relies on this to have its
// table left out.
void write_section(FILE *fp, uint8_t tag, const pool &data) {
  if (data.empty()) return;
  if (data.size() > UINT32_MAX)
    error(EXIT_FAILURE, 0,
          _("the Qt message file would be larger than 4 GiB; its lengths do not fit in 32 bits"));
  write_u8(fp, tag);
  write_u32(fp, uint32_t(data.size()));
  fwrite(data.data(), 1, data.size(), fp);
}

// The caller has made sure that every character is at most U+00FF.
std::string conv_to_iso_8859_1(const std::string &utf8) {
  std::string r;
  r.reserve(utf8.size());
  const uint8_t *s = reinterpret_cast<const uint8_t *>(utf8.data());
  size_t n = utf8.size();
  while (n > 0) {
    ucs4_t uc;
    int count = u8_mbtouc(&uc, s, n);
    assert(uc < 0x100);
    r.push_back(char(uc));
    s += count;
    n -= size_t(count);
  }
  return r;
}

// Reads up to the first NUL.
std::vector<uint16_t> conv_to_utf16(const char *utf8) {
  std::vector<uint16_t> units;
  const uint8_t *s = reinterpret_cast<const uint8_t *>(utf8);
  size_t n = strlen(utf8);
  while (n > 0) {
    ucs4_t uc;
    int count = u8_mbtouc(&uc, s, n);
    if (uc < 0x10000) {
      units.push_back(uint16_t(uc));
    } else {
      // Beyond the 16-bit range a character becomes a surrogate pair: U+1F600 less 0x10000 is
      // 0xF600, whose upper bits (0x3D) give D83D and whose low ten bits (0x200) give DE00.
      units.push_back(uint16_t(0xd800 + ((uc - 0x10000) >> 10)));
      units.push_back(uint16_t(0xdc00 + ((uc - 0x10000) & 0x3ff)));
    }
    s += count;
    n -= size_t(count);
  }
  return units;
}

struct hash_pair {
  uint32_t hash;
  uint32_t offset;
};

// Offsets grow in catalog order, so messages with equal hashes keep that order and the output is
// deterministic.
bool cmp_hashes(const hash_pair &a, const hash_pair &b) {
  return a.hash != b.hash ? a.hash < b.hash : a.offset < b.offset;
}

// Characters above U+00FF start with a lead byte of 0xc4 or more; a byte
// sequence that is not UTF-8 cannot be stored either.
bool beyond_latin1(const std::string &utf8) {
  const uint8_t *s = reinterpret_cast<const uint8_t *>(utf8.data());
  size_t n = utf8.size();
  while (n > 0) {
    ucs4_t uc;
    int count = u8_mbtoucr(&uc, s, n);
    // A negative count marks malformed input and has to be caught before it is used to advance.
    if (count < 0 || uc > 0xff) return true;
    s += count;
    n -= size_t(count);
  }
  return false;
}

// The contexts section: a hash table of the distinct contexts, so that Qt
// can reject a lookup in an unknown context at once.  Empty when the
// section is left out.
pool contexts_section(const std::vector<std::string> &contexts) {
  hash_table table;
  hash_init(&table, 10);
  for (const std::string &c : contexts) hash_insert_entry(&table, c.data(), c.size(), nullptr);

  unsigned long t = next_prime(static_cast<unsigned long>(1.7 * double(table.filled)));
  // The bucket count is itself stored in 16 bits, so it is capped at 65521, the largest prime that
  // fits.
  if (t > 65535) t = 65521;
  std::vector<std::vector<std::string>> buckets(t);
  void *iter = nullptr;
  const void *key;
  size_t keylen;
  void *data;
  while (hash_iterate(&table, &iter, &key, &keylen, &data) == 0) {
    std::string c(static_cast<const char *>(key), keylen);
    buckets[string_hashcode(c) % t].push_back(std::move(c));
  }
  hash_destroy(&table);

  // Computes the size that the loop below must produce, before anything is built. The first two
  // bytes are reserved so that no bucket starts at offset 0, which marks an empty one.
  size_t pool_size = 2;
  for (const auto &b : buckets) {
    if (b.empty()) continue;
    for (const std::string &c : b) pool_size += c.size() + 1;
    // One byte for the zero length that ends the bucket, then padding to an even size. "Main" and
    // "Menu" in one bucket take 5 + 5 + 1 = 11 bytes, padded to 12.
    pool_size += 1;
    pool_size = (pool_size + 1) & ~size_t(1);
  }
  if (pool_size > max_context_pool) return pool();

  pool table_part, data_part;
  append_u16(&table_part, uint16_t(t));
  append_u16(&data_part, 0);
  for (const auto &b : buckets) {
    if (b.empty()) {
      append_u16(&table_part, 0);
      continue;
    }
    // The offset is halved to fit 16 bits, which is why each bucket must start at an even
    // position. The first used bucket gets 1; if it takes 12 bytes, the next gets 7.
    append_u16(&table_part, uint16_t(data_part.size() / 2));
    for (const std::string &c : b) {
      append_u8(&data_part, uint8_t(c.size()));
      data_part.append(c);
    }
    append_u8(&data_part, 0);
    if (data_part.size() % 2 != 0) append_u8(&data_part, 0);
  }
  assert(data_part.size() == pool_size);
  return table_part + data_part;
}

}  // namespace

// Never returns 0: a hash of 0 is replaced by 1. The argument must already be in ISO-8859-1, as
// the stored strings are.
uint32_t string_hashcode(const std::string &iso_8859_1) {
  uint32_t h = hash_string(iso_8859_1.c_str());
  return h != 0 ? h : 1;
}

void write_qm(FILE *output_file, message_list *mlp) {
  pool hashes, messages;
  std::vector<hash_pair> pairs;
  std::vector<std::string> contexts;
  bool all_contexts_fit = true;
  for (const message *mp : mlp->items) {
    if (mp->is_header()) continue;
    std::string context = conv_to_iso_8859_1(mp->msgctxt ? *mp->msgctxt : std::string());
    std::string source = conv_to_iso_8859_1(mp->msgid);
    uint32_t hash = string_hashcode(source);
    // The offset is taken before the record is appended, so it points at the record's first tag.
    // Should it exceed 32 bits, write_section ends the run on the messages section.
    pairs.push_back({hash, uint32_t(messages.size())});

    append_u8(&messages, tag_translation);
    append_unicode_string(&messages, conv_to_utf16(mp->msgstr.c_str()));
    append_u8(&messages, tag_comment);
    append_base_string(&messages, "");
    append_u8(&messages, tag_source_text);
    append_base_string(&messages, source);
    append_u8(&messages, tag_context);
    append_base_string(&messages, context);
    append_u8(&messages, tag_hash);
    append_u32(&messages, hash);
    append_u8(&messages, tag_end);

    // A context's length is stored in one byte and 0 ends a bucket, so only 1 to 255 bytes can be
    // represented. A single context outside that range drops the whole section, as a partial table
    // would make lookups in the missing context fail.
    if (context.empty() || context.size() > 255)
      all_contexts_fit = false;
    else
      contexts.push_back(std::move(context));
  }
  std::sort(pairs.begin(), pairs.end(), cmp_hashes);
  for (const hash_pair &p : pairs) {
    append_u32(&hashes, p.hash);
    append_u32(&hashes, p.offset);
  }

  fwrite(qm_magic, 1, sizeof qm_magic, output_file);
  write_section(output_file, 'B', hashes);
  write_section(output_file, 'i', messages);
  if (all_contexts_fit) write_section(output_file, '/', contexts_section(contexts));
}

int msgdomain_write_qt(message_list *mlp, const char *canonical_encoding, const char *domain_name,
                       const char *file_name) {
  if (mlp->count() == 0) return 0;
  for (const message *mp : mlp->items)
    if (mp->msgid_plural) {
      multiline_error(
          xstrdup(""),
          xstrdup(_("message catalog has plural form translations\n"
                    "but the Qt message catalog format doesn't support plural handling\n")));
      return 1;
    }
  // Must come before the checks below, which decode the strings as UTF-8.
  iconv_message_list(mlp, canonical_encoding, po_charset_utf8, nullptr);
  // This check and the next establish what conv_to_iso_8859_1 asserts. They run before any output
  // is opened, so a refused catalog leaves an existing file alone.
  for (const message *mp : mlp->items)
    if (mp->msgctxt && beyond_latin1(*mp->msgctxt)) {
      multiline_error(
          xstrdup(""),
          xstrdup(_("message catalog has msgctxt strings containing characters outside ISO-8859-1\n"
                    "but the Qt message catalog format supports Unicode only in the translated\n"
                    "strings, not in the context strings\n")));
      return 1;
    }
  for (const message *mp : mlp->items)
    if (beyond_latin1(mp->msgid)) {
      multiline_error(
          xstrdup(""),
          xstrdup(_("message catalog has msgid strings containing characters outside ISO-8859-1\n"
                    "but the Qt message catalog format supports Unicode only in the translated\n"
                    "strings, not in the untranslated strings\n")));
      return 1;
    }

  if (strcmp(domain_name, "-") == 0) {
    write_qm(stdout, mlp);
    if (fflush(stdout) != 0 || ferror(stdout))
      error(EXIT_FAILURE, errno, _("error while writing \"%s\" file"), file_name);
    return 0;
  }
  replace_file rf;
  // Failing to open is reported and returned as 1, so the caller can go on; a failure once data is
  // being written ends the run.
  if (!replace_file_open(&rf, file_name, true)) {
    error(0, errno, _("error while opening \"%s\" for writing"), file_name);
    return 1;
  }
  write_qm(rf.fp, mlp);
  if (replace_file_commit(&rf) != 0)
    error(EXIT_FAILURE, errno, _("error while writing \"%s\" file"), file_name);
  return 0;
}
