// The C-family scanner: the translation phases of C read as a stack of
// small layers, each with its own pushback, then a call parser over the
// resulting tokens.
#include "src/xtralato/scanners/x-c.h"

#include <errno.h>
#include <error.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/error-progname.h"
#include "libmoro/libmoro.h"
#include "src/xtralato/xg-arglist-callshape.h"
#include "src/xtralato/xg-arglist-parser.h"
#include "src/xtralato/xg-call-frame.h"
#include "src/xtralato/xg-comment.h"
#include "src/xtralato/xg-encoding.h"
#include "src/xtralato/xg-literalstring.h"
#include "src/xtralato/xg-message.h"
#include "src/xtralato/xg-pushback.h"
#include "src/xtralato/xtralato.h"

// ---- Options and keyword tables (for the whole run) ----

static bool extract_all = false;
static bool trigraphs = false;
// Stays true until -k alone rules the defaults out or init_keywords has loaded them. Clearing it
// after the load fills the tables once, although init_keywords is called for each file.
static bool default_keywords = true;
static keyword_table c_keywords;
static keyword_table objc_keywords;

void x_c_extract_all() { extract_all = true; }
void x_c_trigraphs() { trigraphs = true; }

// The keyword is the text from NAME up to END, and the argument numbers go into the shape. A null
// NAME enters nothing and turns the defaults off; words already in the table stay.
static void add_keyword(const char *name, keyword_table *table) {
  if (name == nullptr) {
    default_keywords = false;
    return;
  }
  const char *end;
  callshape shape;
  split_keywordspec(name, &end, &shape);
  // A qualified C++ name, or a spec whose item list did not parse, can
  // never match a single identifier token.
  if (memchr(name, ':', end - name) != nullptr) return;
  insert_keyword_callshape(table, name, end - name, &shape);
}

void x_c_keyword(const char *name) { add_keyword(name, &c_keywords); }
void x_objc_keyword(const char *name) { add_keyword(name, &objc_keywords); }

static const char *const default_keyword_specs[] = {
    "tralato",           "dtralato:2",      "dctralato:2",      "ntralato:1,2",
    "dntralato:2,3",     "dcntralato:2,3",  "tralato_noop",     "ptralato:1c,2",
    "dptralato:2c,3",    "dcptralato:2c,3", "nptralato:1c,2,3", "dnptralato:2c,3,4",
    "dcnptralato:2c,3,4"};
static const char *const default_objc_keyword_specs[] = {"NSLocalizedString", "_",
                                                         "NSLocalizedStaticString", "__"};

// Adds the defaults to the words given with -k instead of replacing them. Both tables get the
// tralato family, while the second list goes to Objective-C alone, so "_" is not a default keyword
// in C.
static void init_keywords() {
  if (!default_keywords) return;
  for (const char *spec : default_keyword_specs) {
    x_c_keyword(spec);
    x_objc_keyword(spec);
  }
  for (const char *spec : default_objc_keyword_specs) x_objc_keyword(spec);
  default_keywords = false;
}

// The arguments of the translation functions that carry a msgid or plural.
static const char *const translation_arguments[] = {
    "tralato:1",    "dtralato:2",   "dctralato:2",   "ntralato:1",   "ntralato:2",
    "dntralato:2",  "dntralato:3",  "dcntralato:2",  "dcntralato:3", "tralato_noop:1",
    "ptralato:2",   "dptralato:3",  "dcptralato:3",  "nptralato:2",  "nptralato:3",
    "dnptralato:3", "dnptralato:4", "dcnptralato:3", "dcnptralato:4"};

// With the flag "pass-c-format" the entry "ntralato:2" becomes "ntralato:2:pass-c-format". A
// function with two message arguments has two entries. A context argument has none: ptralato is
// listed with argument 2, where its keyword spec reads "1c,2".
static void record_translation_flags(const char *flag) {
  for (const char *arg : translation_arguments) {
    std::string spec = std::string(arg) + ":" + flag;
    xtralato_record_flag(spec.c_str());
  }
}

