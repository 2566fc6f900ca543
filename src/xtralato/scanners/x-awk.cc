// The awk scanner: bytes, "#" comments, tokens (a slash is a division or a
// regular expression by the previous token), then a call parser in which
// the arguments of print and printf, written without parentheses, take
// the flag contexts of the statement word.
#include "src/xtralato/scanners/x-awk.h"

#include <error.h>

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
#include "src/xtralato/xg-keywords.h"
#include "src/xtralato/xg-literalstring.h"
#include "src/xtralato/xg-message.h"
#include "src/xtralato/xtralato.h"

// ---- Options and keyword tables (for the whole run) ----

static scanner_options options;

void x_awk_extract_all() { options.extract_all = true; }
void x_awk_keyword(const char *name) { options.keyword(name); }

// The numbers after the colon are argument positions, so both of the first two arguments of
// dcntralato are taken.
static void init_keywords() { options.init_keywords({"dctralato", "dcntralato:1,2"}); }

// Each spec reads FUNCTION:ARGUMENT:FLAG. The printf entry marks the first argument as an awk
// format, and extract_parenthesized applies it with or without parentheses.
void init_flag_table_awk() {
  for (const char *spec : {"dctralato:1:pass-awk-format", "dcntralato:1:pass-awk-format",
                           "dcntralato:2:pass-awk-format", "printf:1:awk-format"})
    xtralato_record_flag(spec);
}

namespace {

enum token_type_ty {
  token_type_eof,
  token_type_lparen,
  token_type_rparen,
  token_type_comma,
  token_type_string,
  token_type_i18nstring,  // _"..."
  // Names, keywords and numbers alike: "x1", "12" and ".5" all become symbols.
  token_type_symbol,
  token_type_semicolon,
  // Any other character, and also a division sign or a whole skipped regular expression; no text
  // is kept for these.
  token_type_other
};

struct token_ty {
  token_type_ty type = token_type_eof;
  std::string string;  // bytes in the source encoding
  // The line on which the token starts, even if a string continues over several lines.
  int line_number = 0;
};

// Lies below the byte values 0 to 255, so no byte of a string can be mistaken for its end.
const int P7_STRING_END = -2;

// State of the scan of one file. Bytes rise from phase1_getc through phase2_getc, which removes
// comments, to x_awk_lex, whose tokens extract_parenthesized consumes. String bodies and regular
// expressions are read from the lowest layer, because a "#" inside them starts no comment.
struct awk_scanner {
  FILE *fp = nullptr;
  std::string real_file_name;
  std::string logical_file_name;
  // Kept right by phase1_getc and phase1_ungetc together, so nothing else may read from fp.
  int line_number = 1;
  // Together with the next field, decides at each newline whether saved comments still apply. Real
  // lines start at 1, so -1 means none so far.
  int last_comment_line = -1;
  int last_non_comment_line = -1;
  // Set by x_awk_lex after each token: true after something that can be a left operand, such as
  // "x" or ")".
  bool prefer_division_over_regexp = false;
  flag_context_list_table_ty *flag_table = nullptr;
  message_list *mlp = nullptr;

