// What the .properties and .strings syntaxes share.
#include "libtralatosrc/catalog-comment.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "libtralatosrc/po-charset.h"
#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/write-catalog.h"
#include "libtralatosrc/write-po.h"

// Moves a message's extra information into comment text and back, and drives the writing of a
// catalog in UTF-8. On reading, catalog_comment_dispatch picks a catalog_reader callback by the
// first character of the text, splitting references into file and line first. On writing,
// catalog_print_entries converts the catalog if needed, checks every message, then passes them one
// by one to the syntax's printer, while catalog_comment_lines builds the same comment kinds from a
// message. The prefixes written must stay in step with the characters the dispatcher tests.
void utf8_append(std::string &out, uint32_t uc) {
  if (uc < 0x80) {
    out.push_back((char)uc);
  } else if (uc < 0x800) {
    out.push_back((char)(0xC0 | (uc >> 6)));
    out.push_back((char)(0x80 | (uc & 0x3F)));
  } else if (uc < 0x10000) {
    out.push_back((char)(0xE0 | (uc >> 12)));
    out.push_back((char)(0x80 | ((uc >> 6) & 0x3F)));
    out.push_back((char)(0x80 | (uc & 0x3F)));
  } else {
    out.push_back((char)(0xF0 | (uc >> 18)));
    out.push_back((char)(0x80 | ((uc >> 12) & 0x3F)));
    out.push_back((char)(0x80 | ((uc >> 6) & 0x3F)));
    out.push_back((char)(0x80 | (uc & 0x3F)));
  }
}

// Writes *UC only on success, so a caller must test the result before using it. The lead byte
// fixes the length, the payload bits and the smallest value that length may encode.
size_t utf8_decode(const unsigned char *s, size_t n, uint32_t *uc) {
  if (n == 0) return 0;
  unsigned char c = s[0];
  if (c < 0x80) {
    *uc = c;
    return 1;
  }
  size_t len;
  uint32_t v, min;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII characters.
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    v = c & 0x1F;
    min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    v = c & 0x0F;
    min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    v = c & 0x07;
    min = 0x10000;
  } else
    return 0;
  // Checked before the loop so that a sequence cut off at the end of the buffer is never read past
  // N.
  if (n < len) return 0;
  for (size_t i = 1; i < len; i++) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    v = (v << 6) | (s[i] & 0x3F);
  }
  // E0 80 80 gives 0, below the three-byte minimum 0x800; ED A0 80 gives the surrogate 0xD800; F4
  // 90 80 80 gives 0x110000, above the last code point. All three are refused here, although their
  // bytes have the right shape.
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *uc = v;
  return len;
}

