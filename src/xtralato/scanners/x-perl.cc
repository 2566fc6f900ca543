// The Perl scanner: a line reader that knows here-documents and POD, a
// prelexer that reads quote-like operators and variables (with lookups of
// the translation hashes), a lexer with a token stack, the processing of
// string bodies, and a recursive call parser.
#include "src/xtralato/scanners/x-perl.h"

#include <errno.h>
#include <error.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "lib/error-progname.h"
#include "lib/getline.h"
#include "lib/uniname.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/po-charset.h"
#include "src/xtralato/xg-encoding.h"
#include "src/xtralato/xg-mixed-string.h"
#include "src/xtralato/xg-script.h"
#include "src/xtralato/xtralato.h"

// ---- Options (for the whole run) ----

static scanner_options options;

// Sets the keyword in options, which the lexer and the call parser consult while they read, so it
// must be called before extract_perl runs.
void x_perl_keyword(const char *name) { options.keyword(name); }
void x_perl_extract_all() { options.extract_all = true; }

// Each spec is name, argument number and flag. The names with % and $ must match the strings that
// extract_variable and interpolate_keywords look up: $tralato{...} is looked up as "%tralato" and
// $tralato->{...} as "$tralato". The one argument of such a lookup is its key.
void init_flag_table_perl() {
  for (const char *spec : {"tralato:1:pass-perl-format",
                           "tralato:1:pass-perl-brace-format",
                           "%tralato:1:pass-perl-format",
                           "%tralato:1:pass-perl-brace-format",
                           "$tralato:1:pass-perl-format",
                           "$tralato:1:pass-perl-brace-format",
                           "dtralato:2:pass-perl-format",
                           "dtralato:2:pass-perl-brace-format",
                           "dctralato:2:pass-perl-format",
                           "dctralato:2:pass-perl-brace-format",
                           "ntralato:1:pass-perl-format",
                           "ntralato:2:pass-perl-format",
                           "ntralato:1:pass-perl-brace-format",
                           "ntralato:2:pass-perl-brace-format",
                           "dntralato:2:pass-perl-format",
                           "dntralato:3:pass-perl-format",
                           "dntralato:2:pass-perl-brace-format",
                           "dntralato:3:pass-perl-brace-format",
                           "dcntralato:2:pass-perl-format",
                           "dcntralato:3:pass-perl-format",
                           "dcntralato:2:pass-perl-brace-format",
                           "dcntralato:3:pass-perl-brace-format",
                           "tralato_noop:1:pass-perl-format",
                           "tralato_noop:1:pass-perl-brace-format",
                           "printf:1:perl-format",
                           "sprintf:1:perl-format"})
    xtralato_record_flag(spec);
}

