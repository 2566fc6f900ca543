// Writing Java .properties files: plain ASCII, every other character as a
// \uXXXX escape (surrogate pairs beyond the BMP).
//
// An entry is KEY=VALUE with the msgid as key and the translation as value,
// preceded by its comments (see catalog-comment.h, with "#" as marker).  An
// entry the Java program must not use, because it is fuzzy or untranslated,
// is written commented out as "#!KEY=VALUE", so that the program falls back
// to its base bundle; obsolete entries come last, as "#~KEY=VALUE".  The
// reader turns each of these back into the same entry.  Contexts and plural
// forms have no place in the syntax and are refused.
#include <cstdio>
#include <cstring>

#include "libmoro/libmoro.h"
#include "libtralatosrc/catalog-comment.h"
#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/write-catalog.h"

namespace {

enum escape_mode { in_key, in_value, in_comment };

void append_u(std::string &out, uint32_t unit) {
  char buf[16];
  snprintf(buf, sizeof buf, "\\u%04X", (unsigned)unit);
  out += buf;
}

std::string properties_escape(const std::string &s, escape_mode mode) {
  std::string out;
  const unsigned char *p = (const unsigned char *)s.data();
  size_t n = s.size();
  for (size_t i = 0; i < n;) {
    unsigned char c = p[i];
    if (c >= 0x80) {
      uint32_t uc;
      size_t len = utf8_decode(p + i, n - i, &uc);
      if (len == 0) {  // not UTF-8 after all: keep the byte's value
        uc = c;
        len = 1;
      }
      if (uc >= 0x10000) {
        append_u(out, 0xD800 + ((uc - 0x10000) >> 10));
        append_u(out, 0xDC00 + ((uc - 0x10000) & 0x3FF));
      } else {
        append_u(out, uc);
      }
      i += len;
      continue;
    }
    i++;
    if (mode == in_comment) {
      // A literal "\u" must not read back as an escape.
      if (c == '\\' && i < n && p[i] == 'u')
        append_u(out, '\\');
      else if (c < 0x20 || c == 0x7F)
        append_u(out, c);
      else
        out.push_back((char)c);
      continue;
    }
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\f':
        out += "\\f";
        break;
      case ' ':
        if (mode == in_key || i == 1)
          out += "\\ ";
        else
          out.push_back(' ');
        break;
      case '=':
      case ':':
      case '#':
      case '!':
        if (mode == in_key) out.push_back('\\');
        out.push_back((char)c);
        break;
      default:
        if (c < 0x20 || c == 0x7F)
          append_u(out, c);
        else
          out.push_back((char)c);
        break;
    }
  }
  return out;
}

void print_entry(const message *mp, FILE *fp, size_t page_width, bool debug) {
  std::string out;
  for (const std::string &line : catalog_comment_lines(mp, page_width, 1, debug))
    out += "#" + properties_escape(line, in_comment) + "\n";
  if (mp->prev_msgid) out += "#| " + properties_escape(*mp->prev_msgid, in_key) + "\n";
  if (mp->obsolete)
    out += "#~";
  else if (catalog_entry_disabled(mp))
    out += "#!";
  out += properties_escape(mp->msgid, in_key);
  out += "=";
  out += properties_escape(std::string(mp->msgstr.c_str()), in_value);
  out += "\n";
  fwrite(out.data(), 1, out.size(), fp);
}

void properties_print(msgdomain_list *catalog, FILE *fp, size_t page_width, bool debug) {
  catalog_print_entries(catalog, fp, page_width, debug,
                        _("message catalog has plural form translations, but the output format "
                          "Java .properties does not support them."),
                        _("message catalog has context dependent translations, but the output "
                          "format Java .properties does not support them."),
                        print_entry);
}

}  // namespace

const catalog_output_format output_format_properties_obj = {properties_print,
                                                            /* requires_utf8 */ true,
                                                            /* sorts_obsoletes_to_end */ true,
                                                            /* supports_multiple_domains */ false,
                                                            /* supports_contexts */ false,
                                                            /* supports_plurals */ false,
                                                            "Java .properties"};
