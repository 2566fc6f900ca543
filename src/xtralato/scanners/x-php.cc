// The PHP scanner: HTML is skipped up to each opening of PHP mode; the code
// is read as bytes, comments and tokens, literals joined with '.', then a
// call parser over the tokens.
#include "src/xtralato/scanners/x-php.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/c-ctype.h"
#include "src/xtralato/xg-balanced.h"
#include "src/xtralato/xg-pushback.h"
#include "src/xtralato/xg-script.h"
#include "src/xtralato/xtralato.h"

// ---- Options (for the whole run) ----

static scanner_options options;

// Writes to the file-wide options object, so the keyword holds for each file scanned after this
// call, not for one extract_php run.
void x_php_keyword(const char *name) { options.keyword(name); }
void x_php_extract_all() { options.extract_all = true; }

// Each spec reads name, argument number, flag. A function with two text arguments needs one entry
// for each, as with ntralato 1 and 2. The numbers match the argument positions in the keyword list
// of extract_php, so change both together.
void init_flag_table_php() {
  for (const char *spec :
       {"_:1:pass-php-format", "tralato:1:pass-php-format", "dtralato:2:pass-php-format",
        "dctralato:2:pass-php-format", "ntralato:1:pass-php-format", "ntralato:2:pass-php-format",
        "dntralato:2:pass-php-format", "dntralato:3:pass-php-format",
        "dcntralato:2:pass-php-format", "dcntralato:3:pass-php-format", "sprintf:1:php-format",
        "printf:1:php-format"})
    xtralato_record_flag(spec);
}

