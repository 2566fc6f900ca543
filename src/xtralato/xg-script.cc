/*
 * Supplies the script scanners with bytes and turns Lisp comments into lines for the comment
 * store. Reading goes through do_getc, whose line count stamps comments and warnings, and
 * do_ungetc has to mirror it exactly. The comment readers gather one source line at a time in the
 * scanner's buffer, and line_end hands it on to be attached to a later message. Call begin before
 * any read and end after the last.
 */
#include "src/xtralato/xg-script.h"

#include <errno.h>
#include <error.h>

#include <cstdlib>
#include <cstring>

#include "lib/error-progname.h"
#include "libmoro/libmoro.h"
#include "src/xtralato/xtralato.h"

void script_input::begin(FILE *stream, const char *real_name, const char *logical_name) {
  fp = stream;
  real_file_name = real_name;
  logical_file_name = logical_name;
  line_number = 1;
  position = 0;
  // Equal markers keep newline_seen from dropping comments before any code was seen.
  last_comment_line = -1;
  last_non_comment_line = -1;
  nesting = nesting_limit();
}

void script_input::end() {
  // A comment at the end of one file belongs to nothing in the next.
  savable_comment_reset();
  fp = nullptr;
  real_file_name.clear();
  logical_file_name.clear();
  line_number = 0;
}

int script_input::do_getc() {
  int c = getc_unlocked(fp);
  if (c == EOF) {
    if (ferror(fp))
      error(EXIT_FAILURE, errno, _("error while reading \"%s\""), real_file_name.c_str());
  } else {
    position++;
    if (c == '\n') line_number++;
  }
  return c;
}

void script_input::do_ungetc(int c) {
  if (c == '\n') line_number--;
  position--;
  ungetc(c, fp);
}

bool nesting_limit::enter(const std::string &logical_file_name, int line_number) {
  if (depth >= script_nesting_limit) {
    if (!warned) {
      warned = true;
      error_with_progname = false;
      error(0, 0,
            _("%s:%d: warning: nesting deeper than %d levels; the inner levels are read flat"),
            logical_file_name.c_str(), line_number, script_nesting_limit);
      error_with_progname = true;
    }
    // The depth is unchanged here, so a caller that gets false must not call leave; nesting_guard
    // tracks this.
    return false;
  }
  depth++;
  return true;
}

void comment_line_buffer::line_end(size_t chars_to_remove) {
  // Clamped at zero because the unsigned subtraction would wrap on a short line.
  buffer.resize(buffer.size() >= chars_to_remove ? buffer.size() - chars_to_remove : 0);
  while (!buffer.empty() && (buffer.back() == ' ' || buffer.back() == '\t')) buffer.pop_back();
  savable_comment_add(buffer.c_str());
}

void remember_lisp_string(lisp_scanner_state &st, const lisp_object &op) {
  source_position pos{st.in.logical_file_name, static_cast<size_t>(op.line_number_at_start)};
  remember_a_message(st.mlp, std::nullopt, string_of_object(op), null_context, &pos, nullptr,
                     savable_comment);
}

void lisp_line_comment(lisp_scanner_state &st, bool also_ff_cr) {
  script_input &in = st.in;
  in.last_comment_line = in.line_number;
  st.comment.start();
  int c;
  // The whole run of semicolons is dropped: ";;; Note" yields "Note".
  do c = in.do_getc();
  while (c == ';');
  for (; c != EOF && c != '\n'; c = in.do_getc()) {
    if (also_ff_cr && (c == '\f' || c == '\r')) break;
    if (st.comment.empty() && (c == ' ' || c == '\t')) continue;
    st.comment.add(c);
  }
  st.comment.line_end(0);
}

bool lisp_block_comment(lisp_scanner_state &st) {
  script_input &in = st.in;
  // Counts inner comments only: in "#| a #| b |# c |#" the first "|#" takes it from 1 to 0 and is
  // kept as text, the second ends the comment.
  int depth = 0;
  st.comment.start();
  int c = in.do_getc();
  while (c != EOF) {
    if (c == '|') {
      c = in.do_getc();
      if (c == '#') {
        if (depth == 0) {
          st.comment.line_end(0);
          in.last_comment_line = in.line_number;
          return true;
        }
        depth--;
        st.comment.add('|');
        st.comment.add('#');
        c = in.do_getc();
      } else
        st.comment.add('|');
      // C already holds the next byte and is examined again, so "||#" still closes.
      continue;
    }
    if (c == '#') {
      c = in.do_getc();
      if (c == '|') {
        st.comment.add('#');
        st.comment.add('|');
        depth++;
        c = in.do_getc();
      } else
        st.comment.add('#');
      continue;
    }
    if (!(st.comment.empty() && (c == ' ' || c == '\t'))) st.comment.add(c);
    if (c == '\n') {
      st.comment.line_end(1);
      st.comment.start();
    }
    c = in.do_getc();
  }
  // The unfinished last line is not handed on; completed lines already were.
  return false;
}