void init_flag_table_c() {
  record_translation_flags("pass-c-format");
  for (const char *spec :
       {"fprintf:2:c-format", "vfprintf:2:c-format", "printf:1:c-format", "vprintf:1:c-format",
        "sprintf:2:c-format", "vsprintf:2:c-format", "snprintf:3:c-format", "vsnprintf:3:c-format"})
    xtralato_record_flag(spec);
  record_translation_flags("pass-qt-format");
  record_translation_flags("pass-kde-format");
  record_translation_flags("pass-boost-format");
  xtralato_record_flag("format:1:boost-format");
}

// In "stringWithFormat::1:objc-format" the name is "stringWithFormat:", with its colon, followed
// by the argument number and the flag. extract_parenthesized appends the same colon before it
// looks a selector up, so the double colon is needed.
void init_flag_table_objc() {
  record_translation_flags("pass-objc-format");
  for (const char *spec :
       {"NSLocalizedString:1:pass-c-format", "NSLocalizedString:1:pass-objc-format",
        "_:1:pass-c-format", "_:1:pass-objc-format", "stringWithFormat::1:objc-format",
        "initWithFormat::1:objc-format", "stringByAppendingFormat::1:objc-format",
        "localizedStringWithFormat::1:objc-format", "appendFormat::1:objc-format"})
    xtralato_record_flag(spec);
}

void init_flag_table_zorc_internal() {
  record_translation_flags("pass-zorc-internal-format");
  record_translation_flags("pass-zorf-internal-format");
}

// ---- Tokens ----

namespace {

// Blank space and line ends are tokens of their own because phaseX_get needs them to find the
// start of a line. phase8b_get drops them once directives are dealt with.
enum pp_token_type {
  pp_character_constant,
  pp_eof,
  pp_eoln,
  pp_hash,
  pp_lparen,
  pp_rparen,
  pp_comma,
  pp_colon,
  pp_name,
  pp_number,
  pp_string_literal,
  pp_symbol,
  pp_objc_special,
  pp_white_space
};

// String literals and "@" tokens hold a counted reference in COMMENT. Destroying a token does not
// release it, so the holder must hand the token on, take the pointer over or call free_token.
struct pp_token {
  pp_token_type type = pp_eof;
  std::string string;                          // names and string literals
  refcounted_comment_list *comment = nullptr;  // string literals, "@"
  long long number = 0;
  int line_number = 0;
};

// The type decides whether a reference is dropped, so it must still be the one the token was read
// with.
void free_token(pp_token *tp) {
  if (tp->type == pp_string_literal || tp->type == pp_objc_special) drop_reference(tp->comment);
  tp->comment = nullptr;
  tp->string.clear();
}

enum call_token_type {
  ct_eof,
  ct_keyword,
  ct_symbol,
  ct_lparen,
  ct_rparen,
  ct_comma,
  ct_colon,
  ct_string_literal,
  ct_other
};

// SHAPES is set for keywords and points into the keyword table; COMMENT is an owned reference that
// comes with string literals. POS is written for these two types only, and for the others it keeps
// what an earlier token left there.
struct call_token {
  call_token_type type = ct_eof;
  const callshapes *shapes = nullptr;
  std::string string;
  refcounted_comment_list *comment = nullptr;
  source_position pos;
};

// The state of the file being scanned.
struct c_scanner {
  FILE *fp;
  std::string real_file_name;
  std::string logical_file_name;
  int line_number = 1;
  // Selects the Objective-C keyword table, makes "@" a special token and turns on the selector
  // handling at colons.
  bool objc_extensions = false;
  flag_context_list_table_ty *flag_table = nullptr;
  message_list *mlp = nullptr;

  // Counts the line ends that phase8b_get drops, so #line does not disturb it as it does
  // line_number. Line ends inside block comments and at the end of skipped directives are not
  // counted. The next two fields are values of this counter, with -1 for none yet.
  int newline_count = 0;
  int last_comment_line = -1;
  int last_non_comment_line = -1;

  pushback<int, 2> phase0_pushback;
  pushback<int, 2> phase1_pushback;
  pushback<int, 1> phase2_pushback;
  // Two places are needed: in "a/b" phase 4 looks past the '/' and gives back the 'b', then phase
  // 5 sees that the name has ended and gives back the '/' on top of it.
  pushback<int, 2> phase3_pushback;
  pushback<pp_token, 1> phase5_pushback;
  // Two places are needed: when a string is followed by "@" and a name, phase8c_get gives back the
  // name and phase8_get then gives back the "@". The last one in comes out first, which restores
  // the source order.
  pushback<pp_token, 2> phase6_pushback;
  bool middle_of_line = false;  // for recognising directives
  std::string comment_buffer;