namespace {

// The kinds matter in two places: prefer_regexp_over_division decides from the previous kind what
// a slash means, and extract_balanced drives its call parsing from them. An object is a $variable
// whose following arrow has already been consumed; a regex_op carries no text.
enum token_type {
  token_type_eof,
  token_type_lparen,
  token_type_rparen,
  token_type_comma,
  token_type_fat_comma,
  token_type_dereference,
  token_type_semicolon,
  token_type_lbrace,
  token_type_rbrace,
  token_type_lbracket,
  token_type_rbracket,
  token_type_string,
  token_type_number,
  token_type_named_op,
  token_type_variable,
  token_type_object,
  token_type_symbol,
  token_type_regex_op,
  token_type_dot,
  token_type_other
};

// Tells extract_quotelike_pass3 how much of a body to decode: nothing for a here-document with a
// single-quoted tag, only doubled backslashes for q, the full set of escapes for qq.
enum string_sub_type { string_type_verbatim, string_type_q, string_type_qq };
enum symbol_sub_type { symbol_type_none, symbol_type_sub, symbol_type_function };

// One token, owned by whoever took it from the lexer until it is freed or put back. sub_type holds
// a string_sub_type or a symbol_sub_type, depending on type.
struct token_ty {
  token_type type = token_type_eof;
  // The kind of the token before this one; collect_message needs it to judge a slash after a dot.
  token_type last_type = token_type_eof;
  int sub_type = 0;
  std::string string;
  refcounted_comment_list *comment = nullptr;  // strings
  int line_number = 0;
};

// The comment reference is dropped only while the type is still string. Code that turns a string
// token into another kind must therefore drop the reference itself first, as the prelexer does for
// regular expressions.
void free_token(token_ty *tp) {
  if (tp == nullptr) return;
  if (tp->type == token_type_string) drop_reference(tp->comment);
  delete tp;
}

bool is_whitespace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_hex(int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// The caller must have checked is_hex. Or-ing 0x20 folds upper case to lower: 'F' becomes 'f', and
// 'f' - 'a' + 10 gives 15.
int hex_value(int c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// After something that ends a value a slash divides, as in $x / 2; elsewhere it opens a pattern,
// as in split /,/. Symbols count as the second case, so lex_raw records a different last kind for
// method names and for builtins that take no argument.
bool prefer_regexp_over_division(token_type type) {
  switch (type) {
    case token_type_rparen:
    case token_type_rbrace:
    case token_type_rbracket:
    case token_type_string:
    case token_type_number:
    case token_type_variable:
    case token_type_object:
    case token_type_regex_op:
      return false;
    default:
      return true;
  }
}

// Sets the source encoding to UTF-8 for the messages handed over: every
// text was converted as it was read.
struct utf8_messages {
  source_encoding_utf8_scope scope;
};

// The state for one input file. Control goes down from extract_balanced through x_perl_lex,
// lex_raw and x_perl_prelex to the phase readers, and comes back up when extract_variable runs
// extract_balanced on a subscript. All these levels share the line buffer and the token stack, so
// a nested reader must leave both exactly where its caller expects to go on.
struct perl_scanner {
  FILE *fp = nullptr;
  std::string real_file_name;
  std::string logical_file_name;
  std::string linebuf;
  // Index of the next byte to read in linebuf; when it reaches the size, the next read loads a new
  // line.
  size_t linepos = 0;
  int line_number = 0;
  // Lines that here-documents took from the file beyond the current line. They are added to
  // line_number only at the next phase1_getc.
  int eaten_here = 0;
  // Set at the real end and also at __END__ or __DATA__; from then on phase1_getc returns EOF.
  bool end_of_file = false;
  // This and the next field are compared at each newline the prelexer meets, to decide whether the
  // saved comments still belong to the code that follows.
  int last_comment_line = -1;
  int last_non_comment_line = -1;
  // Starts as a semicolon because the file begins like a new statement: POD on the first line is
  // recognised, and a leading slash opens a pattern.
  token_type last_token_type = token_type_semicolon;
  // Tokens put back, owned by the stack and read last in, first out. Two tokens must be put back
  // in reverse order of reading.
  std::vector<token_ty *> token_stack;
  flag_context_list_table_ty *flag_table = nullptr;
  message_list *mlp = nullptr;
  nesting_limit nesting;

  bool read_line(std::string *line);
  int phase1_getc();
  void phase1_ungetc(int c);
  int phase2_getc();
  void phase2_ungetc(int c) { phase1_ungetc(c); }
  int skip_whitespace_and_comments();

  std::string get_here_document(const std::string &delimiter);
  void skip_pod();
  std::string extract_quotelike_pass1(int delim);
  std::string extract_quotelike_pass1_utf8(int delim);
  void extract_quotelike(token_ty *tp, int delim);
  void extract_triple_quotelike(token_ty *tp, int delim, bool interpolate);
  int read_delimiter();
  void skip_modifiers();
  void extract_variable(token_ty *tp, int first);
  void x_perl_prelex(token_ty *tp);
  token_ty *lex_raw();
  token_ty *x_perl_lex();
  void x_perl_unlex(token_ty *tp) {
    if (tp != nullptr) token_stack.push_back(tp);
  }

  // The format attribute counts the implicit object as argument 1, hence 3 and 4. A nonzero level
  // ends the program after the message; with 0 the call returns and reading goes on.
  void diagnose(int level, const char *format, ...) __attribute__((format(printf, 3, 4)));
  void extract_quotelike_pass3(token_ty *tp, int error_level);
  void interpolate_keywords(const std::string &body, int lineno);
  std::string collect_message(token_ty *tp, int error_level);
  // Reads tokens up to delim and returns true only at the end of input. It takes over argparser:
  // each way out passes the current parser to arglist_parser_done. With eat_delim false the
  // closing token goes back for the outer level, which waits for the same one; comma_delim makes a
  // comma end the reading too, and that comma is put back as well.
  bool extract_balanced(token_type delim, bool eat_delim, bool comma_delim,
                        flag_context outer_context, flag_context_list_iterator_ty context_iter,
                        int arg, arglist_parser *argparser);
  // False means the limit is reached; the caller must then skip the nested reading and must not
  // give a level back.
  bool enter_nesting() { return nesting.enter(logical_file_name, line_number); }
  // Gives the level back once the nested reading is done; MORE is its result.
  bool left_nesting(bool more) {
    nesting.leave();
    return more;
  }
};

// The buffer is static, so it is reused for later lines and by later scanners; the line is copied
// out before the next call. "ab\r\n" becomes "ab\n". The last line of a file may come without a
// newline. A read error ends the program, while a plain end of file returns false.
bool perl_scanner::read_line(std::string *line) {
  static char *buf = nullptr;
  static size_t bufsize = 0;
  ssize_t n = rpl_getline(&buf, &bufsize, fp);
  if (n < 0) {
    if (ferror(fp))
      error(EXIT_FAILURE, errno, _("error while reading \"%s\""), real_file_name.c_str());
    return false;
  }
  line->assign(buf, n);
  if (line->size() >= 2 && (*line)[line->size() - 2] == '\r' && line->back() == '\n') {
    line->pop_back();
    line->back() = '\n';
  }
  return true;
}

int perl_scanner::phase1_getc() {
  line_number += eaten_here;
  eaten_here = 0;
  if (end_of_file) return EOF;
  if (linepos >= linebuf.size()) {
    if (!read_line(&linebuf)) {
      linebuf.clear();
      linepos = 0;
      end_of_file = true;
      return EOF;
    }
    linepos = 0;
    line_number++;
  }
  // The cast keeps bytes from 0x80 up positive, so byte 0xFF cannot be mistaken for EOF and tests
  // such as c >= 0x80 work.
  return (unsigned char)linebuf[linepos++];
}

void perl_scanner::phase1_ungetc(int c) {
  // At the end of the input every read gives EOF anyway.
  if (c == EOF || end_of_file) return;
  // Nothing is stored: putting back only moves the index, so c must be the byte just read.
  // Stepping back over the start of a line is impossible because the previous line is gone from
  // the buffer.
  if (linepos == 0) abort();
  linepos--;
}

// Reads a comment as if it were just its newline, or EOF, and saves its text on the way. Only the
// first # and the blanks after it are removed, so "## note" is saved as "# note". Code that must
// see a # as a delimiter has to use phase1_getc instead.
int perl_scanner::phase2_getc() {
  int c = phase1_getc();
  if (c != '#') return c;
  int lineno = line_number;
  do c = phase1_getc();
  while (c == ' ' || c == '\t' || c == '\f' || c == '\r');
  std::string text;
  while (c != '\n' && c != EOF) {
    text += (char)c;
    c = phase1_getc();
  }
  std::string utf8 =
      from_current_source_encoding(text, lc_comment, logical_file_name.c_str(), lineno);
  savable_comment_add(utf8.c_str());
  last_comment_line = lineno;
  return c;
}

// A comment comes back as its newline, which is whitespace, so the loop runs over whole comment
// lines as well and their text is saved.
int perl_scanner::skip_whitespace_and_comments() {
  int c;
  do c = phase2_getc();
  while (is_whitespace(c));
  return c;
}

// Takes whole lines straight from the file and leaves linebuf alone, so the rest of the line with
// the tag is still read afterwards as code. A missing terminator is reported without stopping, and
// the text gathered so far is returned.
std::string perl_scanner::get_here_document(const std::string &delimiter) {
  std::string result;
  std::string line;
  for (;;) {
    if (!read_line(&line)) {
      error_with_progname = false;
      error(0, 0, _("%s:%d: can't find string terminator \"%s\" anywhere before EOF"),
            real_file_name.c_str(), line_number, delimiter.c_str());
      error_with_progname = true;
      return result;
    }
    eaten_here++;
    // line_number still stands at the line with the tag, so adding the lines taken so far gives
    // the number of this one.
    line = from_current_source_encoding(line, lc_string, logical_file_name.c_str(),
                                        line_number + eaten_here);
    if (line.size() >= 2 && line[line.size() - 2] == '\r' && line.back() == '\n') {
      line.pop_back();
      line.back() = '\n';
    }
    size_t len = line.size();
    if (len > 0 && line[len - 1] == '\n') len--;
    // The terminator must be the whole line apart from its newline: for END, neither "ENDS" nor an
    // indented "  END" matches. It may be the last line of the file without a newline.
    if (line.compare(0, len, delimiter) == 0 && len == delimiter.size()) return result;
    result += line;
  }
}

// Drops the rest of the current line and then whole lines up to and including one that starts with
// =cut, or to the end of the file. It reads past phase1_getc, so it has to keep line_number
// itself, and it empties the buffer to make the next read load a fresh line.
void perl_scanner::skip_pod() {
  line_number += eaten_here;
  eaten_here = 0;
  linepos = linebuf.size();
  std::string line;
  while (read_line(&line)) {
    line_number++;
    if (line.compare(0, 4, "=cut") == 0) break;
  }
  linebuf.clear();
  linepos = 0;
}

// The body with both delimiters; only the bracket pairs nest.  Nesting is
// counted rather than recursed into.
std::string perl_scanner::extract_quotelike_pass1(int delim) {
  int counter_delim;
  switch (delim) {
    case '(':
      counter_delim = ')';
      break;
    case '<':
      counter_delim = '>';
      break;
    case '[':
      counter_delim = ']';
      break;
    case '{':
      counter_delim = '}';
      break;
    default:
      counter_delim = delim;
      break;
  }
  bool nests = counter_delim != delim;
  std::string buf(1, (char)delim);
  // Counts the inner pairs still open. In q{a{b}c} the inner { raises it to 1, the first } lowers
  // it to 0 and is kept as text, and the second } finds 0 and ends the body.
  size_t depth = 0;
  for (;;) {
    int c = phase1_getc();
    if (c == EOF) break;
    if (c == counter_delim) {
      buf += (char)c;
      if (depth == 0) return buf;
      depth--;
      continue;
    }
    if (nests && c == delim) {
      buf += (char)c;
      depth++;
      continue;
    }
    // An escaped delimiter loses its backslash and does not count for nesting. A doubled backslash
    // stays doubled, so that extract_quotelike_pass3 can still tell an escaped backslash followed
    // by n from a newline escape. Before another character the backslash is kept and the character
    // is read again by the loop.
    if (c == '\\') {
      c = phase1_getc();
      if (c == '\\') {
        buf += "\\\\";
      } else if (c == delim || c == counter_delim) {
        buf += (char)c;
      } else {
        buf += '\\';
        phase1_ungetc(c);
      }
      continue;
    }
    buf += (char)c;
  }
  // The closing delimiters that the input lacks.
  for (; depth > 0; depth--) buf += (char)counter_delim;
  // Added even at depth 0, so a body cut off by the end of input still has both delimiters.
  // Callers rely on this when they strip one character from each end: "(a(b" comes back as
  // "(a(b))".
  buf += (char)counter_delim;
  return buf;
}

std::string perl_scanner::extract_quotelike_pass1_utf8(int delim) {
  // Taken before the body is read, because the body may span several lines and conversion messages
  // should name its start.
  int lineno = line_number;
  std::string s = extract_quotelike_pass1(delim);
  return from_current_source_encoding(s, lc_string, logical_file_name.c_str(), lineno);
}

// Leaves sub_type to the caller. The token takes a reference to the comments saved so far; a
// caller that changes the type away from string has to release it.
void perl_scanner::extract_quotelike(token_ty *tp, int delim) {
  std::string s = extract_quotelike_pass1_utf8(delim);
  tp->type = token_type_string;
  tp->string = s.substr(1, s.size() - 2);
  tp->comment = add_reference(savable_comment);
}

// Reads the two bodies of s, y or tr. Neither ends up in the token; they are only searched for
// translation lookups, if interpolate is set. The type is set first so that the early return
// leaves a usable token.
void perl_scanner::extract_triple_quotelike(token_ty *tp, int delim, bool interpolate) {
  tp->type = token_type_regex_op;
  int lineno = line_number;
  std::string s = extract_quotelike_pass1_utf8(delim);
  if (interpolate) interpolate_keywords(s.substr(1, s.size() - 2), lineno);
  // After a bracketed first body the second one has an opening delimiter of its own, possibly of
  // another kind and after whitespace or comments, as in s{a} {b}. A # directly after the bracket
  // is a delimiter; after whitespace it starts a comment.
  if (delim == '(' || delim == '<' || delim == '[' || delim == '{') {
    delim = phase1_getc();
    if (is_whitespace(delim)) delim = skip_whitespace_and_comments();
    if (delim == EOF) return;
  } else {
    // The same delimiter goes on: the second body starts after it.
    phase1_ungetc(delim);
  }
  lineno = line_number;
  s = extract_quotelike_pass1_utf8(delim);
  if (interpolate) interpolate_keywords(s.substr(1, s.size() - 2), lineno);
}

// The delimiter after a quote-like word; whitespace and comments before it
// are skipped.
int perl_scanner::read_delimiter() {
  // The first byte is read raw on purpose: in q#text# the # is the delimiter, while in "q #" it
  // starts a comment.
  int c = phase1_getc();
  if (is_whitespace(c)) c = skip_whitespace_and_comments();
  return c;
}

void perl_scanner::skip_modifiers() {
  int c;
  do c = phase1_getc();
  while (c >= 'a' && c <= 'z');
  phase1_ungetc(c);
}

// The colon and the apostrophe are included because both separate package names, as in $Foo::bar.
// Bytes from 0x80 up belong to names in a multibyte encoding. EOF is negative and matches nothing.
bool is_name_char(int c) {
  return is_letter(c) || is_digit(c) || c == '_' || c == ':' || c == '\'' || c >= 0x80;
}

// Runs the call parser over a subscript; false at the end of input.  Past
// the nesting limit the subscript is left to the caller's reading.
#define NESTED(call) (enter_nesting() ? left_nesting(!(call)) : true)

// Reads a variable with its subscripts, so that lookups in translation hashes and calls inside
// subscripts are found. The sigils come first, then a name or a {...} block, then the test for a
// keyword hash, and last the remaining subscripts. Three forms are looked up: $tralato{k} as
// "%tralato", $tralato->{k} and $$tralato{k} as "$tralato".
void perl_scanner::extract_variable(token_ty *tp, int first) {
  std::string buf;
  int c = first;
  while (c == '$' || c == '*' || c == '#' || c == '@' || c == '%') {
    buf += (char)c;
    c = phase1_getc();
  }
  if (c == EOF) {
    tp->type = token_type_eof;
    return;
  }
  bool maybe_hash_value = false, maybe_hash_deref = false;
  if (buf == "$") {
    maybe_hash_value = true;
  } else if (buf == "$$") {
    // With no name or block after it, $$ is the variable for the process id.
    if (c != '{' && !is_name_char(c)) {
      tp->type = token_type_variable;
      tp->string = buf;
      phase1_ungetc(c);
      return;
    }
    maybe_hash_deref = true;
    buf = "$";
  }
  if (c == '{') {
    // The block in ${...} or @{...} is code, so the call parser reads it up to its closing brace.
    // It gets no shapes: only keyword calls inside it can yield messages.
    bool more =
        NESTED(extract_balanced(token_type_rbrace, true, false, null_context,
                                null_context_list_iterator, 1, arglist_parser_alloc(mlp, nullptr)));
    if (!more) {
      tp->type = token_type_eof;
      return;
    }
    buf += '{';
  } else {
    bool any = false;
    while (is_name_char(c)) {
      buf += (char)c;
      any = true;
      c = phase1_getc();
    }
    // A variable such as $! or $/ has one punctuation character as its name. It must be taken
    // here; left in the input, the slash of $/ could be read as the start of a pattern. Whitespace
    // is no name and goes back.
    if (!any && c != EOF && !is_whitespace(c))
      buf += (char)c;
    else
      phase1_ungetc(c);
  }
  tp->type = token_type_variable;
  tp->string = buf;

  if (maybe_hash_value || maybe_hash_deref) {
    bool is_dereference = false;
    c = skip_whitespace_and_comments();
    bool c_pending = true;  // c is read and not put back
    if (c == '-') {
      int c2 = phase1_getc();
      bool dropped_newline = false;
      // The arrow may be split over two lines. This has to be remembered, because after the
      // newline the buffer holds the new line and the '-' can no longer be put back.
      if (c2 == '\n') {
        dropped_newline = true;
        c2 = phase1_getc();
      }
      if (c2 == '>') {
        is_dereference = true;
        c = skip_whitespace_and_comments();
      } else {
        phase1_ungetc(c2);
        if (!dropped_newline) phase1_ungetc('-');
        // The character after the name has been dealt with, so it must not be put back a second
        // time below.
        c_pending = false;
      }
    }
    // $name{k} reads an element of %name, so the sigil changes for the lookup; with an arrow $name
    // is a reference and keeps its sigil. The arrow itself is consumed here, so the object type is
    // what tells lex_raw that the next word is a method name.
    if (maybe_hash_value && is_dereference)
      tp->type = token_type_object;
    else if (maybe_hash_value)
      tp->string[0] = '%';
    if (c_pending && c == '{' && options.lookup(tp->string) != nullptr) {
      flag_context_list_iterator_ty context_iter = flag_context_list_iterator(
          flag_context_list_table_lookup(flag_table, tp->string.data(), tp->string.size()));
      // Two tokens are enough to recognise a bare key such as {key}: a word and the closing brace.
      // Named operators count as words here, so {if} works too. The key is remembered at once,
      // since no argument parser is involved.
      token_ty *t1 = x_perl_lex();
      token_ty *t2 = x_perl_lex();
      if ((t1->type == token_type_symbol || t1->type == token_type_named_op) &&
          t2->type == token_type_rbrace) {
        flag_context context =
            inherited_context(null_context, flag_context_list_iterator_advance(&context_iter));
        source_position pos{logical_file_name, (size_t)line_number};
        {
          utf8_messages utf8;
          remember_a_message(mlp, std::nullopt, t1->string, context, &pos, nullptr,
                             savable_comment);
        }
        free_token(t1);
        free_token(t2);
      } else {
        // The token read last goes back first, so that the parser below sees them in their
        // original order.
        x_perl_unlex(t2);
        x_perl_unlex(t1);
        // Any other key is read like a call whose first argument is the message, which also covers
        // keys joined with dots. The parser is given a pointer to this local object, so the nested
        // reading has to finish inside this block.
        callshapes shapes;
        shapes.keyword = tp->string;
        shapes.shapes.emplace_back();  // message = argument 1
        bool more = NESTED(extract_balanced(token_type_rbrace, true, false, null_context,
                                            context_iter, 1, arglist_parser_alloc(mlp, &shapes)));
        if (!more) return;
      }
    } else if (c_pending) {
      phase1_ungetc(c);
    }
  }

  // Further subscripts and arrows.
  for (;;) {
    c = phase1_getc();
    if (c == '-') {
      int c2 = phase1_getc();
      bool dropped_newline = false;
      if (c2 == '\n') {
        dropped_newline = true;
        c2 = phase1_getc();
      }
      if (c2 == '>') continue;
      phase1_ungetc(c2);
      // The '-' is an operator of its own, read again by the caller while
      // it is still in the line buffer.
      if (!dropped_newline) phase1_ungetc('-');
      return;
    }
    // Subscripts are code as well: in $h{tralato("a")} the inner call has to be found. The loop
    // then looks for more, as in $h{a}->[0]{b}.
    if (c == '[' || c == '{') {
      bool more = NESTED(extract_balanced(c == '[' ? token_type_rbracket : token_type_rbrace, true,
                                          false, null_context, null_context_list_iterator, 1,
                                          arglist_parser_alloc(mlp, nullptr)));
      if (!more) return;
      continue;
    }
    phase1_ungetc(c);
    return;
  }
}

// Builds one token from characters. The loop goes round again for input that gives no token:
// blanks, newlines, POD and an empty pair of parentheses.
void perl_scanner::x_perl_prelex(token_ty *tp) {
  for (;;) {
    tp->line_number = line_number;
    tp->last_type = last_token_type;
    int c = phase2_getc();
    // Set again because reading the character may have moved on to a new line.
    tp->line_number = line_number;
    switch (c) {
      case EOF:
        tp->type = token_type_eof;
        return;
      case '\n':
        if (last_comment_line < last_non_comment_line) savable_comment_reset();
        continue;
      case ' ':
      case '\t':
        continue;
      case '$':
      case '@':
      case '%':
      case '*':
        // In extract-all mode variables are not followed: the sigil becomes a token by itself and
        // the name after it is lexed as a word.
        if (!options.extract_all) {
          extract_variable(tp, c);
          return;
        }
        tp->type = token_type_other;
        return;
      default:
        break;
    }
    last_non_comment_line = tp->line_number;
    switch (c) {
      case '"':
      case '`':
        extract_quotelike(tp, c);
        tp->sub_type = string_type_qq;
        // Done here for each interpolating string, whether or not it is an argument of a keyword,
        // because a lookup embedded in the text is a message of its own. The body is still
        // undecoded, as the search expects.
        interpolate_keywords(tp->string, tp->line_number);
        return;
      case '\'':
        extract_quotelike(tp, c);
        tp->sub_type = string_type_q;
        return;
      case '(': {
        int c2 = phase2_getc();
        // An empty pair gives no token at all. With a space between the parentheses it does not
        // match, and both are returned.
        if (c2 == ')') continue;
        phase2_ungetc(c2);
        tp->type = token_type_lparen;
        return;
      }
      case ')':
        tp->type = token_type_rparen;
        return;
      case ',':
        tp->type = token_type_comma;
        return;
      case ';':
        tp->type = token_type_semicolon;
        return;
      case '{':
        tp->type = token_type_lbrace;
        return;
      case '}':
        tp->type = token_type_rbrace;
        return;
      case '[':
        tp->type = token_type_lbracket;
        return;
      case ']':
        tp->type = token_type_rbracket;
        return;
      case '=': {
        // Index 1 means that the = was the first byte of its line. This has to be noted before the
        // next read changes linepos.
        bool line_start = linepos == 1;
        int c2 = phase1_getc();
        if (c2 == '>') {
          tp->type = token_type_fat_comma;
          return;
        }
        // POD can begin only where a statement can, at the start of a line and with a letter next.
        // Elsewhere a = at the start of a line continues an assignment.
        if (line_start &&
            (last_token_type == token_type_semicolon || last_token_type == token_type_rbrace) &&
            is_letter(c2)) {
          skip_pod();
          continue;
        }
        phase1_ungetc(c2);
        tp->type = token_type_other;
        return;
      }
      case '-': {
        int c2 = phase1_getc();
        if (c2 == '>') {
          tp->type = token_type_dereference;
          return;
        }
        // A letter right after the minus is swallowed as a file test. Otherwise the s in "-s
        // $file" would be read as the start of a substitution.
        if (!is_letter(c2)) phase1_ungetc(c2);
        tp->type = token_type_other;
        return;
      }
      case '<': {
        int c2 = phase1_getc();
        if (c2 != '<') {
          phase1_ungetc(c2);
          tp->type = token_type_other;
          return;
        }
        int c3 = phase1_getc();
        if (c3 == '"' || c3 == '\'') {
          std::string d = extract_quotelike_pass1(c3);
          std::string delimiter = d.substr(1, d.size() - 2);
          tp->type = token_type_string;
          tp->string = get_here_document(delimiter);
          tp->sub_type = c3 == '"' ? string_type_qq : string_type_verbatim;
          tp->comment = add_reference(savable_comment);
          // The lines of the body are not yet in line_number, so adding 1 gives the first line of
          // the body.
          tp->line_number = line_number + 1;
          if (c3 == '"') interpolate_keywords(tp->string, tp->line_number);
          return;
        }
        if (is_letter(c3) || c3 == '_') {
          std::string delimiter;
          int c4 = c3;
          while (is_letter(c4) || is_digit(c4) || c4 == '_' || c4 >= 0x80) {
            delimiter += (char)c4;
            c4 = phase1_getc();
          }
          if (c4 == EOF) {
            tp->type = token_type_eof;
            return;
          }
          phase1_ungetc(c4);
          tp->type = token_type_string;
          tp->string = get_here_document(delimiter);
          // A tag without quotes interpolates just like one in double quotes.
          tp->sub_type = string_type_qq;
          tp->comment = add_reference(savable_comment);
          tp->line_number = line_number + 1;
          interpolate_keywords(tp->string, tp->line_number);
          return;
        }
        tp->type = token_type_other;
        return;
      }
      case '/':
      case '?':
        if (prefer_regexp_over_division(last_token_type)) {
          extract_quotelike(tp, c);
          interpolate_keywords(tp->string, tp->line_number);
          // The type is about to stop being string, and free_token would then leave this reference
          // behind. The text is cleared since only the kind of the token matters from here on.
          drop_reference(tp->comment);
          tp->comment = nullptr;
          tp->string.clear();
          tp->type = token_type_regex_op;
          skip_modifiers();
          return;
        }
        if (c == '/') {
          // A // after a value is one operator. Left in the input, the second slash would follow a
          // token of kind other and open a pattern.
          int c2 = phase1_getc();
          if (c2 != '/') phase1_ungetc(c2);
        }
        tp->type = token_type_other;
        return;
      case '.': {
        int c2 = phase1_getc();
        if (c2 == '.') {
          tp->type = token_type_other;
          return;
        }
        phase1_ungetc(c2);
        // Before a digit the dot belongs to a number such as .5 and is read as a word below. A
        // word does not take in further dots, so 1.5 comes out as the two numbers 1 and .5.
        if (!is_digit(c2)) {
          tp->type = token_type_dot;
          return;
        }
        break;
      }
      default:
        break;
    }
    if (!(c == '.' || is_digit(c) || is_letter(c) || c == '_')) {
      tp->type = token_type_other;
      return;
    }
    // A word.
    std::string word(1, (char)c);
    for (;;) {
      int c2 = phase1_getc();
      if (!(is_letter(c2) || is_digit(c2) || c2 == '_')) {
        phase1_ungetc(c2);
        break;
      }
      word += (char)c2;
    }
    if (word == "__END__" || word == "__DATA__") {
      // What follows is data, not code. Setting the flag makes later reads return EOF although the
      // file has more.
      end_of_file = true;
      tp->type = token_type_eof;
      return;
    }
    // Kept apart from symbols so that the call parser does not take "if" or "and" for a function
    // whose arguments follow.
    static const char *const named_ops[] = {"and", "cmp", "eq",  "if", "ge",     "gt",    "le",
                                            "lt",  "ne",  "not", "or", "unless", "while", "xor"};
    for (const char *op : named_ops)
      if (word == op) {
        tp->type = token_type_named_op;
        tp->string = word;
        return;
      }
    if (word == "s" || word == "y" || word == "tr" || word == "m" || word == "q" || word == "qq" ||
        word == "qx" || word == "qw" || word == "qr") {
      int delim = read_delimiter();
      if (delim == EOF) {
        tp->type = token_type_eof;
        return;
      }
      // A letter or digit is not taken as a delimiter, so the word is an ordinary name and the
      // character is read again.
      if (is_letter(delim) || is_digit(delim)) {
        phase1_ungetc(delim);
        tp->type = token_type_symbol;
        tp->string = word;
        return;
      }
      if (word == "s" || word == "y" || word == "tr") {
        // Translation lookups are not searched in y and tr, nor in a substitution delimited by
        // apostrophes, because Perl does not interpolate there.
        extract_triple_quotelike(tp, delim, word == "s" && delim != '\'');
        skip_modifiers();
        return;
      }
      extract_quotelike(tp, delim);
      if (word == "m") {
        if (delim != '\'') interpolate_keywords(tp->string, tp->line_number);
        drop_reference(tp->comment);
        tp->comment = nullptr;
        tp->string.clear();
        tp->type = token_type_regex_op;
        skip_modifiers();
      } else if (word == "q") {
        tp->sub_type = string_type_q;
      } else if (word == "qq" || word == "qx") {
        tp->sub_type = string_type_qq;
        interpolate_keywords(tp->string, tp->line_number);
      } else {
        drop_reference(tp->comment);
        tp->comment = nullptr;
        if (word == "qr") {
          tp->string.clear();
          tp->type = token_type_regex_op;
        } else {
          // A qw list is no single string, so it must not reach the parser as one; its words are
          // not messages.
          tp->type = token_type_symbol;
        }
      }
      return;
    }
    if (word[0] == '.' || is_digit(word[0])) {
      tp->type = token_type_number;
      return;
    }
    tp->type = token_type_symbol;
    tp->sub_type = word == "sub" ? symbol_type_sub : symbol_type_none;
    tp->string = word;
    return;
  }
}

// A token from the stack was already counted in last_token_type when it was first read, so it is
// returned without touching that state. Only fresh tokens update it.
token_ty *perl_scanner::lex_raw() {
  if (!token_stack.empty()) {
    token_ty *tp = token_stack.back();
    token_stack.pop_back();
    return tp;
  }
  token_ty *tp = new token_ty();
  x_perl_prelex(tp);
  tp->last_type = last_token_type;
  last_token_type = tp->type;
  if (tp->type == token_type_symbol) {
    static const char *const no_argument_builtins[] = {
        "wantarray",  "fork",      "getlogin",    "getppid",    "getpwent",    "getgrent",
        "gethostent", "getnetent", "getprotoent", "getservent", "setpwent",    "setgrent",
        "endpwent",   "endgrent",  "endhostent",  "endnetent",  "endprotoent", "endservent",
        "time",       "times",     "wait"};
    bool builtin = false;
    for (const char *b : no_argument_builtins)
      if (tp->string == b) builtin = true;
    // A word after an arrow is a method name, and the builtins listed take no argument. A slash
    // after either divides, as in $x->size / 2 or time / 2. Just the remembered kind changes; the
    // token stays a symbol.
    if (tp->last_type == token_type_dereference || tp->last_type == token_type_object || builtin)
      last_token_type = token_type_variable;
  }
  return tp;
}

// Looks one token ahead of a word to settle its meaning, then puts that token back. A word before
// => is a quoted string, so "tralato => 1" is no call. The name after sub is marked as a function,
// and the mark is still there when that token is read from the stack next time.
token_ty *perl_scanner::x_perl_lex() {
  token_ty *tp = lex_raw();
  if (tp->type == token_type_symbol || tp->type == token_type_named_op) {
    token_ty *next = lex_raw();
    if (next->type == token_type_fat_comma) {
      tp->type = token_type_string;
      tp->sub_type = string_type_q;
      tp->comment = add_reference(savable_comment);
    } else if (tp->type == token_type_symbol && tp->sub_type == symbol_type_sub &&
               next->type == token_type_symbol) {
      next->sub_type = symbol_type_function;
    } else if (tp->type == token_type_symbol &&
               (tp->sub_type == symbol_type_sub || tp->sub_type == symbol_type_function) &&
               next->type == token_type_lparen) {
      // Skips a prototype such as ($$;@) as raw characters; lexed normally, it would give strange
      // variables. The closing parenthesis goes back so that the opening one, already lexed, still
      // finds its partner.
      int c;
      do c = phase1_getc();
      while (c != EOF && c != ')');
      phase1_ungetc(c);
    }
    x_perl_unlex(next);
  }
  return tp;
}

// ---- String processing ----

void perl_scanner::diagnose(int level, const char *format, ...) {
  va_list args;
  va_start(args, format);
  char *text = nullptr;
  if (vasprintf(&text, format, args) < 0) xalloc_die();
  va_end(args);
  // Suppressed because the message begins with its own file and line; it is restored for the
  // messages after a warning.
  error_with_progname = false;
  error(level ? EXIT_FAILURE : 0, 0, "%s", text);
  error_with_progname = true;
  free(text);
}

void append_code_point(std::string *s, unsigned int uc) {
  // Surrogates and values from 0x110000 up have no UTF-8 form and are dropped silently.
  if ((uc >= 0xD800 && uc < 0xE000) || uc >= 0x110000) return;
  uint8_t buf[6];
  int n = u8_uctomb(buf, (ucs4_t)uc, sizeof buf);
  if (n > 0) s->append((const char *)buf, n);
}

// Decodes the body in place according to sub_type. Delimiters and escaped delimiters were already
// handled by extract_quotelike_pass1, so only the remaining escapes are dealt with here.
void perl_scanner::extract_quotelike_pass3(token_ty *tp, int error_level) {
  if (tp->sub_type == string_type_verbatim) return;
  const std::string &in = tp->string;
  std::string out;
  if (tp->sub_type == string_type_q) {
    for (size_t i = 0; i < in.size(); i++) {
      // In q strings a doubled backslash becomes one; \n stays as two characters.
      if (in[i] == '\\' && i + 1 < in.size() && in[i + 1] == '\\') i++;
      out += in[i];
    }
    tp->string = out;
    return;
  }
  const char *file = real_file_name.c_str();
  bool lowercase = false, uppercase = false, quotemeta = false;
  size_t n = in.size();
  const unsigned char *s = (const unsigned char *)in.data();
  size_t i = 0;
  auto cased = [&](unsigned int uc) {
    if (uppercase && uc >= 'a' && uc <= 'z') return uc - 'a' + 'A';
    if (lowercase && uc >= 'A' && uc <= 'Z') return uc - 'A' + 'a';
    return uc;
  };
  while (i < n) {
    bool backslashed = false;
    int c = s[i];
    // A backslash as the very last character escapes nothing and is copied as it is.
    if (c == '\\' && i + 1 < n) {
      int e = s[i + 1];
      i += 2;
      switch (e) {
        case 't':
          out += '\t';
          continue;
        case 'n':
          out += '\n';
          continue;
        case 'r':
          out += '\r';
          continue;
        case 'f':
          out += '\f';
          continue;
        case 'b':
          out += '\b';
          continue;
        case 'a':
          out += '\a';
          continue;
        case 'e':
          out += '\x1b';
          continue;
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        // Up to three octal digits, the first of which is already in e: \101 gives 1*64 + 0*8 + 1
        // = 65, an A.
        case '7': {
          unsigned int v = e - '0';
          for (int k = 1; k < 3 && i < n && s[i] >= '0' && s[i] <= '7'; k++)
            v = v * 8 + (s[i++] - '0');
          append_code_point(&out, cased(v));
          continue;
        }
        case 'x': {
          unsigned int v = 0;
          if (i < n && s[i] == '{') {
            size_t close = in.find('}', i + 1);
            if (close == std::string::npos) {
              diagnose(error_level, _("%s:%d: missing right brace on \\x{HEXNUMBER}"), file,
                       line_number);
              i++;
              continue;
            }
            // Digits count up to the first character that is not hexadecimal, and the rest up to
            // the brace is skipped. The mask keeps the value within 31 bits while it is shifted.
            for (size_t k = i + 1; k < close && is_hex(s[k]); k++)
              v = (v << 4 | hex_value(s[k])) & 0x7fffffff;
            i = close + 1;
          } else {
            for (int k = 0; k < 2 && i < n && is_hex(s[i]); k++) v = v * 16 + hex_value(s[i++]);
          }
          append_code_point(&out, cased(v));
          continue;
        }
        case 'c':
          if (i < n) {
            unsigned int ch = s[i++];
            if (ch >= 'a' && ch <= 'z') ch = ch - 'a' + 'A';
            // A control character is the upper-case character with bit 0x40 flipped: A, 0x41,
            // gives 1 and [, 0x5B, gives 0x1B.
            out += (char)(ch ^ 0x40);
          }
          continue;
        case 'N': {
          if (i < n && s[i] == '{') {
            size_t close = in.find('}', i + 1);
            if (close != std::string::npos) {
              std::string name = in.substr(i + 1, close - i - 1);
              // An unknown name adds nothing to the text. Without a closing brace the index stays
              // where it is, and the braces are copied as ordinary text.
              ucs4_t uc = unicode_name_character(name.c_str());
              if (uc != UNINAME_INVALID) append_code_point(&out, uc);
              i = close + 1;
            }
          }
          continue;
        }
        case 'E':
          // Ends \L, \U and \Q together. \L and \U replace each other, whereas \Q can be combined
          // with either.
          lowercase = uppercase = quotemeta = false;
          continue;
        case 'L':
          lowercase = true;
          uppercase = false;
          continue;
        case 'U':
          uppercase = true;
          lowercase = false;
          continue;
        case 'Q':
          quotemeta = true;
          continue;
        case 'l':
        case 'u':
          // Affects just the next character and only ASCII letters. A byte from 0x80 up is part of
          // a multibyte character whose case cannot be changed bytewise; it is reported and left
          // out.
          if (i < n) {
            unsigned int ch = s[i++];
            if (ch >= 0x80) {
              diagnose(error_level,
                       e == 'l'
                           ? _("%s:%d: invalid interpolation (\"\\l\") of 8bit character \"%c\"")
                           : _("%s:%d: invalid interpolation (\"\\u\") of 8bit character \"%c\""),
                       file, line_number, (int)ch);
            } else {
              if (e == 'l' && ch >= 'A' && ch <= 'Z') ch = ch - 'A' + 'a';
              if (e == 'u' && ch >= 'a' && ch <= 'z') ch = ch - 'a' + 'A';
              out += (char)ch;
            }
          }
          continue;
        case '\\':
          out += '\\';
          continue;
        default:
          c = e;
          // Marks \$ and \@ as plain characters, so that the test for variables below lets them
          // through.
          backslashed = true;
          break;
      }
    } else {
      i++;
    }
    // \Qa.b gives a\.b, since everything but letters, digits and underscores gets a backslash.
    if (quotemeta && !(is_letter(c) || is_digit(c) || c == '_')) {
      out += '\\';
      backslashed = true;
    }
    // A message has to be a constant, so an unescaped $ or @ in it is an error. In extract-all
    // mode such strings are taken with the variable names left in the text.
    if (!backslashed && !options.extract_all && (c == '$' || c == '@')) {
      diagnose(error_level, _("%s:%d: invalid variable interpolation at \"%c\""), file, line_number,
               c);
      continue;
    }
    if (lowercase) {
      if (c >= 'A' && c <= 'Z')
        c = c - 'A' + 'a';
      else if (c >= 0x80)
        diagnose(error_level, _("%s:%d: invalid interpolation (\"\\L\") of 8bit character \"%c\""),
                 file, line_number, c);
    } else if (uppercase) {
      if (c >= 'a' && c <= 'z')
        c = c - 'a' + 'A';
      else if (c >= 0x80)
        diagnose(error_level, _("%s:%d: invalid interpolation (\"\\U\") of 8bit character \"%c\""),
                 file, line_number, c);
    }
    out += (char)c;
  }
  // A NUL from an escape ends the text.
  size_t nul = out.find('\0');
  if (nul != std::string::npos) out.resize(nul);
  tp->string = out;
}

// A small state machine that finds $name{key}, $name->{key} and $$name{key} inside an undecoded
// body. For $tralato{"x"} it goes from one_dollar through identifier, where "%tralato" is looked
// up at the brace, to wait_quote, dquote and wait_rbrace, and at the closing brace remembers x. A
// character that fits no form sends it back to initial. lineno is the line where the body starts
// and is advanced at newlines.
void perl_scanner::interpolate_keywords(const std::string &body, int lineno) {
  enum {
    initial,
    one_dollar,
    two_dollars,
    identifier,
    minus,
    wait_lbrace,
    wait_quote,
    dquote,
    squote,
    barekey,
    wait_rbrace
  } state = initial;
  std::string buffer;
  bool maybe_hash_deref = false;
  flag_context context = null_context;
  int key_line = lineno;
  auto is_identifier = [](int c) {
    return is_letter(c) || is_digit(c) || c == '_' || c == ':' || c == '\'' || c >= 0x80;
  };
  auto is_barekey = [](int c) { return is_letter(c) || is_digit(c) || c == '_' || c >= 0x80; };
  auto keyword_context = [&](const std::string &name) {
    flag_context_list_iterator_ty it = flag_context_list_iterator(
        flag_context_list_table_lookup(flag_table, name.data(), name.size()));
    return inherited_context(null_context, flag_context_list_iterator_advance(&it));
  };
  auto reset = [&]() {
    context = null_context;
    state = initial;
  };
  const unsigned char *s = (const unsigned char *)body.data();
  size_t n = body.size();
  for (size_t i = 0; i < n; i++) {
    int c = s[i];
    if (state == initial) buffer.clear();
    if (c == '\n') lineno++;
    switch (state) {
      case initial:
        // An escaped character cannot start a variable, so both bytes are skipped.
        if (c == '\\') {
          if (i + 1 >= n) return;
          i++;
          if (s[i] == '\n') lineno++;
        } else if (c == '$') {
          buffer = "$";
          maybe_hash_deref = false;
          state = one_dollar;
        }
        break;
      case one_dollar:
      case two_dollars:
        if (c == '$' && state == one_dollar) {
          // The second dollar is noted but not added to the buffer, so $$name{k} is looked up as
          // "$name", like $name->{k}.
          maybe_hash_deref = true;
          state = two_dollars;
        } else if (is_identifier(c)) {
          buffer += (char)c;
          state = identifier;
        } else {
          state = initial;
        }
        break;
      case identifier:
        if (c == '-') {
          if (options.lookup(buffer) != nullptr) {
            context = keyword_context(buffer);
            state = minus;
          } else
            state = initial;
        } else if (c == '{') {
          // The sigil changes only for $name{k}, an element of %name; a dereference keeps it.
          if (!maybe_hash_deref) buffer[0] = '%';
          if (options.lookup(buffer) != nullptr) {
            context = keyword_context(buffer);
            state = wait_quote;
          } else
            state = initial;
        } else if (is_identifier(c)) {
          buffer += (char)c;
        } else {
          state = initial;
        }
        break;
      case minus:
        if (c == '>')
          state = wait_lbrace;
        else
          reset();
        break;
      case wait_lbrace:
        if (c == '{')
          state = wait_quote;
        else
          reset();
        break;
      case wait_quote:
        if (is_whitespace(c)) break;
        // Whitespace before the key may contain newlines, so the message gets the line of the key
        // itself, not that of the variable.
        key_line = lineno;
        if (c == '\'') {
          buffer.clear();
          state = squote;
        } else if (c == '"') {
          buffer.clear();
          state = dquote;
        } else if (is_barekey(c)) {
          buffer.assign(1, (char)c);
          state = barekey;
        } else
          reset();
        break;
      case dquote:
      case squote: {
        int quote = state == dquote ? '"' : '\'';
        if (c == quote) {
          if (state == dquote) {
            token_ty t;
            t.type = token_type_string;
            t.sub_type = string_type_qq;
            t.string = buffer;
            extract_quotelike_pass3(&t, 1);
            buffer = t.string;
          }
          state = wait_rbrace;
        } else if (c == '\\') {
          if (i + 1 >= n) {
            reset();
            break;
          }
          int c2 = s[++i];
          if (c2 == '\n') lineno++;
          // An escaped quote becomes part of the key and loses its backslash. Other escapes are
          // kept for extract_quotelike_pass3.
          if (c2 == quote)
            buffer += (char)c2;
          else {
            buffer += '\\';
            buffer += (char)c2;
          }
        } else {
          buffer += (char)c;
        }
        break;
      }
      case barekey:
        if (is_barekey(c)) {
          buffer += (char)c;
          break;
        }
        if (is_whitespace(c)) {
          state = wait_rbrace;
          break;
        }
        if (c != '}') {
          reset();
          break;
        }
        // The character is a closing brace here, so it ends the bare key and completes the lookup
        // in one step.
        [[fallthrough]];
      case wait_rbrace:
        if (is_whitespace(c)) break;
        if (c == '}') {
          token_ty t;
          t.type = token_type_string;
          t.sub_type = string_type_qq;
          t.string = buffer;
          extract_quotelike_pass3(&t, 1);
          source_position pos{logical_file_name, (size_t)key_line};
          utf8_messages utf8;
          remember_a_message(mlp, std::nullopt, t.string, context, &pos, nullptr, savable_comment);
        }
        // Also reached when something other than a brace follows the key, such as a dot. Such a
        // key is not one constant, so nothing is remembered.
        reset();
        break;
    }
  }
}

// Decodes the string in tp and appends the strings joined to it with dots, so "ab" . 'cd' gives
// abcd. It reads characters directly to see whether a dot follows; whitespace, newlines and
// comments may stand between the parts.
std::string perl_scanner::collect_message(token_ty *tp, int error_level) {
  extract_quotelike_pass3(tp, error_level);
  std::string text = tp->string;
  for (;;) {
    int c = skip_whitespace_and_comments();
    if (c != '.') {
      phase2_ungetc(c);
      return text;
    }
    c = skip_whitespace_and_comments();
    phase2_ungetc(c);
    // Looks at the next character before lexing, because only a string can continue the text. A q
    // may also begin an ordinary word or a qw list; the token then turns out to be no string and
    // goes back.
    if (c == '"' || c == '\'' || c == '`' || c == 'q' ||
        ((c == '/' || c == '?') && prefer_regexp_over_division(tp->last_type))) {
      token_ty *qstring = x_perl_lex();
      if (qstring->type != token_type_string) {
        x_perl_unlex(qstring);
        return text;
      }
      extract_quotelike_pass3(qstring, error_level);
      text += qstring->string;
      free_token(qstring);
    } else {
      return text;
    }
  }
}

// ---- The call parser ----

bool perl_scanner::extract_balanced(token_type delim, bool eat_delim, bool comma_delim,
                                    flag_context outer_context,
                                    flag_context_list_iterator_ty context_iter, int arg,
                                    arglist_parser *argparser) {
  // Set by a symbol and valid for one token only: what follows the symbol decides whether it is a
  // call with or without parentheses. next_shapes and next_context_iter describe that same call.
  bool next_is_argument = false;
  const callshapes *next_shapes = nullptr;
  // Set once the current argument contains a parenthesised part. It is then an expression rather
  // than a plain literal, so later strings in it are ignored until a comma starts the next
  // argument.
  bool skip_until_comma = false;
  flag_context_list_iterator_ty next_context_iter = passthrough_context_list_iterator;
  // context_iter yields one set of flags per argument, so it is advanced here and then again at
  // each comma.
  flag_context inner_context =
      inherited_context(outer_context, flag_context_list_iterator_advance(&context_iter));
  auto clear = [&]() {
    next_is_argument = false;
    next_shapes = nullptr;
    next_context_iter = null_context_list_iterator;
  };
  auto done = [&](arglist_parser *ap, int n) {
    utf8_messages utf8;
    arglist_parser_done(ap, n);
  };

  for (;;) {
    token_ty *tp = x_perl_lex();

    // Tested before the pending call, so a word directly before the delimiter ends here without
    // opening an argument list.
    if (tp->type == delim) {
      done(argparser, arg);
      if (eat_delim)
        free_token(tp);
      else
        x_perl_unlex(tp);
      return false;
    }
    if (comma_delim && tp->type == token_type_comma) {
      done(argparser, arg);
      // The comma goes back because the outer level has to see it to move on to its own next
      // argument.
      x_perl_unlex(tp);
      return false;
    }

    if (next_is_argument && tp->type != token_type_lparen) {
      // A call without parentheses: its arguments run to the delimiter, or
      // to the next comma when every shape takes just one argument.
      x_perl_unlex(tp);
      // tralato "a", "b" takes just "a", because its shape has one argument; ntralato needs two
      // and therefore reads on to the delimiter. A function without shapes stops at the comma as
      // well.
      bool is_comma_delim = true;
      if (next_shapes != nullptr)
        for (const callshape &sh : next_shapes->shapes)
          if (sh.argnum1 > 1 || sh.argnum2 > 1 || sh.argnum_context > 1 || sh.argcount > 1)
            is_comma_delim = false;
      if (!enter_nesting()) {
        // The token is back on the stack. Forgetting the pending call makes the next round treat
        // it as an ordinary token; otherwise this branch would repeat forever.
        clear();
        continue;
      }
      bool eof = extract_balanced(delim, false, is_comma_delim, inner_context, next_context_iter, 1,
                                  arglist_parser_alloc(mlp, next_shapes));
      nesting.depth--;
      // The token was put back before the nested reading, so unlike in the other branches it must
      // not be freed here.
      if (eof) {
        done(argparser, arg);
        return true;
      }
      next_is_argument = false;
      next_shapes = nullptr;
      next_context_iter = null_context_list_iterator;
      continue;
    }

    switch (tp->type) {
      case token_type_symbol:
        next_shapes = options.lookup(tp->string);
        next_is_argument = true;
        next_context_iter = flag_context_list_iterator(
            flag_context_list_table_lookup(flag_table, tp->string.data(), tp->string.size()));
        break;

      case token_type_lparen:
        if (!enter_nesting()) {
          clear();
          break;
        }
        // After a name the parenthesis opens a call with its own parser, counted from argument 1.
        // Otherwise it only groups, and a clone of the current parser with the same argument
        // number lets the string in tralato(("x")) still count as argument 1.
        if (next_is_argument) {
          bool eof = extract_balanced(token_type_rparen, true, false, inner_context,
                                      next_context_iter, 1, arglist_parser_alloc(mlp, next_shapes));
          nesting.depth--;
          if (eof) {
            done(argparser, arg);
            free_token(tp);
            return true;
          }
        } else {
          bool eof = extract_balanced(token_type_rparen, true, false, inner_context,
                                      next_context_iter, arg, arglist_parser_clone(argparser));
          nesting.depth--;
          if (eof) {
            done(argparser, arg);
            free_token(tp);
            return true;
          }
        }
        clear();
        skip_until_comma = true;
        break;

      case token_type_rparen:
        clear();
        skip_until_comma = true;
        break;

      case token_type_comma:
      case token_type_fat_comma:
        // A parser that has decided is finished at once, and the arguments left over are read by
        // one without shapes, counted from 1 again.
        if (arglist_parser_decidedp(argparser, arg)) {
          done(argparser, arg);
          argparser = arglist_parser_alloc(mlp, nullptr);
          arg = 0;
        }
        arg++;
        inner_context =
            inherited_context(outer_context, flag_context_list_iterator_advance(&context_iter));
        clear();
        skip_until_comma = false;
        // Must follow clear, which sets the null iterator. At the start of an argument a
        // parenthesis just groups, so the flags of the argument have to pass through it.
        next_context_iter = passthrough_context_list_iterator;
        break;

      case token_type_string: {
        if (options.extract_all) {
          std::string text = collect_message(tp, 0);
          source_position pos{logical_file_name, (size_t)tp->line_number};
          utf8_messages utf8;
          remember_a_message(mlp, std::nullopt, text, inner_context, &pos, nullptr, tp->comment);
        } else if (!skip_until_comma) {
          bool wanted = false;
          // The string is decoded only if its position matters to one of the alternatives.
          // Decoding any other string would stop the run on something as ordinary as print "Hi
          // $name".
          for (const arglist_alternative &alt : argparser->alternatives)
            if (alt.argnum_context == arg || alt.argnum1 == arg || alt.argnum2 == arg)
              wanted = true;
          if (wanted) {
            std::string text = collect_message(tp, 1);
            utf8_messages utf8;
            arglist_parser_remember(argparser, arg, text, inner_context, logical_file_name.c_str(),
                                    tp->line_number, tp->comment);
          }
        }
        if (arglist_parser_decidedp(argparser, arg)) {
          done(argparser, arg);
          argparser = arglist_parser_alloc(mlp, nullptr);
        }
        clear();
        break;
      }

      case token_type_lbrace:
      case token_type_lbracket: {
        if (!enter_nesting()) {
          clear();
          break;
        }
        // Blocks, anonymous hashes and arrays start afresh: their strings are not arguments of the
        // call around them and inherit none of its flags, but keyword calls inside are still
        // found.
        bool eof = extract_balanced(
            tp->type == token_type_lbrace ? token_type_rbrace : token_type_rbracket, true, false,
            null_context, null_context_list_iterator, 1, arglist_parser_alloc(mlp, nullptr));
        nesting.depth--;
        if (eof) {
          done(argparser, arg);
          free_token(tp);
          return true;
        }
        clear();
        break;
      }

      case token_type_semicolon:
        // A statement ends here even inside an open parenthesis, so an unfinished call cannot
        // claim strings from later statements. The flags that came from outside are dropped for
        // the same reason.
        done(argparser, arg);
        argparser = arglist_parser_alloc(mlp, nullptr);
        outer_context = null_context;
        context_iter = null_context_list_iterator;
        clear();
        next_context_iter = passthrough_context_list_iterator;
        inner_context =
            inherited_context(outer_context, flag_context_list_iterator_advance(&context_iter));
        break;

      case token_type_eof:
        // Returning true makes each enclosing level finish its own parser and return in turn.
        done(argparser, arg);
        free_token(tp);
        return true;

      default:
        clear();
        break;
    }
    free_token(tp);
  }
}

}  // namespace

void extract_perl(FILE *fp, const char *real_filename, const char *logical_filename,
                  flag_context_list_table_ty *flag_table, msgdomain_list *mdlp) {
  perl_scanner s;
  s.fp = fp;
  s.real_file_name = real_filename;
  s.logical_file_name = logical_filename;
  // Messages go to the first domain of the list.
  s.mlp = mdlp->items[0]->messages;
  s.flag_table = flag_table;
  // The names with a sigil make lookups in the hash %tralato and through the reference $tralato
  // count as keywords. The numbers name the arguments for the message and, where there are two,
  // its plural.
  options.init_keywords({"tralato", "%tralato", "$tralato", "dtralato:2", "dctralato:2",
                         "ntralato:1,2", "dntralato:2,3", "dcntralato:2,3", "tralato_noop"});
  // A false result at the top level means that a closing brace without a partner was eaten;
  // reading then starts again behind it until the end of input gives true.
  while (!s.extract_balanced(token_type_rbrace, true, false, null_context,
                             null_context_list_iterator, 1, arglist_parser_alloc(s.mlp, nullptr))) {
  }
  // Tokens that were read ahead and put back may still be on the stack, which owns them.
  for (token_ty *tp : s.token_stack) free_token(tp);
}