namespace {

// The two operator classes exist for joining literals: operator1 (* / % ++ --) blocks a join from
// either side, operator2 (+ - ! ~ @) only when it stands before the first literal.
enum token_type {
  token_type_eof,
  token_type_lparen,
  token_type_rparen,
  token_type_comma,
  token_type_lbracket,
  token_type_rbracket,
  token_type_dot,
  token_type_operator1,
  token_type_operator2,
  token_type_string,
  token_type_symbol,
  token_type_other
};

// A string token owns one reference to its comment list, taken in phase4_get or
// read_double_quoted. Copying the struct does not add a reference, so a token that is dropped has
// to go through free_token.
struct token_ty {
  token_type type = token_type_eof;
  std::string string;                          // strings and symbols
  refcounted_comment_list *comment = nullptr;  // strings
  int line_number = 0;
};

void free_token(token_ty *tp) {
  if (tp->type == token_type_string) drop_reference(tp->comment);
  tp->comment = nullptr;
}

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Bytes from 127 up count as letters, so names in UTF-8 or Latin-1 stay whole. EOF is negative and
// fails each of these tests, which is what ends the loops built on them.
bool is_name_start(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 127;
}
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_hex(int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Valid only for bytes that passed is_hex. Setting bit 0x20 folds upper case to lower: 'F' becomes
// 'f', giving 5 + 10 = 15.
int hex_value(int c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// Works in layers: phase1 delivers bytes, phase3 replaces comments with white space, phase4 builds
// tokens, and x_php_lex joins literals for the call parser. Inside strings, names and here
// documents phase4 reads from phase1 directly, so a '#' or "//" in a string is not taken for a
// comment.
struct php_scanner {
  script_input in;
  comment_line_buffer comment;
  message_list *mlp = nullptr;
  flag_context_list_table_ty *flag_table = nullptr;
  // Type of the token x_php_lex returned last; it decides whether a following string may begin a
  // join.
  token_type phase5_last = token_type_eof;
  // A stack: the byte put back last is read first, so two bytes have to be put back in reverse
  // order.
  int phase1_pushback[2];
  int phase1_pushback_length = 0;
  // Three slots, because x_php_lex may put back an operator, a string and a dot in one go.
  token_pushback<token_ty, token_type_eof, 3> phase4_pushback;

  int phase1_getc();
  void phase1_ungetc(int c);
  bool match_word(const char *word);
  void skip_blanks();
  void skip_html();
  bool script_tag_rest(bool closing);
  int phase3_getc();
  void read_double_quoted(token_ty *tp);
  void skip_here_document();
  void phase4_get(token_ty *tp);
  void phase4_unget(token_ty *tp) { phase4_pushback.push(tp); }
  void x_php_lex(token_ty *tp);

  // What the call parser needs.  Texts stay in the source encoding.
  typedef token_ty balanced_token;
  static constexpr bool balanced_source_encoding = true;
  void lex(token_ty *tp) { x_php_lex(tp); }
  balanced_token_kind balanced_kind(const token_ty &t) const { return balanced_kind_of(t.type); }
  const callshapes *balanced_keyword(const std::string &name) const { return options.lookup(name); }
  void balanced_string(message_list *mlp, token_ty &token, balanced_frame &f);
};

int php_scanner::phase1_getc() {
  if (phase1_pushback_length > 0) {
    int c = phase1_pushback[--phase1_pushback_length];
    // Counts the line again, undoing the decrement made when the newline was put back.
    if (c == '\n') in.line_number++;
    return c;
  }
  return in.do_getc();
}

void php_scanner::phase1_ungetc(int c) {
  // EOF is not stored, so callers may put back whatever they read without testing it first. A
  // third pending byte is a programming error and aborts.
  if (c == EOF) return;
  if (phase1_pushback_length == 2) abort();
  if (c == '\n') in.line_number--;
  phase1_pushback[phase1_pushback_length++] = c;
}

void php_scanner::skip_blanks() {
  int c;
  do c = phase1_getc();
  while (is_blank(c));
  phase1_ungetc(c);
}

// WORD in any letter case; on a mismatch the offending byte is put back.
bool php_scanner::match_word(const char *word) {
  // WORD has to be given in lower case, since only the input byte is folded. Bytes matched before
  // a mismatch stay consumed: for "scan" against "script", "sc" is gone and 'a' is read next.
  for (; *word != '\0'; word++) {
    int c = phase1_getc();
    if (c == EOF || c_tolower(c) != *word) {
      phase1_ungetc(c);
      return false;
    }
  }
  return true;
}

// After '<' and the blanks: "script language=php>" (or, CLOSING, "/script>").
bool php_scanner::script_tag_rest(bool closing) {
  if (closing) {
    int c = phase1_getc();
    if (c != '/') {
      phase1_ungetc(c);
      return false;
    }
    skip_blanks();
    if (!match_word("script")) return false;
    skip_blanks();
    c = phase1_getc();
    if (c != '>') {
      phase1_ungetc(c);
      return false;
    }
    return true;
  }
  if (!match_word("script")) return false;
  int c = phase1_getc();
  // At least one blank must follow, so a longer tag name such as "scripts" is refused.
  if (!is_blank(c)) {
    phase1_ungetc(c);
    return false;
  }
  skip_blanks();
  if (!match_word("language")) return false;
  skip_blanks();
  c = phase1_getc();
  if (c != '=') {
    phase1_ungetc(c);
    return false;
  }
  skip_blanks();
  c = phase1_getc();
  // The value may be bare or in either kind of quote; if quoted, the same quote has to close it.
  int quote = 0;
  if (c == '"' || c == '\'')
    quote = c;
  else
    phase1_ungetc(c);
  // Compared without case folding, unlike the tag words before it.
  for (const char *p = "php"; *p != '\0'; p++) {
    c = phase1_getc();
    if (c != *p) {
      phase1_ungetc(c);
      return false;
    }
  }
  if (quote != 0) {
    c = phase1_getc();
    if (c != quote) {
      phase1_ungetc(c);
      return false;
    }
  }
  skip_blanks();
  c = phase1_getc();
  if (c != '>') {
    phase1_ungetc(c);
    return false;
  }
  return true;
}

// Returns with the input just behind the opening tag, or at EOF. The "php" of "<?php" is left in
// place and comes out of phase4_get as an ordinary symbol.
void php_scanner::skip_html() {
  for (;;) {
    int c = phase1_getc();
    if (c == EOF) return;
    if (c != '<') continue;
    c = phase1_getc();
    if (c == '?' || c == '%') {
      c = phase1_getc();
      if (c != '=') phase1_ungetc(c);
      return;
    }
    // The second '<' may itself open a tag, as in "<<?", so it is put back and examined afresh.
    if (c == '<') {
      phase1_ungetc(c);
      continue;
    }
    phase1_ungetc(c);
    skip_blanks();
    // After a failed match the search goes on from the byte that broke it; if that is a '<', it
    // can still open PHP mode.
    if (script_tag_rest(false)) return;
  }
}

// A block comment comes back as a blank and a line comment as a newline, so the tokens on either
// side stay apart.
int php_scanner::phase3_getc() {
  int c = phase1_getc();
  if (c == '#' || c == '/') {
    if (c == '/') {
      int c2 = phase1_getc();
      if (c2 == '*') {
        in.last_comment_line = in.line_number;
        comment.start();
        bool last_was_star = false;
        for (;;) {
          c = phase1_getc();
          if (c == EOF) break;
          // Leading blanks are dropped on each line of the comment, not just the first.
          if (!(comment.empty() && (c == ' ' || c == '\t'))) comment.add(c);
          if (c == '\n') {
            // The argument is the number of trailing bytes that are not text: 1 for the newline
            // here, 2 for the closing star and slash, 0 where the line end was never added.
            comment.line_end(1);
            comment.start();
            last_was_star = false;
          } else if (last_was_star && c == '/') {
            comment.line_end(2);
            break;
          } else {
            last_was_star = c == '*';
          }
        }
        in.last_comment_line = in.line_number;
        return ' ';
      }
      if (c2 != '/') {
        // A lone slash is division; phase4_get turns it into operator1.
        phase1_ungetc(c2);
        return '/';
      }
    }
    in.last_comment_line = in.line_number;
    comment.start();
    int last = 0;
    for (;;) {
      c = phase1_getc();
      if (c == '\n' || c == EOF) break;
      // A closing tag ends PHP mode even within a line comment. The '?' or '%' has already been
      // added to the text, hence the 1 passed to line_end; the '>' has not.
      if (c == '>' && (last == '?' || last == '%')) {
        comment.line_end(1);
        skip_html();
        return '\n';
      }
      // Recorded before blanks are skipped, so "? >" with a blank between is not mistaken for a
      // closing tag.
      last = c;
      if (comment.empty() && (c == ' ' || c == '\t')) continue;
      comment.add(c);
    }
    comment.line_end(0);
    return '\n';
  }
  return c;
}

// Called behind the opening quote. A string with an interpolated variable is still read to its
// closing quote, to keep the scanner in step, but becomes token_type_other with no text, so it is
// neither extracted nor joined.
void php_scanner::read_double_quoted(token_ty *tp) {
  bool constant = true;
  for (;;) {
    int c = phase1_getc();
    if (c == EOF || c == '"') break;
    if (c == '$') {
      int c2 = phase1_getc();
      // A '$' counts as interpolation only before a name or '{'; in "costs $5" it stays plain
      // text.
      if (is_name_start(c2) || c2 == '{') {
        constant = false;
        continue;
      }
      phase1_ungetc(c2);
    } else if (c == '{') {
      int c2 = phase1_getc();
      if (c2 == '$') {
        constant = false;
        continue;
      }
      // The byte may be the closing quote or a backslash, so the main loop has to see it again.
      phase1_ungetc(c2);
    } else if (c == '\\') {
      int c2 = phase1_getc();
      if (c2 == '"' || c2 == '\\' || c2 == '$') {
        c = c2;
      } else if (c2 >= '0' && c2 <= '7') {
        // Takes up to three octal digits: \101 gives 1, then 8, then 65, which is 'A'. Larger
        // values wrap to a byte, so \777 is 511 and becomes 255.
        int n = c2 - '0';
        for (int i = 1; i < 3; i++) {
          int c3 = phase1_getc();
          if (!(c3 >= '0' && c3 <= '7')) {
            phase1_ungetc(c3);
            break;
          }
          n = n * 8 + (c3 - '0');
        }
        c = n & 0xff;
      } else if (c2 == 'x') {
        // One or two hex digits: \x41 is 4 * 16 + 1 = 65. With none, both bytes go back, the later
        // one first, and the backslash is kept as text.
        int c3 = phase1_getc();
        if (is_hex(c3)) {
          int n = hex_value(c3);
          int c4 = phase1_getc();
          if (is_hex(c4))
            n = n * 16 + hex_value(c4);
          else
            phase1_ungetc(c4);
          c = n;
        } else {
          phase1_ungetc(c3);
          phase1_ungetc(c2);
        }
      } else if (c2 == 'n') {
        c = '\n';
      } else if (c2 == 't') {
        c = '\t';
      } else if (c2 == 'r') {
        c = '\r';
      } else {
        // An unknown escape keeps its backslash, and the byte after it is read as ordinary text.
        phase1_ungetc(c2);
      }
    }
    if (constant) tp->string += (char)c;
  }
  if (constant) {
    tp->type = token_type_string;
    tp->comment = add_reference(savable_comment);
  } else {
    tp->type = token_type_other;
    tp->string.clear();
  }
}

// After "<<<": the label, then the body up to a line holding the label.
void php_scanner::skip_here_document() {
  int c;
  do c = phase1_getc();
  while (c == ' ' || c == '\t' || c == '\n' || c == '\r');
  std::string label;
  while (c != EOF && c != '\n' && c != '\r') {
    // Quotes around the label are dropped, since the closing line carries the bare label.
    if (c != '"' && c != '\'') label += (char)c;
    c = phase1_getc();
  }
  while (!label.empty() && (label.back() == ' ' || label.back() == '\t')) label.pop_back();
  if (c == '\r') {
    c = phase1_getc();
    if (c != '\n') phase1_ungetc(c);
  }
  for (;;) {
    // At the start of a body line.
    size_t i = 0;
    c = phase1_getc();
    // The cast is needed because phase1_getc yields non-negative bytes; where char is signed,
    // label bytes above 127 would otherwise never match.
    while (c != EOF && i < label.size() && c == (unsigned char)label[i]) {
      i++;
      c = phase1_getc();
    }
    // A full match is not enough: with label EOT, "EOT;" ends the body, but "EOTX" is skipped as a
    // body line.
    if (i == label.size()) {
      if (c == ';') c = phase1_getc();
      if (c == '\n' || c == '\r' || c == EOF) {
        // The line end is the code's: the comment rule applies there.
        phase1_ungetc(c);
        return;
      }
    }
    while (c != '\n' && c != EOF) c = phase1_getc();
    if (c == EOF) return;
  }
}

void php_scanner::phase4_get(token_ty *tp) {
  if (!phase4_pushback.empty()) {
    phase4_pushback.pop(tp);
    return;
  }
  *tp = token_ty();
  for (;;) {
    // Taken again on each turn, so after blank lines or a long comment the token gets the line on
    // which it starts.
    tp->line_number = in.line_number;
    int c = phase3_getc();
    switch (c) {
      case EOF:
        tp->type = token_type_eof;
        return;
      case '\n':
        // Newlines that end line comments arrive here too; those within strings and block comments
        // do not.
        in.newline_seen();
        continue;
      case ' ':
      case '\t':
      case '\r':
        continue;
      default:
        break;
    }
    in.code_seen();
    if (is_name_start(c)) {
      while (is_name_start(c) || is_digit(c)) {
        tp->string += (char)c;
        c = phase1_getc();
      }
      phase1_ungetc(c);
      tp->type = token_type_symbol;
      return;
    }
    switch (c) {
      case '\'':
        for (;;) {
          c = phase1_getc();
          if (c == EOF || c == '\'') break;
          if (c == '\\') {
            int c2 = phase1_getc();
            if (c2 == '\\' || c2 == '\'')
              c = c2;
            else
              phase1_ungetc(c2);
          }
          tp->string += (char)c;
        }
        tp->type = token_type_string;
        tp->comment = add_reference(savable_comment);
        return;
      case '"':
        read_double_quoted(tp);
        return;
      case '?':
      case '%': {
        int c2 = phase1_getc();
        if (c2 == '>') {
          // The skipped HTML stands as one token of type other, which keeps literals on its two
          // sides from being joined.
          skip_html();
          tp->type = token_type_other;
          return;
        }
        phase1_ungetc(c2);
        tp->type = c == '%' ? token_type_operator1 : token_type_other;
        return;
      }
      case '<': {
        int c2 = phase1_getc();
        if (c2 == '<') {
          int c3 = phase1_getc();
          if (c3 == '<') {
            skip_here_document();
            tp->type = token_type_other;
            return;
          }
          // Put back in reverse, so the second '<' is read next. This fills both pushback slots.
          phase1_ungetc(c3);
          phase1_ungetc(c2);
        } else {
          phase1_ungetc(c2);
          skip_blanks();
          // A closing script tag ends PHP mode just as "?>" does.
          if (script_tag_rest(true)) skip_html();
        }
        tp->type = token_type_other;
        return;
      }
      case '(':
        tp->type = token_type_lparen;
        return;
      case ')':
        tp->type = token_type_rparen;
        return;
      case ',':
        tp->type = token_type_comma;
        return;
      case '[':
        tp->type = token_type_lbracket;
        return;
      case ']':
        tp->type = token_type_rbracket;
        return;
      case '.':
        tp->type = token_type_dot;
        return;
      case '*':
      case '/':
        tp->type = token_type_operator1;
        return;
      case '+':
      case '-': {
        int c2 = phase1_getc();
        if (c2 == c) {
          tp->type = token_type_operator1;
          return;
        }
        phase1_ungetc(c2);
        tp->type = token_type_operator2;
        return;
      }
      case '!':
      case '~':
      case '@':
        tp->type = token_type_operator2;
        return;
      default:
        tp->type = token_type_other;
        return;
    }
  }
}

// Literals joined with '.', unless an operator binds the last one more
// tightly or an operand before the first one takes it.
void php_scanner::x_php_lex(token_ty *tp) {
  // A preceding dot, operator or ')' may already claim the string: in $x . "a" . "b" the "a"
  // belongs to $x, and a cast such as (int) ends in ')'. Such a string is returned by itself.
  phase4_get(tp);
  if (tp->type == token_type_string &&
      !(phase5_last == token_type_dot || phase5_last == token_type_operator1 ||
        phase5_last == token_type_operator2 || phase5_last == token_type_rparen)) {
    for (;;) {
      token_ty t2;
      phase4_get(&t2);
      if (t2.type != token_type_dot) {
        phase4_unget(&t2);
        break;
      }
      token_ty t3;
      phase4_get(&t3);
      if (t3.type != token_type_string) {
        // Put back last-read first, so that the tokens come out again in source order.
        phase4_unget(&t3);
        phase4_unget(&t2);
        break;
      }
      token_ty t4;
      phase4_get(&t4);
      // Looks one token past the literal: in "a" . "b" * 2 the product takes "b", so "a" is
      // returned alone. The peeked token goes back in either case and serves as t2 on the next
      // turn.
      bool binds = t4.type == token_type_operator1;
      phase4_unget(&t4);
      if (binds) {
        phase4_unget(&t3);
        phase4_unget(&t2);
        break;
      }
      tp->string += t3.string;
      // The joined token keeps the line and comment of its first literal, so the reference held by
      // this one is released.
      free_token(&t3);
    }
  }
  phase5_last = tp->type;
}

// A string where the call parser stands.  Texts are handed on as C
// strings: they end at the first NUL.
void php_scanner::balanced_string(message_list *mlp, token_ty &token, balanced_frame &f) {
  token.string.resize(strlen(token.string.c_str()));
  // With extract_all the text is recorded at once, whatever call it stands in; otherwise it goes
  // to the argument parser of the enclosing call, under its argument number.
  if (options.extract_all) {
    source_position pos{in.logical_file_name, (size_t)token.line_number};
    remember_a_message(mlp, std::nullopt, token.string, f.inner_context, &pos, nullptr,
                       token.comment);
  } else {
    arglist_parser_remember(f.parser, f.argnum, std::move(token.string), f.inner_context,
                            in.logical_file_name.c_str(), token.line_number, token.comment);
  }
}

}  // namespace

void extract_php(FILE *fp, const char *real_filename, const char *logical_filename,
                 flag_context_list_table_ty *flag_table, msgdomain_list *mdlp) {
  php_scanner s;
  s.mlp = mdlp->items[0]->messages;
  s.flag_table = flag_table;
  s.in.begin(fp, real_filename, logical_filename);
  options.init_keywords({"_", "tralato", "dtralato:2", "dctralato:2", "ntralato:1,2",
                         "dntralato:2,3", "dcntralato:2,3"});
  // A file starts in HTML mode, so this has to run after begin and before the first token is read.
  s.skip_html();
  // Each round gets a fresh argument parser, and the loop ends once extract_balanced returns true.
  while (!extract_balanced(s, s.mlp, bt_eof, null_context, null_context_list_iterator,
                           arglist_parser_alloc(s.mlp, nullptr))) {}
  s.in.end();
}
