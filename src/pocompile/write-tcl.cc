/*
 * Turns a message list into a Tcl script of msgcat commands, one line per entry.
 * msgdomain_write_tcl first refuses lists with contexts or plurals, then converts the rest to
 * UTF-8, derives the file's base name from the locale name and checks it. Only then does it open
 * the output, let write_msg produce the lines and commit the result. write_msg relies on those
 * checks: it looks at neither contexts nor plural forms, and puts the locale name into the script
 * unquoted.
 */
#include "src/pocompile/write-tcl.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <string>

#include "lib/error-progname.h"
#include "lib/replace-file.h"
#include "lib/unistr-aux.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/po-charset.h"

void write_tcl_string(FILE *stream, const char *str) {
  static const char hex[] = "0123456789abcdef";
  const uint8_t *s = reinterpret_cast<const uint8_t *>(str);
  size_t n = strlen(str);
  putc('"', stream);
  while (n > 0) {
    ucs4_t uc;
    // For n > 0 the count is at least 1, even on malformed input, so the loop always advances.
    int count = u8_mbtouc(&uc, s, n);
    if (uc == '\n') {
      fputs("\\n", stream);
    } else if (uc == '\r') {
      fputs("\\r", stream);
    } else if (uc == '"' || uc == '$' || uc == '[' || uc == '\\' || uc == ']') {
      // Unescaped, a quote would end the word, while a dollar sign, bracket or backslash would be
      // interpreted by Tcl.
      putc('\\', stream);
      putc(int(uc), stream);
    } else if (uc >= 0x20 && uc < 0x7f) {
      putc(int(uc), stream);
    } else if (uc < 0x10000) {
      char buf[6] = {
          '\\', 'u', hex[(uc >> 12) & 15], hex[(uc >> 8) & 15], hex[(uc >> 4) & 15], hex[uc & 15]};
      fwrite(buf, 1, sizeof buf, stream);
    } else {
      fwrite(s, 1, size_t(count), stream);
    }
    s += count;
    n -= size_t(count);
  }
  putc('"', stream);
}

void write_msg(FILE *output_file, message_list *mlp, const char *locale_name) {
  for (const message *mp : mlp->items) {
    if (mp->is_header()) {
      fputs("set ::msgcat::header ", output_file);
    } else {
      fprintf(output_file, "::msgcat::mcset %s ", locale_name);
      write_tcl_string(output_file, mp->msgid.c_str());
      putc(' ', output_file);
    }
    // Only the first form: plural entries never get here.
    write_tcl_string(output_file, mp->msgstr.c_str());
    putc('\n', output_file);
  }
}

int msgdomain_write_tcl(message_list *mlp, const char *canonical_encoding, const char *locale_name,
                        const char *directory) {
  if (mlp->count() == 0) return 0;
  for (const message *mp : mlp->items)
    if (mp->msgctxt) {
      multiline_error(xstrdup(""),
                      xstrdup(_("message catalog has context dependent translations\n"
                                "but the Tcl message catalog format doesn't support contexts\n")));
      return 1;
    }
  for (const message *mp : mlp->items)
    if (mp->msgid_plural) {
      multiline_error(
          xstrdup(""),
          xstrdup(_("message catalog has plural form translations\n"
                    "but the Tcl message catalog format doesn't support plural handling\n")));
      return 1;
    }
  // Must come before write_msg, because write_tcl_string decodes its input as UTF-8.
  iconv_message_list(mlp, canonical_encoding, po_charset_utf8, nullptr);

  // msgcat looks files up by the lower-case locale without its charset.
  std::string name = locale_name;
  // Only ASCII letters are folded, whatever the current locale: "de_AT.UTF-8" becomes
  // "de_at.utf-8" here and "de_at" after the cut at the dot.
  for (char &c : name)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);

  // The name is a bare word of every command, which Tcl evaluates when it
  // loads the file, and a file name in DIRECTORY: only the characters of
  // locale names may stand in it.
  bool valid = !name.empty();
  for (char c : name)
    valid = valid && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      strchr("_-@+=,", c) != nullptr);
  if (!valid) {
    error(0, 0, _("not a valid Tcl locale name: %s"), locale_name);
    return 1;
  }

  char *file_name = xconcatenated_filename(directory, name.c_str(), ".msg");
  replace_file rf;
  if (!replace_file_open(&rf, file_name, false)) {
    error(0, errno, _("error while opening \"%s\" for writing"), file_name);
    free(file_name);
    return 1;
  }
  write_msg(rf.fp, mlp, name.c_str());
  // Unlike the failures above, which return 1, a failed write ends the program.
  if (replace_file_commit(&rf) != 0)
    error(EXIT_FAILURE, errno, _("error while writing \"%s\" file"), file_name);
  free(file_name);
  return 0;
}