  int phase1_getc();
  void phase1_ungetc(int c);
  int phase2_getc();
  int phase7_getc();
  void read_string(std::string *text);
  void skip_regexp();
  void x_awk_lex(token_ty *tp);
  bool extract_parenthesized(flag_context outer_context, flag_context_list_iterator_ty context_iter,
                             arglist_parser *ap);
  void warning(const char *msgid) { source_warning(msgid, logical_file_name, line_number); }
};

int awk_scanner::phase1_getc() {
  int c = getc_unlocked(fp);
  if (c == EOF) {
    // A read error ends the program, so the upper layers can treat EOF as the end of the file.
    if (ferror(fp))
      error(EXIT_FAILURE, errno, _("error while reading \"%s\""), real_file_name.c_str());
    return EOF;
  }
  if (c == '\n') line_number++;
  return c;
}

// Undoes phase1_getc including its line count; EOF is ignored, so callers can hand back whatever
// they read.
void awk_scanner::phase1_ungetc(int c) {
  if (c == EOF) return;
  if (c == '\n') line_number--;
  ungetc(c, fp);
}

// Layer 2: a "#" comment is one comment line; its newline is returned.
int awk_scanner::phase2_getc() {
  int c = phase1_getc();
  if (c != '#') return c;
  last_comment_line = line_number;
  std::string line;
  for (;;) {
    c = phase1_getc();
    if (c == '\n' || c == EOF) break;
    // Only leading blanks are dropped; once the line has text, blanks are kept.
    if (line.empty() && (c == ' ' || c == '\t')) continue;
    line.push_back((char)c);
  }
  // Adds to the comments saved so far, so consecutive comment lines accumulate until x_awk_lex or
  // extract_awk resets them.
  savable_comment_add(line.c_str());
  return c;
}

// One byte of a string body, or P7_STRING_END.
int awk_scanner::phase7_getc() {
  for (;;) {
    int c = phase1_getc();
    if (c == '"') return P7_STRING_END;
    if (c == '\n' || c == EOF) {
      // The newline goes back before the warning, which therefore names the line of the string,
      // and the lexer still sees the end of the line.
      phase1_ungetc(c);
      warning(N_("%s:%d: warning: unterminated string"));
      return P7_STRING_END;
    }
    if (c != '\\') return c;
    c = phase1_getc();
    switch (c) {
      case '\n':
        // A backslash before a newline continues the string and adds nothing to it.
        continue;
      case EOF:
        warning(N_("%s:%d: warning: unterminated string"));
        return P7_STRING_END;
      case 'a':
        return 7;
      case 'b':
        return 8;
      case 'f':
        return 12;
      case 'n':
        return 10;
      case 'r':
        return 13;
      case 't':
        return 9;
      case 'v':
        return 11;
      case 'x': {
        int value = 0;
        for (;;) {
          int d = phase1_getc();
          if (hex_digit_value(d) < 0) {
            phase1_ungetc(d);
            break;
          }
          // Takes any number of hex digits but keeps the low byte: \x141 goes through 0x14 to
          // 0x141 and yields 0x41.
          value = (value * 16 + hex_digit_value(d)) & 0xff;
        }
        return value;
      }
      default:
        if (c >= '0' && c <= '7') {
          int value = c - '0';
          // At most three octal digits in all, so \1012 is the byte 65 followed by the character
          // "2".
          for (int i = 1; i < 3; i++) {
            int d = phase1_getc();
            if (d < '0' || d > '7') {
              phase1_ungetc(d);
              break;
            }
            value = value * 8 + (d - '0');
          }
          // Three digits can reach 511, as in \777, so the value is cut to a byte.
          return value & 0xff;
        }
        return c;
    }
  }
}

// Called with the opening quote already read. The body is appended to TEXT, so the caller passes
// an empty string.
void awk_scanner::read_string(std::string *text) {
  for (int c; (c = phase7_getc()) != P7_STRING_END;) text->push_back((char)c);
  // A \x00 or \0 escape ends the text, as a NUL does in any catalog string.
  text->resize(strlen(text->c_str()));
}

// Called after the opening slash and looks just for the closing one; the text is dropped. A slash
// inside brackets does not close: in "/[/]/" the depth is 1 at the inner slash and back to 0 at
// the last.
void awk_scanner::skip_regexp() {
  int depth = 0;
  bool at_start = true, after_bracket = false, after_bracket_caret = false;
  for (;;) {
    int c = phase1_getc();
    if (c == '\n' || c == EOF) {
      phase1_ungetc(c);
      warning(N_("%s:%d: warning: unterminated regular expression"));
      return;
    }
    if (c == '[') {
      if (depth == 0)
        depth = 1;
      else {
        // Peeks for a class such as [:alpha:], whose own "]" must not end the outer brackets. In
        // "[[:alpha:]/]" the depth goes 1, 2, 1, so the slash is still inside.
        int c2 = phase1_getc();
        phase1_ungetc(c2);
        if (c2 == ':') depth++;
      }
      if (at_start) {
        at_start = false;
        after_bracket = true;
        continue;
      }
    } else if (c == ']') {
      if (!(after_bracket || after_bracket_caret)) depth--;
    } else if (c == '^') {
      if (after_bracket) {
        after_bracket = false;
        after_bracket_caret = true;
        continue;
      }
    } else if (c == '\\') {
      // The escaped byte is consumed here, so "\/" does not end the expression. An escaped newline
      // goes back and is reported as unterminated in the next round.
      c = phase1_getc();
      if (c == '\n' || c == EOF) phase1_ungetc(c);
    } else if (c == '/' && depth <= 0)
      return;
    at_start = after_bracket = after_bracket_caret = false;
  }
}

static bool is_symbol_char(int c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

void awk_scanner::x_awk_lex(token_ty *tp) {
  tp->string.clear();
  for (;;) {
    // Taken anew in every round, so blank and comment lines before a token do not count towards
    // its position.
    tp->line_number = line_number;
    int c = phase2_getc();
    switch (c) {
      case EOF:
        tp->type = token_type_eof;
        return;
      case ' ':
      case '\t':
      case '\\':
        continue;
      case '\n':
        if (last_comment_line < last_non_comment_line) savable_comment_reset();
        // A slash at the start of a line opens a regular expression, as in the pattern "/foo/ {
        // ... }".
        prefer_division_over_regexp = false;
        continue;
      default:
        break;
    }
    last_non_comment_line = tp->line_number;
    switch (c) {
      case '"':
        read_string(&tp->string);
        tp->type = token_type_string;
        prefer_division_over_regexp = true;
        return;
      case '(':
        tp->type = token_type_lparen;
        prefer_division_over_regexp = false;
        return;
      case ')':
        tp->type = token_type_rparen;
        prefer_division_over_regexp = true;
        return;
      case ',':
        tp->type = token_type_comma;
        prefer_division_over_regexp = false;
        return;
      case ';':
        tp->type = token_type_semicolon;
        prefer_division_over_regexp = false;
        return;
      case ']':
        tp->type = token_type_other;
        prefer_division_over_regexp = true;
        return;
      case '.': {
        // One byte of lookahead tells a number such as ".5" from a lone dot.
        int c2 = phase1_getc();
        phase1_ungetc(c2);
        if (!(c2 >= '0' && c2 <= '9')) {
          tp->type = token_type_other;
          prefer_division_over_regexp = false;
          return;
        }
        break;
      }
      case '/':
        // In "a / b" the symbol before has set the flag and the slash is a division; in "print
        // /b/" it is clear and the expression is skipped, so a quote inside it opens no string.
        if (!prefer_division_over_regexp) {
          skip_regexp();
          tp->type = token_type_other;
          prefer_division_over_regexp = false;
          return;
        }
        tp->type = token_type_other;
        prefer_division_over_regexp = false;
        return;
      default:
        if (!is_symbol_char(c)) {
          tp->type = token_type_other;
          prefer_division_over_regexp = false;
          return;
        }
        break;
    }
    do {
      tp->string.push_back((char)c);
      // Reads through the comment layer, so in "x#note" the comment is saved and the newline ends
      // the symbol.
      c = phase2_getc();
    } while (is_symbol_char(c));
    // The quote must follow the underscore directly; with a space between them, the underscore is
    // a symbol and the string an ordinary one.
    if (tp->string == "_" && c == '"') {
      tp->string.clear();
      read_string(&tp->string);
      tp->type = token_type_i18nstring;
      prefer_division_over_regexp = true;
      return;
    }
    phase1_ungetc(c);
    const std::string &s = tp->string;
    // An expression follows these five words, so a slash after them cannot be a division. After
    // other names and numbers it is one.
    prefer_division_over_regexp =
        !(s == "do" || s == "exit" || s == "print" || s == "printf" || s == "return");
    tp->type = token_type_symbol;
    return;
  }
}

// One open parenthesis and where its call stands.
struct paren_frame : call_frame {
  using call_frame::call_frame;
  bool next_is_argument = false;  // after print or printf

  // Extends the base version so that the print or printf mark goes away together with the callee.
  void forget_callee() {
    call_frame::forget_callee();
    next_is_argument = false;
  }
};

// Returns true at the end of the input.  Nesting is kept on an explicit
// stack.
bool awk_scanner::extract_parenthesized(flag_context outer_context,
                                        flag_context_list_iterator_ty context_iter,
                                        arglist_parser *ap) {
  // The bottom frame stands for the text outside all parentheses and takes over the contexts and
  // the parser of the caller.
  call_stack<paren_frame> stack;
  stack.open(paren_frame(outer_context, context_iter, ap));
  token_ty token;
  for (;;) {
    // Fetched again for every token, because opening or closing a frame changes which one is on
    // top.
    paren_frame &f = stack.top();
    x_awk_lex(&token);
    // Without parentheses there is no inner frame, so this frame itself takes the flags of the
    // word. For printf "%d", n the string then gets the context of argument 1 of printf. If "("
    // follows, the frame opened below receives the same iterator instead.
    if (f.next_is_argument && token.type != token_type_lparen) {
      // The words after print or printf are its arguments.
      f.context_iter = f.next_context_iter;
      f.outer_context = f.inner_context;
      f.inner_context =
          inherited_context(f.outer_context, flag_context_list_iterator_advance(&f.context_iter));
    }
    switch (token.type) {
      case token_type_symbol:
        // Just a candidate so far: the keyword takes effect if "(" is the next token.
        f.pending = options.lookup(token.string);
        f.next_is_argument = token.string == "print" || token.string == "printf";
        f.next_context_iter = flag_context_list_iterator(
            flag_context_list_table_lookup(flag_table, token.string.data(), token.string.size()));
        break;
      case token_type_lparen: {
        paren_frame inner(f.inner_context, f.next_context_iter,
                          arglist_parser_alloc(mlp, f.pending));
        stack.open(inner);  // f is not used after this
        break;
      }
      case token_type_rparen:
        // True means that an unmatched ")" closed the bottom frame; extract_awk then starts again
        // with a fresh one.
        if (stack.close()) return false;
        // The call is complete, so its name must not be applied to a later parenthesis.
        stack.top().forget_callee();
        break;
      case token_type_comma:
        f.next_argument();
        f.next_is_argument = false;
        break;
      case token_type_string:
      case token_type_i18nstring: {
        source_position pos{logical_file_name, (size_t)token.line_number};
        // These strings are messages wherever they stand, so they bypass the call's parser. Any
        // other string is handed to it with its argument number, to be matched against the
        // keyword.
        if (options.extract_all || token.type == token_type_i18nstring)
          remember_a_message(mlp, std::nullopt, std::move(token.string), f.inner_context, &pos,
                             nullptr, savable_comment);
        else
          arglist_parser_remember(f.parser, f.argnum, std::move(token.string), f.inner_context,
                                  logical_file_name.c_str(), (size_t)token.line_number,
                                  savable_comment);
        // The move leaves the string in an unspecified state; clearing makes it defined again.
        token.string.clear();
        f.forget_callee();
        break;
      }
      case token_type_semicolon:
        // A statement ends here, so the flags a print or printf gave this frame must not reach the
        // next one.
        f.outer_context = null_context;
        f.context_iter = null_context_list_iterator;
        f.inner_context =
            inherited_context(f.outer_context, flag_context_list_iterator_advance(&f.context_iter));
        f.next_is_argument = false;
        f.next_context_iter = passthrough_context_list_iterator;
        f.pending = nullptr;
        break;
      case token_type_eof:
        // Calls still open at the end of the file are closed as well, so no frame stays behind.
        stack.close_all();
        return true;
      case token_type_other:
        f.forget_callee();
        break;
    }
  }
}

}  // namespace

void extract_awk(FILE *fp, const char *real_filename, const char *logical_filename,
                 flag_context_list_table_ty *flag_table, msgdomain_list *mdlp) {
  awk_scanner s;
  s.fp = fp;
  // The real name serves read errors; the logical one goes into warnings and message positions.
  s.real_file_name = real_filename;
  s.logical_file_name = logical_filename;
  s.flag_table = flag_table;
  // The messages go to the first domain, so MDLP must hold at least one.
  s.mlp = mdlp->items[0]->messages;

  init_keywords();

  // Each round needs a new parser, since the one before belonged to a frame that has been closed.
  // The loop ends at the end of the input.
  while (!s.extract_parenthesized(null_context, null_context_list_iterator,
                                  arglist_parser_alloc(s.mlp, nullptr)))
    ;
  // Saved comments are shared beyond this scanner, so one left at the end of this file could
  // otherwise attach to the first message of the next.
  savable_comment_reset();
}
