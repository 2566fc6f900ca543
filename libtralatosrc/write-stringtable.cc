// Writing NeXTstep/Veltana .strings files, in UTF-8.
//
// An entry is "MSGID" = "TRANSLATION"; preceded by its comments (see
// catalog-comment.h, with "//" as marker).  An entry the program must not
// use, because it is fuzzy or untranslated, is written commented out as
// //! "KEY" = "VALUE"; obsolete entries come last, as //~ "KEY" = "VALUE";.
// The reader turns each of these back into the same entry.  Contexts and
// plural forms have no place in the syntax and are refused.
#include <cstdio>
#include <cstring>

#include "libmoro/libmoro.h"
#include "libtralatosrc/catalog-comment.h"
#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/write-catalog.h"

namespace {

std::string stringtable_quote(const std::string &s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\a':
        out += "\\a";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\v':
        out += "\\v";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          snprintf(buf, sizeof buf, "\\%03o", c);
          out += buf;
        } else {
          out.push_back((char)c);
        }
        break;
    }
  }
  out += "\"";
  return out;
}

void print_entry(const message *mp, FILE *fp, size_t page_width, bool debug) {
  std::string out;
  for (const std::string &line : catalog_comment_lines(mp, page_width, 2, debug))
    out += "//" + line + "\n";
  if (mp->prev_msgid) out += "//| " + stringtable_quote(*mp->prev_msgid) + "\n";
  if (mp->obsolete)
    out += "//~ ";
  else if (catalog_entry_disabled(mp))
    out += "//! ";
  out += stringtable_quote(mp->msgid);
  out += " = ";
  out += stringtable_quote(std::string(mp->msgstr.c_str()));
  out += ";\n";
  fwrite(out.data(), 1, out.size(), fp);
}

void stringtable_print(msgdomain_list *catalog, FILE *fp, size_t page_width, bool debug) {
  catalog_print_entries(catalog, fp, page_width, debug,
                        _("message catalog has plural form translations, but the output format "
                          "NeXTstep/Veltana .strings does not support them."),
                        _("message catalog has context dependent translations, but the output "
                          "format NeXTstep/Veltana .strings does not support them."),
                        print_entry);
}

}  // namespace

const catalog_output_format output_format_stringtable_obj = {stringtable_print,
                                                             /* requires_utf8 */ true,
                                                             /* sorts_obsoletes_to_end */ true,
                                                             /* supports_multiple_domains */ false,
                                                             /* supports_contexts */ false,
                                                             /* supports_plurals */ false,
                                                             "NeXTstep/Veltana .strings"};