bool utf8_valid(const std::string &s) {
  const unsigned char *p = (const unsigned char *)s.data();
  size_t n = s.size();
  for (size_t i = 0; i < n;) {
    uint32_t uc;
    size_t len = utf8_decode(p + i, n - i, &uc);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\r'; }

static const char isolate_open[] = "\xe2\x81\xa8", isolate_close[] = "\xe2\x81\xa9";

// "FILE:LINE FILE ..." as the PO syntax writes references; a name with
// blanks is enclosed in U+2068 ... U+2069.
static void dispatch_references(catalog_reader *reader, const std::string &refs) {
  size_t i = 0;
  while (i < refs.size()) {
    while (i < refs.size() && is_blank(refs[i])) i++;
    if (i == refs.size()) break;
    std::string file, line_part;
    bool isolated = false;
    // The mark is three bytes long in UTF-8. Without a closing mark the text is handled as a plain
    // reference below, and the opening mark stays part of the name.
    if (refs.compare(i, 3, isolate_open) == 0) {
      size_t close = refs.find(isolate_close, i + 3);
      if (close != std::string::npos) {
        file = refs.substr(i + 3, close - i - 3);
        i = close + 3;
        size_t start = i;
        while (i < refs.size() && !is_blank(refs[i])) i++;
        if (i - start > 1 && refs[start] == ':') line_part = refs.substr(start + 1, i - start - 1);
        isolated = true;
      }
    }
    if (!isolated) {
      size_t start = i;
      while (i < refs.size() && !is_blank(refs[i])) i++;
      file = refs.substr(start, i - start);
      // The last colon separates the line, so "a:b.c:12" gives "a:b.c" and 12. A colon at either
      // end of the word does not split it: ":12" and "foo.c:" remain whole names.
      size_t colon = file.rfind(':');
      if (colon != std::string::npos && colon > 0 && colon + 1 < file.size()) {
        line_part = file.substr(colon + 1);
        file.resize(colon);
      }
    }
    size_t line = NO_LINE;
    if (!line_part.empty()) {
      // Eighteen digits cannot overflow strtoull, whose type holds at least 64 bits.
      bool digits =
          line_part.size() <= 18 && line_part.find_first_not_of("0123456789") == std::string::npos;
      // When the part after the colon is no number, a plain name gets it back, so "a:b" is
      // reported as file "a:b" with NO_LINE. After an isolated name it is dropped, as the marks
      // already delimit the name.
      if (digits)
        line = (size_t)strtoull(line_part.c_str(), nullptr, 10);
      else if (!isolated)
        file += ":" + line_part;
    }
    reader->comment_filepos(file.c_str(), line);
  }
}

bool catalog_comment_dispatch(catalog_reader *reader, const std::string &text,
                              const char *file_name) {
  if (!text.empty()) {
    switch (text[0]) {
      case '.': {
        std::string rest = text.substr(1);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        reader->comment_dot(rest.c_str());
        return true;
      }
      case ':':
        dispatch_references(reader, text.substr(1));
        return true;
      case ',':
        reader->comment_special(text.c_str() + 1);
        return true;
      case '|':
        return false;
      default:
        break;
    }
  }
  // Only one space goes, so further indentation survives: "  x" becomes " x". Empty text arrives
  // here too and is reported as an empty translator comment.
  std::string rest = text;
  if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  reader->comment(rest.c_str());
  return true;
}

// An empty line gets PREFIX without its final space: with ". ", the text "A\n\nB" gives ". A", "."
// and ". B". The leading space of the " " prefix also keeps a translator comment that begins with
// '.' or ',' from being read back as another kind.
static void split_lines(const std::string &s, std::vector<std::string> &out, const char *prefix) {
  size_t start = 0;
  for (;;) {
    size_t nl = s.find('\n', start);
    std::string line = s.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    out.push_back(line.empty() ? std::string(prefix, strlen(prefix) - 1) : prefix + line);
    // A final newline ends the last line and does not start an empty one, yet an empty string
    // still yields one line.
    if (nl == std::string::npos || nl + 1 == s.size()) break;
    start = nl + 1;
  }
}

// Each word brings its own leading space, giving " fuzzy, c-format"; the caller puts the first
// comma in front. An empty result means that no flags line is written.
static std::string flags_text(const message *mp, bool debug) {
  std::string s;
  auto add = [&s](const std::string &w) {
    if (!s.empty()) s += ",";
    s += " " + w;
  };
  if (mp->is_fuzzy) add("fuzzy");
  for (int i = 0; i < NFORMATS; i++) {
    switch (mp->is_format[i]) {
      case format_yes:
      case format_yes_according_to_context:
        add(std::string(format_language[i]) + "-format");
        break;
      // Without DEBUG a merely possible format is written exactly like a certain one.
      case format_possible:
        add(std::string(debug ? "possible-" : "") + format_language[i] + "-format");
        break;
      case format_no:
        add(std::string("no-") + format_language[i] + "-format");
        break;
      case format_impossible:
        if (debug) add(std::string("impossible-") + format_language[i] + "-format");
        break;
      default:
        break;
    }
  }
  if (has_range_p(mp->range))
    add("range: " + std::to_string(mp->range.min) + ".." + std::to_string(mp->range.max));
  if (mp->do_wrap == wrap_no) add("no-wrap");
  return s;
}

std::vector<std::string> catalog_comment_lines(const message *mp, size_t page_width,
                                               size_t marker_width, bool debug) {
  std::vector<std::string> out;
  for (const std::string &c : mp->comment.items) split_lines(c, out, " ");
  // Obsolete messages keep their translator comments and flags but lose extracted comments and
  // references.
  if (!mp->obsolete) {
    for (const std::string &c : mp->comment_dot.items) split_lines(c, out, ". ");
    std::string line;
    std::vector<source_position> refs;
    if (po_style_filepos == filepos_comment_full) {
      refs = mp->filepos;
    } else if (po_style_filepos == filepos_comment_file) {
      // Dropping the line numbers would repeat a file for each of its positions; the set keeps the
      // first one, in the original order.
      std::unordered_set<std::string> seen;
      for (const source_position &p : mp->filepos)
        if (seen.insert(p.file_name).second) refs.push_back({p.file_name, NO_LINE});
    }
    for (const source_position &p : refs) {
      std::string ref = reference_text(p, true, po_charset_utf8);
      // The 1 is the space before REF. With a marker of 1, ": a.c:10" (8) and "b.c:20" (6) need 16
      // columns, so they share a line at width 16 but not at 15. A reference too long for the page
      // still gets a line of its own, because an empty line is never flushed.
      if (!line.empty() && marker_width + line.size() + 1 + ref.size() > page_width) {
        out.push_back(line);
        line.clear();
      }
      line += (line.empty() ? ": " : " ") + ref;
    }
    if (!line.empty()) out.push_back(line);
  }
  std::string flags = flags_text(mp, debug);
  if (!flags.empty()) out.push_back("," + flags);
  return out;
}

bool catalog_entry_disabled(const message *mp) {
  // Only the first byte counts: a msgstr that starts with a NUL is untranslated whatever follows
  // it.
  return mp->is_fuzzy || mp->msgstr.empty() || mp->msgstr[0] == '\0';
}

msgdomain_list *catalog_in_utf8(msgdomain_list *mdlp) {
  if (mdlp->encoding == po_charset_utf8) return mdlp;
  bool convert = false;
  for (const msgdomain *dp : mdlp->items)
    for (const message *mp : dp->messages->items)
      if (mp->is_header() && !mp->obsolete) {
        std::string cs = header_charset(std::string(mp->msgstr.c_str()));
        // Canonical names are compared by pointer, which is why the header's spelling goes through
        // po_charset_canonicalize first. A missing or unknown charset does not ask for conversion.
        const char *canon = cs.empty() ? nullptr : po_charset_canonicalize(cs.c_str());
        if (canon != nullptr && canon != po_charset_utf8) convert = true;
      }
  if (!convert) return mdlp;
  // The conversion works on a copy so that the caller's catalog keeps its encoding.
  msgdomain_list *copy = msgdomain_list_copy(mdlp, 0);
  iconv_msgdomain_list(copy, po_charset_utf8, true, nullptr);
  return copy;
}

void catalog_print_entries(msgdomain_list *catalog, FILE *fp, size_t page_width, bool debug,
                           const char *plurals_refused, const char *contexts_refused,
                           void (*print_entry)(const message *mp, FILE *fp, size_t page_width,
                                               bool debug)) {
  msgdomain_list *mdlp = catalog_in_utf8(catalog);
  // This loop is separate from the printing one so that the whole catalog is checked before
  // anything goes to FP.
  for (const msgdomain *dp : mdlp->items)
    for (const message *mp : dp->messages->items) {
      if (mp->msgid_plural)
        po_xerror(PO_SEVERITY_FATAL_ERROR, mp, nullptr, 0, 0, false, plurals_refused);
      if (mp->msgctxt)
        po_xerror(PO_SEVERITY_FATAL_ERROR, mp, nullptr, 0, 0, false, contexts_refused);
    }
  bool first = true;
  // The passes enclose the domain loop, so the obsolete entries of the first domain come after the
  // current entries of the last.
  for (int pass = 0; pass < 2; pass++)
    for (const msgdomain *dp : mdlp->items)
      for (const message *mp : dp->messages->items) {
        if (mp->obsolete != (pass == 1)) continue;
        if (!first) fputc('\n', fp);
        first = false;
        print_entry(mp, fp, page_width, debug);
      }
  // The pointers differ only when a copy was made; otherwise the catalog still belongs to the
  // caller.
  if (mdlp != catalog) msgdomain_list_free(mdlp);
}