  int phase0_getc();
  void phase0_ungetc(int c);
  int phase1_getc();
  void phase1_ungetc(int c);
  int phase2_getc();
  void phase2_ungetc(int c);
  int phase3_getc();
  void phase3_ungetc(int c);
  int phase4_getc();
  void phase4_ungetc(int c);
  void phase5_get(pp_token *tp);
  void phase5_unget(pp_token *tp);
  void phaseX_get(pp_token *tp);
  void phase6_get(pp_token *tp);
  void phase6_unget(pp_token *tp);
  void phase8a_get(pp_token *tp);
  void phase8b_get(pp_token *tp);
  void phase8c_get(pp_token *tp);
  void phase8_get(pp_token *tp);
  void x_c_lex(call_token *tp);
  bool extract_parenthesized(flag_context outer_context, flag_context_list_iterator_ty context_iter,
                             arglist_parser *ap);

  // A #line directive may start near the largest line number; counting
  // stops there instead of overflowing.
  void count_line() {
    if (line_number < INT_MAX) line_number++;
  }

  void block_comment();
  void line_comment();
  void skip_quoted(int quote, std::string *text);
  void handle_line_directive(const std::vector<pp_token> &tokens);
  void save_comment_line();
};

// Phase 0: bytes, with CR LF and lone CR read as LF.
int c_scanner::phase0_getc() {
  if (!phase0_pushback.empty()) return phase0_pushback.pop();
  int c = getc_unlocked(fp);
  // A read error ends the program here, so an EOF handed to the upper phases means the real end of
  // the file.
  if (c == EOF) {
    if (ferror(fp))
      error(EXIT_FAILURE, errno, _("error while reading \"%s\""), real_file_name.c_str());
    return EOF;
  }
  if (c == '\r') {
    int c2 = getc_unlocked(fp);
    if (c2 == EOF) {
      if (ferror(fp))
        error(EXIT_FAILURE, errno, _("error while reading \"%s\""), real_file_name.c_str());
    } else if (c2 != '\n')
      phase0_ungetc(c2);
    return '\n';
  }
  return c;
}

void c_scanner::phase0_ungetc(int c) {
  if (c != EOF) phase0_pushback.push(c);
}

// Phase 1: line splicing and line counting.
int c_scanner::phase1_getc() {
  if (!phase1_pushback.empty()) {
    int c = phase1_pushback.pop();
    // phase1_ungetc took this newline off the count, so reading it again has to count it again.
    if (c == '\n') count_line();
    return c;
  }
  for (;;) {
    int c = phase0_getc();
    if (c == '\\') {
      int c2 = phase0_getc();
      if (c2 == '\n') {
        count_line();
        continue;
      }
      phase0_ungetc(c2);
      return '\\';
    }
    if (c == '\n') count_line();
    return c;
  }
}

void c_scanner::phase1_ungetc(int c) {
  if (c == EOF) return;
  if (c == '\n') line_number--;
  phase1_pushback.push(c);
}

// Phase 2: trigraphs, with -T only.
int c_scanner::phase2_getc() {
  if (!phase2_pushback.empty()) return phase2_pushback.pop();
  if (!trigraphs) return phase1_getc();
  int c = phase1_getc();
  if (c != '?') return c;
  c = phase1_getc();
  if (c != '?') {
    phase1_ungetc(c);
    return '?';
  }
  c = phase1_getc();
  switch (c) {
    case '=':
      return '#';
    case '(':
      return '[';
    case '/':
      return '\\';
    case ')':
      return ']';
    case '\'':
      return '^';
    case '<':
      return '{';
    case '!':
      return '|';
    case '>':
      return '}';
    case '-':
      return '~';
    default:
      phase1_ungetc(c);
      phase1_ungetc('?');
      return '?';
  }
}

void c_scanner::phase2_ungetc(int c) {
  if (c != EOF) phase2_pushback.push(c);
}

// Phase 3: splicing again, so that a trigraph backslash splices too.
int c_scanner::phase3_getc() {
  if (!phase3_pushback.empty()) return phase3_pushback.pop();
  for (;;) {
    int c = phase2_getc();
    if (c != '\\') return c;
    int c2 = phase2_getc();
    if (c2 != '\n') {
      phase2_ungetc(c2);
      return '\\';
    }
  }
}

// Unlike phase1_ungetc this leaves line_number alone: a newline given back here stays counted.
// Code that reports a position after such a step must allow for it.
void c_scanner::phase3_ungetc(int c) {
  if (c != EOF) phase3_pushback.push(c);
}

static inline bool is_blank(int c) { return c == ' ' || c == '\t'; }

void c_scanner::save_comment_line() {
  size_t n = comment_buffer.size();
  while (n > 0 && is_blank((unsigned char)comment_buffer[n - 1])) n--;
  // Trailing blanks go here, leading ones were left out by the callers. A line that ends up empty
  // is still saved.
  comment_buffer.resize(n);
  savable_comment_add(comment_buffer.c_str());
  comment_buffer.clear();
}

void c_scanner::block_comment() {
  comment_buffer.clear();
  bool at_line_start = true;
  bool last_was_star = false;
  for (;;) {
    int c = phase3_getc();
    if (c == EOF) break;  // the unfinished line is not saved
    if (at_line_start && is_blank(c)) continue;
    at_line_start = false;
    if (c == '\n') {
      save_comment_line();
      at_line_start = true;
      // A star that ends one line and a slash that starts the next do not close the comment. If
      // the line end is spliced they do, since phase 3 has removed it.
      last_was_star = false;
      continue;
    }
    if (last_was_star && c == '/') {
      comment_buffer.pop_back();  // the '*'
      save_comment_line();
      break;
    }
    comment_buffer.push_back((char)c);
    last_was_star = (c == '*');
  }
  // Line ends inside the comment do not move newline_count, so a long block comment weighs as much
  // as one on a single line when phase8b_get compares positions.
  last_comment_line = newline_count;
}

void c_scanner::line_comment() {
  comment_buffer.clear();
  bool at_start = true;
  for (;;) {
    int c = phase3_getc();
    // The newline is consumed, and phase4_getc returns one in its place. Text cut off by the end
    // of the file is saved too, unlike in a block comment.
    if (c == '\n' || c == EOF) break;
    if (at_start && is_blank(c)) continue;
    at_start = false;
    comment_buffer.push_back((char)c);
  }
  save_comment_line();
  last_comment_line = newline_count;
}

// Phase 4: comments become a space (block) or a newline (line comment).
int c_scanner::phase4_getc() {
  int c = phase3_getc();
  if (c != '/') return c;
  c = phase3_getc();
  if (c == '*') {
    block_comment();
    return ' ';
  }
  if (c == '/') {
    line_comment();
    return '\n';
  }
  phase3_ungetc(c);
  return '/';
}

// A '/' given back here lands on top of the character that phase4_getc had looked at and returned,
// so reading it again gives a plain '/' again and not the start of a comment.
void c_scanner::phase4_ungetc(int c) { phase3_ungetc(c); }

static inline bool is_name_start(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
static inline bool is_digit(int c) { return c >= '0' && c <= '9'; }
static inline bool is_name_char(int c) { return is_name_start(c) || is_digit(c); }

// A quoted string or character constant, read through phase 3 (comments
// are not seen inside it).  TEXT, when given, receives the raw contents.
void c_scanner::skip_quoted(int quote, std::string *text) {
  for (;;) {
    int c = phase3_getc();
    if (c == EOF) return;
    if (c == '\n') {
      // The message begins with a file name and line number, so the program name is switched off
      // for this one call.
      error_with_progname = false;
      error(0, 0,
            quote == '"' ? _("%s:%d: warning: unterminated string literal")
                         : _("%s:%d: warning: unterminated character constant"),
            logical_file_name.c_str(), line_number - 1);
      error_with_progname = true;
      // The newline goes back so that phase 5 still delivers a line end, which phaseX_get needs to
      // recognise the next directive. It has been counted already, hence line_number - 1 in the
      // warning.
      phase3_ungetc('\n');
      return;
    }
    if (c == quote) return;
    if (text != nullptr) text->push_back((char)c);
    // The character after a backslash is taken unseen, so an escaped quote does not end the
    // string. Both characters stay in TEXT, because escapes are decoded later by
    // literalstring_parse.
    if (c == '\\') {
      c = phase3_getc();
      if (c == EOF) return;
      if (text != nullptr) text->push_back((char)c);
    }
  }
}

// Phase 5: preprocessing tokens.
void c_scanner::phase5_get(pp_token *tp) {
  if (!phase5_pushback.empty()) {
    *tp = phase5_pushback.pop();
    return;
  }
  tp->string.clear();
  tp->comment = nullptr;
  tp->number = 0;
  tp->line_number = line_number;
  int c = phase4_getc();
  switch (c) {
    case EOF:
      tp->type = pp_eof;
      return;
    case '\n':
      tp->type = pp_eoln;
      return;
    case ' ':
    case '\t':
    case '\f':
      // A block comment arrives as a space, so blanks and comments in a row make one token.
      do c = phase4_getc();
      while (c == ' ' || c == '\t' || c == '\f');
      phase4_ungetc(c);
      tp->type = pp_white_space;
      return;
    case '"':
      skip_quoted('"', &tp->string);
      tp->type = pp_string_literal;
      // The token holds its own reference to the comments seen so far, so a later
      // savable_comment_reset does not take them away from it.
      tp->comment = add_reference(savable_comment);
      return;
    case '\'':
      skip_quoted('\'', nullptr);
      tp->type = pp_character_constant;
      return;
    case '(':
      tp->type = pp_lparen;
      return;
    case ')':
      tp->type = pp_rparen;
      return;
    case ',':
      tp->type = pp_comma;
      return;
    case ':':
      tp->type = pp_colon;
      return;
    case '#':
      tp->type = pp_hash;
      return;
    case '@':
      if (objc_extensions) {
        tp->type = pp_objc_special;
        tp->comment = add_reference(savable_comment);
      } else
        tp->type = pp_symbol;
      return;
    default:
      break;
  }
  if (is_name_start(c)) {
    do {
      tp->string.push_back((char)c);
      c = phase4_getc();
    } while (is_name_char(c));
    phase4_ungetc(c);
    tp->type = pp_name;
    return;
  }
  bool number = is_digit(c);
  if (c == '.') {
    int c2 = phase4_getc();
    // The character is given back before the decision: in ".5" the number loop reads the digit
    // again, and after a lone '.' it starts the next token.
    phase4_ungetc(c2);
    number = is_digit(c2);
  }
  if (number) {
    std::string text;
    for (;;) {
      text.push_back((char)c);
      if (c == 'e' || c == 'E') {
        c = phase4_getc();
        if (c != '+' && c != '-') break;
        continue;
      }
      c = phase4_getc();
      if (!(is_digit(c) || is_name_start(c) || c == '.')) break;
    }
    phase4_ungetc(c);
    // The value saturates instead of overflowing on absurdly long numbers.
    long long value = 0;
    // The leading decimal digits make the value, so "10L" gives 10 and "0x1F" gives 0. The limit
    // leaves room for one more digit, since value * 10 + 9 still fits when the test fails.
    for (char d : text) {
      if (!is_digit((unsigned char)d)) break;
      if (value > (LLONG_MAX - 9) / 10) {
        value = LLONG_MAX;
        break;
      }
      value = value * 10 + (d - '0');
    }
    tp->number = value;
    tp->type = pp_number;
    return;
  }
  tp->type = pp_symbol;
}

// The end of the file is not stored, as the next read meets it again. Any other token moves into
// the pushback together with its comment reference.
void c_scanner::phase5_unget(pp_token *tp) {
  if (tp->type != pp_eof) phase5_pushback.push(std::move(*tp));
}

// Phase X: a hash starts a directive only at the start of a line.
void c_scanner::phaseX_get(pp_token *tp) {
  phase5_get(tp);
  if (tp->type == pp_eoln || tp->type == pp_eof) {
    middle_of_line = false;
    return;
  }
  if (middle_of_line) {
    if (tp->type == pp_hash) tp->type = pp_symbol;
    return;
  }
  middle_of_line = true;
  if (tp->type == pp_white_space) {
    // Blanks before a hash are swallowed, so an indented directive looks like one at the margin.
    // Any other token is given back and comes out next, with middle_of_line already set, or
    // cleared again if it is a line end.
    pp_token next;
    phase5_get(&next);
    if (next.type == pp_hash)
      *tp = std::move(next);
    else
      phase5_unget(&next);
  }
}

void c_scanner::handle_line_directive(const std::vector<pp_token> &tokens) {
  size_t i = 0;
  if (i < tokens.size() && tokens[i].type == pp_name && tokens[i].string == "line") i++;
  if (i >= tokens.size() || tokens[i].type != pp_number) return;
  // A line number a 32-bit counter cannot hold is not a line number.
  if (tokens[i].number > INT_MAX) return;
  if (i + 1 < tokens.size() && tokens[i + 1].type == pp_string_literal)
    logical_file_name = tokens[i + 1].string;
  else if (i + 1 < tokens.size())
    return;
  line_number = (int)tokens[i].number;
}

// Phase 6: directives.  #define bodies are scanned as code; #line and
// "# N" change the position; every other directive is skipped.
void c_scanner::phase6_get(pp_token *tp) {
  if (!phase6_pushback.empty()) {
    *tp = phase6_pushback.pop();
    return;
  }
  // A skipped directive costs its own line and nothing else, so the code in each branch of an #if
  // is scanned, with no condition evaluated.
  for (;;) {
    phaseX_get(tp);
    if (tp->type != pp_hash) return;

    std::vector<pp_token> tokens;  // the first three are all that matter
    pp_token t;
    for (;;) {
      phaseX_get(&t);
      if (t.type == pp_eoln || t.type == pp_eof) break;
      if (t.type == pp_white_space) continue;
      // The hash is dropped and "define" is returned as a plain name. The macro's name and body
      // then follow through the normal path, so keyword calls inside a macro are found.
      if (tokens.empty() && t.type == pp_name && t.string == "define") {
        *tp = std::move(t);
        return;
      }
      if (tokens.size() < 3)
        tokens.push_back(std::move(t));
      else
        free_token(&t);
      t = pp_token();
    }
    handle_line_directive(tokens);
    for (pp_token &dt : tokens) free_token(&dt);
    // A comment above or on a skipped directive must not be attached to the code below it.
    savable_comment_reset();
    if (t.type == pp_eof) {
      *tp = std::move(t);
      return;
    }
  }
}

void c_scanner::phase6_unget(pp_token *tp) {
  if (tp->type != pp_eof) phase6_pushback.push(std::move(*tp));
}

// The format macros of <inttypes.h>: PRId64, PRIxPTR, PRIuLEAST16, ...
static bool is_inttypes_macro(const std::string &name) {
  if (name.size() < 5 || name.compare(0, 3, "PRI") != 0) return false;
  if (strchr("dioxXu", name[3]) == nullptr) return false;
  // The text after the conversion letter: "PRIdLEAST16" leaves "LEAST16", then "16", which is
  // accepted. MAX and PTR count only directly after the letter, so "PRIdLEASTMAX" is refused. The
  // length test above makes the index and this call valid.
  std::string rest = name.substr(4);
  if (rest == "MAX" || rest == "PTR") return true;
  if (rest.compare(0, 5, "LEAST") == 0)
    rest.erase(0, 5);
  else if (rest.compare(0, 4, "FAST") == 0)
    rest.erase(0, 4);
  return rest == "8" || rest == "16" || rest == "32" || rest == "64";
}

void c_scanner::phase8a_get(pp_token *tp) {
  phase6_get(tp);
  if (tp->type == pp_name && is_inttypes_macro(tp->string)) {
    // The macro becomes a string so that phase8_get can join it with its neighbours: "%" PRId64
    // "\n" turns into "%<PRId64>\n".
    tp->string = "<" + tp->string + ">";
    tp->type = pp_string_literal;
    tp->comment = add_reference(savable_comment);
  }
}

// Phase 8b: blank space and line ends go; comments too far above code are
// dropped at the line end.
void c_scanner::phase8b_get(pp_token *tp) {
  for (;;) {
    phase8a_get(tp);
    if (tp->type == pp_white_space) continue;
    if (tp->type == pp_eoln) {
      if (newline_count < INT_MAX) newline_count++;
      // With a comment at count 6 and the last code at 5, the comment is kept, even over blank
      // lines. Once code has been read at count 7, the line end that follows finds 6 < 7 and drops
      // it.
      if (last_comment_line < last_non_comment_line) savable_comment_reset();
      continue;
    }
    return;
  }
}

// Phase 8c: @"..." is a string.
void c_scanner::phase8c_get(pp_token *tp) {
  phase8b_get(tp);
  if (tp->type != pp_objc_special) return;
  pp_token next;
  phase8b_get(&next);
  if (next.type == pp_string_literal) {
    // The string takes over the reference held by the "@", which was made before any comment
    // standing between the two, so its own reference has to be released first.
    drop_reference(next.comment);
    next.comment = tp->comment;
    tp->comment = nullptr;
    *tp = std::move(next);
  } else
    phase6_unget(&next);
}

// Phase 8: adjacent string literals are joined (raw, escapes later).
void c_scanner::phase8_get(pp_token *tp) {
  phase8c_get(tp);
  if (tp->type != pp_string_literal) return;
  for (;;) {
    pp_token next;
    phase8c_get(&next);
    if (next.type != pp_string_literal) {
      phase6_unget(&next);
      return;
    }
    tp->string += next.string;
    // The joined string keeps the comments of its first piece; those held by the later pieces are
    // released.
    free_token(&next);
  }
}

void c_scanner::x_c_lex(call_token *tp) {
  pp_token token;
  phase8_get(&token);
  tp->shapes = nullptr;
  tp->comment = nullptr;
  tp->string.clear();
  switch (token.type) {
    case pp_eof:
      tp->type = ct_eof;
      return;
    case pp_name: {
      const keyword_table &table = objc_extensions ? objc_keywords : c_keywords;
      auto it = table.find(token.string);
      if (it != table.end()) {
        tp->type = ct_keyword;
        tp->shapes = &it->second;
        tp->pos = {logical_file_name, (size_t)token.line_number};
      } else
        tp->type = ct_symbol;
      tp->string = std::move(token.string);
      break;
    }
    case pp_lparen:
      tp->type = ct_lparen;
      break;
    case pp_rparen:
      tp->type = ct_rparen;
      break;
    case pp_comma:
      tp->type = ct_comma;
      break;
    case pp_colon:
      tp->type = ct_colon;
      break;
    case pp_string_literal:
      tp->type = ct_string_literal;
      tp->string = std::move(token.string);
      tp->comment = token.comment;
      tp->pos = {logical_file_name, (size_t)token.line_number};
      break;
    case pp_objc_special:
      drop_reference(token.comment);
      tp->type = ct_other;
      break;
    default:
      tp->type = ct_other;
      break;
  }
  // Not reached at the end of the file. phase8b_get compares this with last_comment_line to tell
  // whether code has followed the comment.
  last_non_comment_line = newline_count;
}

// One open parenthesis: its call parser and where it stands.
struct paren_frame : call_frame {
  using call_frame::call_frame;
  // The flag contexts of an Objective-C selector part "name:".
  flag_context_list_iterator_ty selector_context_iter = passthrough_context_list_iterator;

  // Called when the last name can no longer be the callee of a following parenthesis. It must
  // clear the selector as well, or a later colon would apply the flags of an old name.
  void forget_callee() {
    call_frame::forget_callee();
    selector_context_iter = null_context_list_iterator;
  }
};

// Reads up to the parenthesis that closes the one already read (or, at top
// level, to an unbalanced one).  Nesting is kept on an explicit stack, so
// generated code with deep parentheses cannot exhaust the call stack.
// Returns true at the end of the file.
bool c_scanner::extract_parenthesized(flag_context outer_context,
                                      flag_context_list_iterator_ty context_iter,
                                      arglist_parser *ap) {
  call_stack<paren_frame> stack;
  stack.open(paren_frame(outer_context, context_iter, ap));
  call_token token;
  for (;;) {
    paren_frame &f = stack.top();
    x_c_lex(&token);
    switch (token.type) {
      case ct_keyword:
      case ct_symbol: {
        f.pending = token.type == ct_keyword ? token.shapes : nullptr;
        // Plain symbols are looked up too, since a function such as printf has flags without being
        // a keyword.
        f.next_context_iter = flag_context_list_iterator(
            flag_context_list_table_lookup(flag_table, token.string.data(), token.string.size()));
        if (objc_extensions) {
          std::string selector = token.string + ":";
          f.selector_context_iter = flag_context_list_iterator(
              flag_context_list_table_lookup(flag_table, selector.data(), selector.size()));
        }
        break;
      }
      case ct_lparen: {
        // The new frame takes the context, flags and shapes of the callee, so it must be built
        // before forget_callee wipes them.
        paren_frame inner(f.inner_context, f.next_context_iter,
                          arglist_parser_alloc(mlp, f.pending));
        f.forget_callee();
        stack.open(inner);  // f is not used after this
        break;
      }
      case ct_rparen:
        if (stack.close()) return false;
        break;
      case ct_comma:
        f.next_argument();
        f.selector_context_iter = passthrough_context_list_iterator;
        break;
      case ct_colon:
        if (objc_extensions) {
          // In "[NSString stringWithFormat:@"%d", n]" the colon starts the selector's argument
          // list inside the current bracket. The flags found for "stringWithFormat:" replace those
          // of the frame and are advanced to argument 1, so the string gets objc-format.
          f.context_iter = f.selector_context_iter;
          f.inner_context = inherited_context(f.inner_context,
                                              flag_context_list_iterator_advance(&f.context_iter));
          f.next_context_iter = passthrough_context_list_iterator;
          f.selector_context_iter = passthrough_context_list_iterator;
          f.pending = nullptr;
        } else
          f.forget_callee();
        break;
      case ct_string_literal:
        // With -a each string becomes a message at once. Otherwise the parser is given the string
        // and its argument number, so that it can be matched against the keyword's shapes.
        if (extract_all) {
          std::string s =
              literalstring_parse(token.string.c_str(), &token.pos, LET_ANSI_C | LET_UNICODE);
          refcounted_comment_list *comments =
              token.comment != nullptr ? savable_comment_convert_encoding(token.comment, &token.pos)
                                       : nullptr;
          {
            source_encoding_utf8_scope utf8;
            remember_a_message(mlp, std::nullopt, std::move(s), f.inner_context, &token.pos,
                               nullptr, comments);
          }
          drop_reference(comments);
        } else
          arglist_parser_remember_literal(f.parser, f.argnum, std::move(token.string),
                                          f.inner_context, token.pos.file_name.c_str(),
                                          token.pos.line_number, token.comment,
                                          LET_ANSI_C | LET_UNICODE);
        // This is the lexer's reference, separate from the converted list released above. The
        // token is reused in the next round, so the pointer is cleared.
        drop_reference(token.comment);
        token.comment = nullptr;
        f.forget_callee();
        break;
      case ct_other:
        f.forget_callee();
        break;
      case ct_eof:
        stack.close_all();
        return true;
    }
  }
}

void extract_whole_file(FILE *fp, const char *real_filename, const char *logical_filename,
                        flag_context_list_table_ty *flag_table, msgdomain_list *mdlp, bool objc) {
  c_scanner scanner;
  scanner.fp = fp;
  scanner.real_file_name = real_filename;
  scanner.logical_file_name = logical_filename;
  scanner.objc_extensions = objc;
  scanner.flag_table = flag_table;
  scanner.mlp = mdlp->items[0]->messages;

  init_keywords();

  // An unbalanced closing parenthesis ends one call with false. Scanning then goes on with a new
  // parser until the end of the file is reached.
  while (!scanner.extract_parenthesized(null_context, null_context_list_iterator,
                                        arglist_parser_alloc(scanner.mlp, nullptr)))
    ;
  // Tokens still held in pushback own comment references.
  while (!scanner.phase6_pushback.empty()) {
    pp_token t = scanner.phase6_pushback.pop();
    free_token(&t);
  }
  while (!scanner.phase5_pushback.empty()) {
    pp_token t = scanner.phase5_pushback.pop();
    free_token(&t);
  }
  // Comments left at the end of one file must not reach the first message of the next.
  savable_comment_reset();
}

}  // namespace

void extract_c(FILE *fp, const char *real_filename, const char *logical_filename,
               flag_context_list_table_ty *flag_table, msgdomain_list *mdlp) {
  extract_whole_file(fp, real_filename, logical_filename, flag_table, mdlp, false);
}

void extract_objc(FILE *fp, const char *real_filename, const char *logical_filename,
                  flag_context_list_table_ty *flag_table, msgdomain_list *mdlp) {
  extract_whole_file(fp, real_filename, logical_filename, flag_table, mdlp, true);
}
