/*
 * Decodes a binary MO image into messages, checking each offset and length against the image size
 * before use. read_mo_file loads the whole input and passes it to read_mo_image, which runs
 * read_image over it and collects the entries in a temporary vector. Static strings go through
 * get_string, system-dependent ones through get_sysdep_string, and both end in make_message. A
 * malformed image makes fail throw a mo_error from any depth; read_mo_image catches it, frees what
 * was collected and returns the text, so the caller's list is filled only after the whole image
 * has been accepted.
 */
#include "libmoro/mo-format.h"
#include "src/podecompile/read-mo.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <error.h>
#include <vector>

#include "libmoro/libmoro.h"
#include "libtralatosrc/format.h"

namespace {

// A problem of the file; carries the complete diagnostic.
struct mo_error {
  std::string text;
};

[[noreturn]] void fail(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Formats the diagnostic and throws it. The text is copied into the exception before the buffer is
// freed.
void fail(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  char *s = nullptr;
  // After a failed vasprintf the pointer's value is undefined, so it is reset; the fixed text is
  // then used and free(nullptr) does nothing.
  if (vasprintf(&s, format, ap) < 0) s = nullptr;
  va_end(ap);
  mo_error e{s != nullptr ? s : "memory exhausted"};
  free(s);
  throw e;
}

// A borrowed view of the image: it owns neither the name nor the bytes, so both must outlive it.
// big_endian has to be settled from the magic number before other fields are read.
struct mo_image {
  const char *file_name;
  const unsigned char *data;
  uint64_t size;
  bool big_endian;
};

// All arithmetic on values from the file is done in 64 bits, so that no
// offset plus length can wrap.
uint32_t get_uint32(const mo_image &img, uint64_t offset) {
  // The first test keeps the subtraction from going below zero. With a size of 28, offset 24
  // leaves 4 bytes and passes, while 25 leaves 3 and fails.
  if (offset > img.size || img.size - offset < 4)
    fail(_("file \"%s\" is truncated"), img.file_name);
  const unsigned char *p = img.data + offset;
  if (img.big_endian)
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The string of the table entry at OFFSET; *size counts its final NUL.
const char *get_string(const mo_image &img, uint64_t offset, uint64_t *size) {
  uint64_t length = get_uint32(img, offset);
  uint64_t position = get_uint32(img, offset + 4);
  // The one extra byte is the final NUL, which the stored length leaves out. In 64 bits a length
  // of 0xffffffff becomes 0x100000000 here and not 0, so it cannot slip past the test.
  if (position > img.size || img.size - position < length + 1)
    fail(_("file \"%s\" is truncated"), img.file_name);
  if (img.data[position + length] != '\0')
    fail(_("file \"%s\" contains a not NUL terminated string"), img.file_name);
  *size = length + 1;
  return reinterpret_cast<const char *>(img.data + position);
}

struct sysdep_header {
  uint32_t n_sysdep_segments;
  uint64_t sysdep_segments_offset;
};

// Rebuilds a system-dependent string from its descriptor, writing each
// segment name back as the piece it stood for.  *budget bounds the total
// size of the rebuilt strings, so that descriptors sharing data cannot
// blow a small file up.
std::string get_sysdep_string(const mo_image &img, uint64_t descriptor_offset,
                              const sysdep_header &hdr, uint64_t *budget) {
  // First the segment references and names, all of them, then the static
  // data: a bad reference is reported as such even when the data is cut.
  struct piece {
    uint64_t size;
    const char *name;  // null for the last segment
    size_t name_len;
  };
  std::vector<piece> pieces;
  // A descriptor is a 4-byte position of the static data followed by 8-byte pairs of segment size
  // and segment reference. The loop ends at the end marker, or get_uint32 fails when p leaves the
  // image.
  for (uint64_t p = descriptor_offset + 4;; p += 8) {
    uint64_t segsize = get_uint32(img, p);
    uint32_t ref = get_uint32(img, p + 4);
    // Tested before subtracting, since the unsigned budget would otherwise wrap to a huge value.
    if (segsize > *budget) fail(_("file \"%s\" is not in KVO .mo format"), img.file_name);
    *budget -= segsize;
    if (ref == MO_SEGMENTS_END) {
      pieces.push_back({segsize, nullptr, 0});
      break;
    }
    if (ref >= hdr.n_sysdep_segments)
      fail(_("file \"%s\" is not in KVO .mo format"), img.file_name);
    uint64_t entry = hdr.sysdep_segments_offset + 8 * uint64_t(ref);
    uint64_t len = get_uint32(img, entry);
    uint64_t pos = get_uint32(img, entry + 4);
    if (pos > img.size || img.size - pos < len) fail(_("file \"%s\" is truncated"), img.file_name);
    // The zero test comes first because the index pos + len - 1 would be wrong for an empty name.
    // The NUL it confirms is also what keeps the strlen below inside the image.
    if (len == 0 || img.data[pos + len - 1] != '\0') {
      char where[64];
      snprintf(where, sizeof where, "sysdep_segment[%u]", ref);
      fail(_("file \"%s\" contains a not NUL terminated string, at %s"), img.file_name, where);
    }
    const char *name = reinterpret_cast<const char *>(img.data + pos);
    size_t n = strlen(name);
    // The 2 pays for the angle brackets. One-character names get none but are charged the same, so
    // each reference uses up budget even when its static part is empty.
    if (n + 2 > *budget) fail(_("file \"%s\" is not in KVO .mo format"), img.file_name);
    *budget -= n + 2;
    pieces.push_back({segsize, name, n});
  }
  uint64_t static_pos = get_uint32(img, descriptor_offset);
  std::string result;
  uint64_t consumed = 0;
  for (const piece &pc : pieces) {
    // consumed is the number of static bytes already used. The tests run in this order so that
    // neither subtraction can wrap.
    if (static_pos > img.size || img.size - static_pos < consumed ||
        img.size - static_pos - consumed < pc.size)
      fail(_("file \"%s\" is truncated"), img.file_name);
    result.append(reinterpret_cast<const char *>(img.data + static_pos + consumed), pc.size);
    consumed += pc.size;
    if (pc.name == nullptr) break;
    // Static parts "size %" and a lone NUL around the name PRIu64 give "size %<PRIu64>" plus the
    // NUL: 6 + 8 + 1 = 15 bytes, just what was charged. A one-character name is inserted bare.
    if (pc.name_len > 1) {
      result += '<';
      result.append(pc.name, pc.name_len);
      result += '>';
    } else {
      result.append(pc.name, pc.name_len);
    }
  }
  return result;
}

// Splits an original into context, msgid and plural, and makes the entry.
message *make_message(const char *orig, uint64_t orig_size, const char *trans,
                      uint64_t trans_size) {
  static const source_position position{"read-mo", 240};
  // The context separator is looked for in msgid only, never in the plural.
  size_t key_len = strlen(orig);
  std::optional<std::string> msgctxt;
  const char *msgid = orig;
  size_t msgid_len = key_len;
  // For "menu", separator, "Open", key_len is 9 and the separator sits at 4, so the context is
  // "menu" and the msgid has 9 - 4 - 1 = 4 bytes.
  if (const char *eot = static_cast<const char *>(memchr(orig, MO_CONTEXT_SEPARATOR, key_len))) {
    msgctxt = std::string(orig, eot - orig);
    msgid = eot + 1;
    msgid_len = key_len - (eot - orig) - 1;
  }
  std::optional<std::string> msgid_plural;
  // "file" alone has orig_size 5, and 4 + 1 < 5 is false. "file", NUL, "files", NUL has 11, so the
  // plural starts at offset 5.
  if (key_len + 1 < orig_size) msgid_plural = std::string(orig + key_len + 1);
  return message_alloc(msgctxt, std::string(msgid, msgid_len), msgid_plural, trans,
                       size_t(trans_size), position);
}

// Marks a rebuilt string as c-format or objc-format when all its parts
// parse as such.
void test_format(message *mp) {
  // The C parser is tried first and the first kind that accepts everything wins, so at most one of
  // the two flags is set here.
  for (int kind : {format_c, format_objc}) {
    formatstring_parser *parser = formatstring_parsers[kind];
    if (parser == nullptr || parser->parse == nullptr) continue;
    std::vector<std::pair<std::string, bool>> pieces;
    pieces.push_back({mp->msgid, false});
    if (mp->msgid_plural) pieces.push_back({*mp->msgid_plural, false});
    for (const std::string &f : message_msgstr_forms(mp)) pieces.push_back({f, true});
    bool all = true;
    for (const auto &[text, translated] : pieces) {
      std::string invalid_reason;
      void *descr = parser->parse(text.c_str(), translated, nullptr, &invalid_reason);
      // A null description means the text did not parse and leaves nothing to free; one such piece
      // rules out this kind.
      if (descr == nullptr) {
        all = false;
        break;
      }
      parser->free(descr);
    }
    if (all) {
      mp->is_format[kind] = format_yes;
      break;
    }
  }
}

void read_image(std::vector<message *> *out, const mo_image &img0) {
  mo_image img = img0;
  // The magic number is tried in both byte orders, and the order that matches applies to all later
  // reads.
  img.big_endian = true;
  if (get_uint32(img, 0) != MO_MAGIC) {
    img.big_endian = false;
    if (get_uint32(img, 0) != MO_MAGIC)
      fail(_("file \"%s\" is not in KVO .mo format"), img.file_name);
  }
  uint32_t revision = get_uint32(img, MO_REVISION);
  // The upper 16 bits are the major revision, of which 0 and 1 are accepted. The lower 16 are the
  // minor one; nonzero means the header goes on with the system-dependent tables.
  if ((revision >> 16) > 1) fail(_("file \"%s\" is not in KVO .mo format"), img.file_name);
  uint64_t nstrings = get_uint32(img, MO_NSTRINGS);
  uint64_t orig_tab_offset = get_uint32(img, MO_ORIG_TAB_OFFSET);
  uint64_t trans_tab_offset = get_uint32(img, MO_TRANS_TAB_OFFSET);
  // The hash table is not used; these two reads only make sure that the header is complete.
  get_uint32(img, MO_HASH_TAB_SIZE);
  get_uint32(img, MO_HASH_TAB_OFFSET);
  // Each table entry takes 8 bytes: a count the file cannot hold is refused
  // before anything is allocated for it.
  if (nstrings > img.size / 8) fail(_("file \"%s\" is truncated"), img.file_name);
  for (uint64_t i = 0; i < nstrings; i++) {
    uint64_t orig_size, trans_size;
    const char *orig = get_string(img, orig_tab_offset + 8 * i, &orig_size);
    const char *trans = get_string(img, trans_tab_offset + 8 * i, &trans_size);
    out->push_back(make_message(orig, orig_size, trans, trans_size));
  }
  if ((revision & 0xffff) != 0) {
    sysdep_header hdr;
    hdr.n_sysdep_segments = get_uint32(img, MO_N_SYSDEP_SEGMENTS);
    hdr.sysdep_segments_offset = get_uint32(img, MO_SYSDEP_SEGMENTS_OFFSET);
    uint64_t n_sysdep_strings = get_uint32(img, MO_N_SYSDEP_STRINGS);
    uint64_t orig_sysdep_tab_offset = get_uint32(img, MO_ORIG_SYSDEP_TAB_OFFSET);
    uint64_t trans_sysdep_tab_offset = get_uint32(img, MO_TRANS_SYSDEP_TAB_OFFSET);
    if (n_sysdep_strings > img.size / 4) fail(_("file \"%s\" is truncated"), img.file_name);
    // One budget covers all the strings of the image: 1000 bytes of file allow 8096 bytes of
    // rebuilt text.
    uint64_t budget = 4 * img.size + 4096;
    for (uint64_t i = 0; i < n_sysdep_strings; i++) {
      // This table holds plain 4-byte offsets of descriptors, unlike the 8-byte length and
      // position pairs of the static tables.
      std::string orig =
          get_sysdep_string(img, get_uint32(img, orig_sysdep_tab_offset + 4 * i), hdr, &budget);
      std::string trans =
          get_sysdep_string(img, get_uint32(img, trans_sysdep_tab_offset + 4 * i), hdr, &budget);
      // Both must end with their NUL, like the static strings.
      if (orig.empty() || orig.back() != '\0' || trans.empty() || trans.back() != '\0')
        fail(_("file \"%s\" contains a not NUL terminated string"), img.file_name);
      message *mp = make_message(orig.c_str(), orig.size(), trans.data(), trans.size());
      test_format(mp);
      out->push_back(mp);
    }
  }
}

}  // namespace

bool read_mo_image(message_list *mlp, const char *file_name, const char *data, size_t size,
                   std::string *error_message) {
  mo_image img{file_name, reinterpret_cast<const unsigned char *>(data), size, false};
  std::vector<message *> entries;
  // Until the image is accepted the messages belong to entries, so the handler must free them;
  // afterwards they pass to mlp.
  try {
    read_image(&entries, img);
  } catch (const mo_error &e) {
    for (message *mp : entries) message_free(mp);
    if (error_message != nullptr) *error_message = e.text;
    return false;
  }
  for (message *mp : entries) message_list_append(mlp, mp);
  return true;
}

// The whole content of the stream.
static std::string read_binary_mo_file(FILE *fp, const char *file_name) {
  std::string buf;
  size_t used = 0;
  for (;;) {
    // Makes room for a full chunk before each read. The size goes 4096, 8192, 12288, 18432: from
    // the last step on, growth by half exceeds the fixed step and keeps copying low for large
    // input.
    if (buf.size() - used < 4096) {
      size_t want = used + 4096;
      size_t grown = buf.size() + buf.size() / 2;
      buf.resize(grown > want ? grown : want);
    }
    size_t n = fread(&buf[used], 1, 4096, fp);
    used += n;
    // A short count alone does not end the loop; only the stream's error or end-of-file flag does.
    if (n < 4096) {
      if (ferror(fp)) error(EXIT_FAILURE, errno, _("error while reading \"%s\""), file_name);
      if (feof(fp)) break;
    }
  }
  buf.resize(used);
  return buf;
}

void read_mo_file(message_list *mlp, const char *file_name) {
  FILE *fp;
  bool is_stdin = strcmp(file_name, "-") == 0 || strcmp(file_name, "/dev/stdin") == 0;
  if (is_stdin) {
    fp = stdin;
  } else {
    fp = fopen(file_name, "rb");
    if (fp == nullptr)
      error(EXIT_FAILURE, errno, _("error while opening \"%s\" for reading"), file_name);
  }
  // Offsets in the image may point anywhere, and standard input may be a pipe that cannot seek, so
  // everything is loaded before decoding.
  std::string content = read_binary_mo_file(fp, file_name);
  if (!is_stdin) fclose(fp);
  std::string diagnostic;
  if (!read_mo_image(mlp, file_name, content.data(), content.size(), &diagnostic))
    error(EXIT_FAILURE, 0, "%s", diagnostic.c_str());
}
