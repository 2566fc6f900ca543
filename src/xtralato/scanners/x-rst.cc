// The resource-string-table scanner: one definition per line,
// IDENTIFIER=EXPRESSION, where the expression joins quoted pieces and
// character codes.  The identifier is the message's location.
#include "src/xtralato/scanners/x-rst.h"

#include <errno.h>
#include <error.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "lib/error-progname.h"
#include "libmoro/libmoro.h"
#include "src/xtralato/xg-message.h"

namespace {

struct rst_scanner {
  FILE *fp;
  const char *real_file_name;
  const char *logical_file_name;
  int line_number = 1;
  int pushback = EOF - 1;  // none

  // A byte, with CR LF read as one newline; a read error is fatal.
  int getc() {
    if (pushback != EOF - 1) {
      int c = pushback;
      pushback = EOF - 1;
      return c;
    }
    int c = getc_unlocked(fp);
    if (c == EOF) {
      check_read_error();
      return EOF;
    }
    if (c == '\r') {
      int c2 = getc_unlocked(fp);
      if (c2 == '\n') return '\n';
      if (c2 == EOF)
        check_read_error();
      else
        ungetc(c2, fp);
    }
    return c;
  }
  void ungetc_(int c) { pushback = c; }

  void check_read_error() {
    if (ferror(fp)) error(EXIT_FAILURE, errno, _("error while reading \"%s\""), real_file_name);
  }
  void count_line() {
    if (line_number < INT_MAX) line_number++;
  }

  [[noreturn]] void fatal(const char *format) {
    error_with_progname = false;
    error(EXIT_FAILURE, 0, format, logical_file_name, line_number);
    abort();
  }

  // Reads the expression after '='; false when EOF ended it.
  bool read_expression(std::string *text);
};

bool rst_scanner::read_expression(std::string *text) {
  for (;;) {
    int c = getc();
    if (c == EOF) return false;
    if (c == '\n') {
      count_line();
      return true;
    }
    if (c == '\'') {
      for (;;) {
        c = getc();
        if (c == EOF) return false;
        if (c == '\n') {
          count_line();
          return true;
        }
        if (c == '\'') break;
        *text += (char)c;
      }
    } else if (c == '#') {
      c = getc();
      if (!(c >= '0' && c <= '9')) fatal(_("%s:%d: missing number after #"));
      unsigned int code = 0;
      while (c >= '0' && c <= '9') {
        // Only the low 8 bits are kept, so the sum may wrap freely.
        code = code * 10 + (unsigned int)(c - '0');
        c = getc();
      }
      *text += (char)(unsigned char)code;
      if (c == EOF) return false;
      ungetc_(c);
    } else if (c == '+') {
      c = getc();
      if (c == EOF) return false;
      if (c == '\n')
        count_line();
      else
        ungetc_(c);
    } else {
      fatal(_("%s:%d: invalid string expression"));
    }
  }
}

}  // namespace

void extract_rst(FILE *fp, const char *real_filename, const char *logical_filename,
                 flag_context_list_table_ty *, msgdomain_list *mdlp) {
  message_list *mlp = mdlp->items[0]->messages;
  rst_scanner s{fp, real_filename, logical_filename};
  for (;;) {
    int c = s.getc();
    if (c == EOF) return;
    if (c == '\n') {
      s.count_line();
      continue;
    }
    if (c == '#') {
      do c = s.getc();
      while (c != EOF && c != '\n');
      if (c == EOF) return;
      s.count_line();
      continue;
    }
    std::string identifier;
    while (c != '=') {
      if (c == EOF || c == '\n') s.fatal(_("%s:%d: invalid string definition"));
      identifier += (char)c;
      c = s.getc();
    }
    std::string text;
    bool more = s.read_expression(&text);
    source_position pos;
    pos.file_name = identifier;
    pos.line_number = NO_LINE;
    // The text is handed on as a C string: it ends at the first NUL.
    remember_a_message(mlp, std::nullopt, text.c_str(), null_context, &pos, nullptr, nullptr);
    if (!more) return;
  }
}
