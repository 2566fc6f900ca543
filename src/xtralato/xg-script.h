// Pieces that the script scanners are built from: a byte reader that counts
// lines, a buffer for one comment line, and the list reading of the Lisp
// family.  Each scanner keeps its own instances, so no
// two scanners share a buffer or a line counter.
#ifndef XG_SCRIPT_H
#define XG_SCRIPT_H

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-callshape.h"
#include "src/xtralato/xg-arglist-context.h"
#include "src/xtralato/xg-arglist-parser.h"
#include "src/xtralato/xg-comment.h"
#include "src/xtralato/xg-keywords.h"
#include "src/xtralato/xg-message.h"

// Nesting (lists, substitutions, quotes) deeper than this is read flat:
// the opener counts as a plain item, so hostile input cannot exhaust the
// call stack.
constexpr int script_nesting_limit = 1000;

// How deep the nesting of one file is.
struct nesting_limit {
  int depth = 0;
  bool warned = false;

  // False (with one warning per file) when one more level is too many.
  bool enter(const std::string &logical_file_name, int line_number);
  void leave() { depth--; }
};

// The file being read and its line markers.
struct script_input {
  FILE *fp = nullptr;
  std::string real_file_name;
  std::string logical_file_name;
  int line_number = 0;
  int last_comment_line = -1;
  int last_non_comment_line = -1;
  long position = 0;  // bytes read so far, pushback subtracted
  nesting_limit nesting;

  void begin(FILE *stream, const char *real_name, const char *logical_name);
  void end();

  // The next byte or EOF; a read error is fatal.
  int do_getc();
  // One byte of pushback (never EOF).
  void do_ungetc(int c);

  // At a newline outside comments and strings: a comment that code
  // followed belongs to nothing any more.
  void newline_seen() {
    if (last_comment_line < last_non_comment_line) savable_comment_reset();
  }
  void code_seen() { last_non_comment_line = line_number; }

  // False (with one warning per file) when one more level is too many.
  bool enter_nesting() { return nesting.enter(logical_file_name, line_number); }
  void leave_nesting() { nesting.leave(); }
};

// Holds one nesting level for its lifetime, when it could be entered.
struct nesting_guard {
  script_input &in;
  bool entered;
  explicit nesting_guard(script_input &input) : in(input), entered(input.enter_nesting()) {}
  ~nesting_guard() {
    if (entered) in.leave_nesting();
  }
  nesting_guard(const nesting_guard &) = delete;
  nesting_guard &operator=(const nesting_guard &) = delete;
};

// One comment line on its way to the comment store.  Callers skip leading
// blanks themselves (`empty` tells whether anything was added yet).
struct comment_line_buffer {
  std::string buffer;
  void start() { buffer.clear(); }
  void add(int c) { buffer.push_back(static_cast<char>(c)); }
  bool empty() const { return buffer.empty(); }
  // Drops CHARS_TO_REMOVE final bytes and trailing blanks, then hands the
  // line to the comment store.
  void line_end(size_t chars_to_remove = 0);
};

// ---- Lisp family ----

enum lisp_object_kind {
  obj_symbol,
  obj_string,
  obj_other,
  obj_dot,
  obj_close,
  obj_vector_close,
  obj_eof
};

struct lisp_object {
  lisp_object_kind kind = obj_other;
  std::string token;             // symbols and strings
  int line_number_at_start = 0;  // strings
  size_t keyword_start = 0;      // symbols: where the name to look up begins
};

// The text handed on for a symbol or string: like a C string, it ends at
// the first NUL byte.
inline std::string string_of_object(const lisp_object &op) { return std::string(op.token.c_str()); }

// The state a Lisp-family scanner shares with the list reader.
struct lisp_scanner_state {
  script_input in;
  comment_line_buffer comment;
  message_list *mlp = nullptr;
  flag_context_list_table_ty *flag_table = nullptr;
};

// Reads the elements of a list (after its opener) into OP, which becomes
// kind other.  READ_ELEMENT(op, context, index) reads one element.
template <typename ReadElement>
void read_lisp_list(lisp_scanner_state &st, const scanner_options &opts, flag_context outer_context,
                    ReadElement &&read_element, lisp_object *op) {
  flag_context_list_iterator_ty iterator = null_context_list_iterator;
  arglist_parser *parser = nullptr;
  for (int n = 0;; n++) {
    lisp_object inner;
    flag_context inner_context =
        n == 0 ? null_context
               : inherited_context(outer_context, flag_context_list_iterator_advance(&iterator));
    read_element(&inner, inner_context, n);
    if (inner.kind == obj_close || inner.kind == obj_eof) {
      if (parser != nullptr) arglist_parser_done(parser, n);
      st.in.code_seen();
      op->kind = obj_other;
      op->token.clear();
      return;
    }
    if (n == 0) {
      if (inner.kind == obj_symbol) {
        const std::string &name = inner.token;
        parser = arglist_parser_alloc(st.mlp, opts.lookup(name.substr(inner.keyword_start)));
        iterator = flag_context_list_iterator(
            flag_context_list_table_lookup(st.flag_table, name.data(), name.size()));
      } else
        iterator = null_context_list_iterator;
    } else if (inner.kind == obj_string && parser != nullptr) {
      arglist_parser_remember(parser, n, string_of_object(inner), inner_context,
                              st.in.logical_file_name.c_str(), inner.line_number_at_start,
                              savable_comment);
    }
  }
}

// A string literal seen with --extract-all (or marked for translation).
void remember_lisp_string(lisp_scanner_state &st, const lisp_object &op);

// After ';': the rest of the line goes to the comment store.  With
// ALSO_FF_CR a form feed or carriage return ends it too.
void lisp_line_comment(lisp_scanner_state &st, bool also_ff_cr);

// After '#' '|': a nested block comment, one comment line per source
// line.  False when the input ended inside it.
bool lisp_block_comment(lisp_scanner_state &st);

// The entry shared by the Lisp-family scanners: READ_TOP(op) reads one
// top-level object.
template <typename ReadTop>
void extract_lisp_family(lisp_scanner_state &st, scanner_options &opts,
                         std::initializer_list<const char *> default_keywords, FILE *fp,
                         const char *real_filename, const char *logical_filename,
                         flag_context_list_table_ty *flag_table, msgdomain_list *mdlp,
                         ReadTop &&read_top) {
  st.mlp = mdlp->items[0]->messages;
  st.flag_table = flag_table;
  st.in.begin(fp, real_filename, logical_filename);
  opts.init_keywords(default_keywords);
  for (;;) {
    lisp_object op;
    read_top(&op);
    if (op.kind == obj_eof || feof(fp)) break;
  }
  st.in.end();
}

#endif
