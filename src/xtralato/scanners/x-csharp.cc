// The C# scanner: characters decoded from the source encoding, line ends
// (also the Unicode line separators), comments, preprocessor lines,
// tokens and string concatenation, then the call parser over parentheses
// and braces that the Java scanner uses too.
#include "src/xtralato/scanners/x-csharp.h"

#include <error.h>
#include <unictype.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/error-progname.h"
#include "libmoro/libmoro.h"
#include "src/xtralato/xg-arglist-callshape.h"
#include "src/xtralato/xg-arglist-parser.h"
#include "src/xtralato/xg-comment.h"
#include "src/xtralato/xg-keywords.h"
#include "src/xtralato/xg-encoding.h"
#include "src/xtralato/xg-literalstring.h"
#include "src/xtralato/xg-message.h"
#include "src/xtralato/xg-parenthesized.h"
#include "src/xtralato/xg-pushback.h"
#include "src/xtralato/xg-source-reader.h"
#include "src/xtralato/xtralato.h"

// ---- Options and keyword tables (for the whole run) ----

static scanner_options options;

void x_csharp_extract_all() { options.extract_all = true; }
void x_csharp_keyword(const char *name) { options.keyword(name); }

static void init_keywords() {
  options.init_keywords({"GetString", "GetPluralString:1,2", "GetParticularString:1c,2",
                         "GetParticularPluralString:1c,2,3"});
}

// GetParticularString is flagged from argument 2 on, because its argument 1 is the context ("1c"
// in the keyword list). "String.Format" has a dot in its name, while phase6_get delivers such a
// name as symbol, dot and symbol.
void init_flag_table_csharp() {
  for (const char *spec :
       {"GetString:1:pass-csharp-format", "GetPluralString:1:pass-csharp-format",
        "GetPluralString:2:pass-csharp-format", "GetParticularString:2:pass-csharp-format",
        "GetParticularPluralString:2:pass-csharp-format",
        "GetParticularPluralString:3:pass-csharp-format", "String.Format:1:csharp-format"})
    xtralato_record_flag(spec);
}

namespace {

const source_reader_texts csharp_texts = {
    N_("Please specify the source encoding through --from-code."),
    N_("%s:%d: Invalid multibyte sequence.\n"
       "Please specify the correct source encoding through --from-code.\n"),
    N_("%s:%d: Long incomplete multibyte sequence.\n"
       "Please specify the correct source encoding through --from-code.\n"),
    N_("%s:%d: Incomplete multibyte sequence at end of file.\n"
       "Please specify the correct source encoding through --from-code.\n"),
    N_("%s:%d: Incomplete multibyte sequence at end of line.\n"
       "Please specify the correct source encoding through --from-code.\n"),
    N_("%s:%d: Invalid multibyte sequence.\n"
       "Please specify the source encoding through --from-code.\n"),
};

// Identifier characters by Unicode general category.
bool is_identifier_start(int c) {
  // The category set is built once, on the first call. The underscore is connector punctuation and
  // thus outside letters and letter numbers, so it needs its own test. Negative values such as EOF
  // are refused before the cast.
  static const uc_general_category_t start = uc_general_category_or(UC_CATEGORY_L, UC_CATEGORY_Nl);
  return c == '_' || (c >= 0 && uc_is_general_category((ucs4_t)c, start));
}

bool is_identifier_part(int c) {
  static const uc_general_category_t part = uc_general_category_or(
      uc_general_category_or(uc_general_category_or(UC_CATEGORY_L, UC_CATEGORY_Nl),
                             uc_general_category_or(UC_CATEGORY_Mn, UC_CATEGORY_Mc)),
      uc_general_category_or(uc_general_category_or(UC_CATEGORY_Nd, UC_CATEGORY_Pc),
                             UC_CATEGORY_Cf));
  return c == '_' || (c >= 0 && uc_is_general_category((ucs4_t)c, part));
}

// The predicate for escapes in strings, where a valid code point is accepted whether or not it
// could stand in a name.
bool is_any_character(int) { return true; }

bool is_whitespace(int c) {
  return c == 0x20 || c == 0xa0 || c == 0x1680 || c == 0x180e || (c >= 0x2000 && c <= 0x200b) ||
         c == 0x202f || c == 0x205f || c == 0x3000;
}

// The order is tied to the table in paren_kind, which is indexed by these values. A new type needs
// an entry at the same place there.
enum token_type_ty {
  token_type_eof,
  token_type_lparen,
  token_type_rparen,
  token_type_lbrace,
  token_type_rbrace,
  token_type_comma,
  token_type_dot,
  token_type_string_literal,
  token_type_number,
  token_type_symbol,
  token_type_plus,
  token_type_other
};

struct token_ty {
  token_type_ty type = token_type_eof;
  std::string string;
  refcounted_comment_list *comment = nullptr;
  int line_number = 0;          // physical: positions and warnings
  int logical_line_number = 0;  // for attaching comments
};

struct csharp_scanner {
  typedef token_ty token_type;

  file_byte_source bytes;
  source_reader<file_byte_source, 1> in;
  std::string logical_file_name;
  // Counts line ends as C# sees them, including the Unicode separators. It serves to compare
  // comments with code, while positions and warnings use in.line_number.
  int logical_line_number = 1;
  int last_comment_line = -1;
  int last_non_comment_line = -1;
  flag_context_list_table_ty *flag_table = nullptr;
  // Ten: an identifier directly followed by an eight-digit escape that is
  // no identifier character gives back the escape and its backslash.
  int phase3_pushback[10];
  int phase3_pushback_length = 0;
  token_pushback<token_ty, token_type_eof, 4> phase6_pushback;
  token_pushback<token_ty, token_type_eof, 2> phase7_pushback;

  int phase3_getc();
  void phase3_ungetc(int c);
  int phase4_getc();
  int phase5_getc();
  int do_getc_unicode_escaped(bool (*predicate)(int));
  int do_getc_escaped();
  void accumulate_escaped(unicode_string_buffer *bp, int delimiter);
  void phase6_get(token_ty *tp);
  void phase7_get(token_ty *tp);
  void warning_at(int line, const char *msgid) { source_warning(msgid, logical_file_name, line); }
  void warning(const char *msgid) { warning_at(in.line_number, msgid); }

  void lex(token_ty *tp) { phase7_get(tp); }
  void unlex(token_ty *tp) { phase7_pushback.push(tp); }
  paren_token_kind paren_kind(const token_ty &t) const {
    static const paren_token_kind kinds[] = {pt_eof,    pt_lparen, pt_rparen, pt_lbrace,
                                             pt_rbrace, pt_comma,  pt_dot,    pt_string,
                                             pt_number, pt_symbol, pt_plus,   pt_other};
    return kinds[t.type];
  }
  const keyword_table *paren_keywords() const { return &options.keywords; }
  bool paren_extract_all() const { return options.extract_all; }
};

// Layer 3: line ends.
int csharp_scanner::phase3_getc() {
  if (phase3_pushback_length > 0) {
    int c = phase3_pushback[--phase3_pushback_length];
    // The counterpart of the decrement in phase3_ungetc: a newline that is given back and read
    // again counts once.
    if (c == '\n') logical_line_number++;
    return c;
  }
  int c = in.phase2_getc();
  switch (c) {
    // CR LF makes one line end. After a lone CR the next character is given back to phase 2, so
    // that it gets its own turn in this switch.
    case '\r': {
      int c2 = in.phase2_getc();
      if (c2 != '\n') in.phase2_ungetc(c2);
      logical_line_number++;
      return '\n';
    }
    case '\n':
    case 0x85:
    case 0x2028:
    case 0x2029:
      logical_line_number++;
      return '\n';
    // A Ctrl-Z that is the last character counts as the end of the file. Anywhere else it is
    // passed on as it is.
    case 0x1a: {
      int c2 = in.phase2_getc();
      if (c2 == EOF) return EOF;
      in.phase2_ungetc(c2);
      return c;
    }
    default:
      return c;
  }
}

void csharp_scanner::phase3_ungetc(int c) {
  if (c == EOF) return;
  // Ten is enough for the longest sequence given back, an eight-digit escape with its letter and
  // backslash. Going beyond that is a programming error, not bad input.
  if (phase3_pushback_length >= 10) abort();
  if (c == '\n') logical_line_number--;
  phase3_pushback[phase3_pushback_length++] = c;
}

// Layer 4: comments become a space or a newline.
int csharp_scanner::phase4_getc() {
  int c = phase3_getc();
  if (c != '/') return c;
  c = phase3_getc();
  if (c == '*') {
    in.comment_start();
    bool last_was_star = false;
    for (;;) {
      c = phase3_getc();
      if (c == EOF) break;  // the unfinished line is dropped
      if (in.comment_at_start() && (c == ' ' || c == '\t')) continue;
      in.comment_add(c);
      if (c == '\n') {
        in.comment_line_end(1);
        in.comment_start();
        last_was_star = false;
      } else if (last_was_star && c == '/') {
        in.comment_line_end(2);
        break;
      } else
        last_was_star = (c == '*');
    }
    in.lexical_context = lc_outside;
    last_comment_line = logical_line_number;
    return ' ';
  }
  if (c == '/') {
    // Taken before the text is read, since reading the newline advances logical_line_number and
    // would place the comment one line too low.
    last_comment_line = logical_line_number;
    in.comment_start();
    for (;;) {
      c = phase3_getc();
      if (c == '\n' || c == EOF) break;
      if (in.comment_at_start() && (c == ' ' || c == '\t')) continue;
      in.comment_add(c);
    }
    in.comment_line_end(0);
    return '\n';
  }
  phase3_ungetc(c);
  return '/';
}

// Layer 5: a line whose first non-blank is "#" is skipped, comments on it
// included.  Consecutive directive lines are all skipped.
int csharp_scanner::phase5_getc() {
  int c = phase4_getc();
  if (c != '\n') return c;
  for (;;) {
    // The line is tested on raw phase 3 characters. If its first non-blank is not a hash it goes
    // back, so a '/' there can still open a comment in phase 4. The blanks skipped before it are
    // not returned.
    do c = phase3_getc();
    while (is_whitespace(c));
    if (c != '#') {
      phase3_ungetc(c);
      return '\n';
    }
    do c = phase3_getc();
    while (c != '\n' && c != EOF);
    if (c == EOF) return EOF;
  }
}

// After a backslash: \uXXXX or \UXXXXXXXX satisfying PREDICATE, else the
// characters are given back and the backslash stands for itself.
int csharp_scanner::do_getc_unicode_escaped(bool (*predicate)(int)) {
  int letter = phase3_getc();
  if (letter == EOF) return '\\';
  if (letter != 'u' && letter != 'U') {
    phase3_ungetc(letter);
    return '\\';
  }
  int count = letter == 'u' ? 4 : 8;
  int digits[8];
  unsigned int value = 0;
  for (int i = 0; i < count; i++) {
    int c = phase3_getc();
    if (hex_digit_value(c) < 0) {
      // The offending character goes back first and the digits in reverse, so that they are read
      // again in source order. The backslash is returned instead of being given back.
      phase3_ungetc(c);
      while (i > 0) phase3_ungetc(digits[--i]);
      phase3_ungetc(letter);
      return '\\';
    }
    digits[i] = c;
    value = value * 16 + hex_digit_value(c);
  }
  if (value > 0x10ffff) warning(N_("%s:%d: warning: invalid Unicode character"));
  if (value <= 0x10ffff && predicate((int)value)) return (int)value;
  for (int i = count; i > 0;) phase3_ungetc(digits[--i]);
  phase3_ungetc(letter);
  return '\\';
}

int csharp_scanner::do_getc_escaped() {
  int c = phase3_getc();
  switch (c) {
    case EOF:
      return '\\';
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
    // The strings kept in tokens end at a NUL, so "a\0b" is stored as "a".
    case '0':
      return 0;
    case '\\':
    case '\'':
    case '"':
      return c;
    case 'u':
    case 'U':
      // do_getc_unicode_escaped reads the letter itself to choose between four and eight digits.
      phase3_ungetc(c);
      return do_getc_unicode_escaped(is_any_character);
    case 'x': {
      int d = phase3_getc();
      if (hex_digit_value(d) < 0) {
        phase3_ungetc(d);
        phase3_ungetc('x');
        return '\\';
      }
      int value = hex_digit_value(d);
      // Takes one to four digits. "\x41g" gives 4 * 16 + 1 = 65 and the 'g' is given back; in
      // "\x00410" the last '0' is an ordinary character.
      for (int i = 1; i < 4; i++) {
        d = phase3_getc();
        if (hex_digit_value(d) < 0) {
          phase3_ungetc(d);
          break;
        }
        value = value * 16 + hex_digit_value(d);
      }
      return value;
    }
    default:
      phase3_ungetc(c);
      return '\\';
  }
}

void csharp_scanner::accumulate_escaped(unicode_string_buffer *bp, int delimiter) {
  for (;;) {
    int line = in.line_number;  // the newline may advance it
    int c = phase3_getc();
    if (c == EOF || c == delimiter) return;
    if (c == '\n') {
      // Given back so that phase 5 sees the line end and can check the next line for a directive.
      phase3_ungetc(c);
      warning_at(line, delimiter == '\'' ? N_("%s:%d: warning: unterminated character constant")
                                         : N_("%s:%d: warning: unterminated string constant"));
      return;
    }
    // Decoded after the tests above, so an escaped delimiter or "\n" becomes text and does not end
    // the string.
    if (c == '\\') c = do_getc_escaped();
    bp->append_unicode((unsigned int)c);
  }
}

static bool is_ascii_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
static bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The text up to a NUL, as for every other string that reaches a catalog.
static std::string up_to_nul(const unicode_string_buffer &b) { return std::string(b.result()); }

// Layer 6: tokens.
void csharp_scanner::phase6_get(token_ty *tp) {
  if (!phase6_pushback.empty()) {
    phase6_pushback.pop(tp);
    return;
  }
  tp->string.clear();
  tp->comment = nullptr;
  for (;;) {
    // Both line numbers are taken before the character is read and again on each round, so a token
    // gets the line it starts on and not that of the blanks before it.
    tp->line_number = in.line_number;
    tp->logical_line_number = logical_line_number;
    int c = phase5_getc();
    if (c == EOF) {
      tp->type = token_type_eof;
      return;
    }
    if (c == ' ' || c == '\t' || c == '\f') continue;
    if (c == '\n') {
      // Once code has followed the last comment, the next line end drops that comment. Blank lines
      // alone do not.
      if (last_comment_line < last_non_comment_line) savable_comment_reset();
      continue;
    }
    last_non_comment_line = tp->logical_line_number;
    switch (c) {
      case '"': {
        in.lexical_context = lc_string;
        unicode_string_buffer buffer;
        accumulate_escaped(&buffer, '"');
        tp->string = up_to_nul(buffer);
        tp->comment = add_reference(savable_comment);
        in.lexical_context = lc_outside;
        tp->type = token_type_string_literal;
        return;
      }
      case '\'': {
        // The contents are read and thrown away, so that a quotation mark inside a character
        // constant does not open a string.
        unicode_string_buffer buffer;
        accumulate_escaped(&buffer, '\'');
        tp->type = token_type_other;
        return;
      }
      case '(':
        tp->type = token_type_lparen;
        return;
      case ')':
        tp->type = token_type_rparen;
        return;
      case '{':
        tp->type = token_type_lbrace;
        return;
      case '}':
        tp->type = token_type_rbrace;
        return;
      case ',':
        tp->type = token_type_comma;
        return;
      case '+': {
        int c2 = phase4_getc();
        // "++" and "+=" are kept apart from a plain plus, which phase 7 may take as string
        // concatenation.
        if (c2 == '+' || c2 == '=')
          tp->type = token_type_other;
        else {
          phase3_ungetc(c2);
          tp->type = token_type_plus;
        }
        return;
      }
      case '.': {
        int c2 = phase4_getc();
        phase3_ungetc(c2);
        if (!is_digit(c2)) {
          tp->type = token_type_dot;
          return;
        }
        // A digit follows, as in ".5". C is still '.', so the number branch below takes over.
        break;
      }
      case '@': {
        int c2 = phase4_getc();
        if (c2 == '"') {
          // Verbatim: no escapes, a doubled quote is one quote, line ends
          // are text.
          in.lexical_context = lc_string;
          unicode_string_buffer buffer;
          for (;;) {
            // Reads phase 2 directly, which keeps line ends as they stand in the source, but
            // characters waiting in the phase 3 pushback come first. @"say ""hi""" yields say
            // "hi".
            int d = phase3_pushback_length > 0 ? phase3_getc() : in.phase2_getc();
            if (d == EOF) break;
            if (d == '"') {
              int d2 = phase3_pushback_length > 0 ? phase3_getc() : in.phase2_getc();
              if (d2 != '"') {
                if (d2 != EOF) phase3_ungetc(d2);
                break;
              }
            }
            buffer.append_unicode((unsigned int)d);
          }
          tp->string = up_to_nul(buffer);
          tp->comment = add_reference(savable_comment);
          in.lexical_context = lc_outside;
          tp->type = token_type_string_literal;
          return;
        }
        if (c2 == '\\') c2 = do_getc_unicode_escaped(is_identifier_start);
        if (c2 == '\\' || !is_identifier_start(c2)) {
          tp->type = token_type_other;
          return;
        }
        // The "@" is dropped, so @name gives the same symbol as name.
        c = c2;
        break;  // an identifier
      }
      case '\\':
        c = do_getc_unicode_escaped(is_identifier_start);
        if (c == '\\') {
          tp->type = token_type_other;
          return;
        }
        break;
      default:
        break;
    }
    if (c == '.' || is_digit(c)) {
      bool hex = false;
      for (;;) {
        if (c == 'x' || c == 'X') hex = true;
        // A sign belongs to the number after an exponent letter: "1e+5" is one token. In "0x1E+2"
        // the 'E' is a hex digit, so the number ends at the plus.
        bool exponent = (c == 'e' || c == 'E') && !hex;
        c = phase4_getc();
        if (exponent && (c == '+' || c == '-')) continue;
        if (!(is_digit(c) || is_ascii_letter(c) || c == '.')) break;
      }
      phase3_ungetc(c);
      tp->type = token_type_number;
      return;
    }
    if (is_identifier_start(c)) {
      unicode_string_buffer name;
      for (;;) {
        name.append_unicode((unsigned int)c);
        c = phase4_getc();
        if (c == '\\') {
          c = do_getc_unicode_escaped(is_identifier_part);
          if (c == '\\') break;  // given back below
          continue;
        }
        if (!is_identifier_part(c)) break;
      }
      // The character after the name goes back to phase 3. If it is a newline, phase5_getc must
      // read it, because that is where directive lines are recognised.
      phase3_ungetc(c);
      tp->string = name.utf8;
      tp->type = token_type_symbol;
      return;
    }
    tp->type = token_type_other;
    return;
  }
}

// Layer 7: "a" + "b" is one string, unless a member access follows.
void csharp_scanner::phase7_get(token_ty *tp) {
  // Tokens here have been through the joining step already, so they are handed out as they are.
  if (!phase7_pushback.empty()) {
    phase7_pushback.pop(tp);
    return;
  }
  phase6_get(tp);
  if (tp->type != token_type_string_literal) return;
  join_string_literals(
      tp, [this](token_ty *t) { phase6_get(t); }, phase6_pushback);
}

}  // namespace

void extract_csharp(FILE *fp, const char *real_filename, const char *logical_filename,
                    flag_context_list_table_ty *flag_table, msgdomain_list *mdlp) {
  csharp_scanner s;
  s.bytes.fp = fp;
  s.bytes.real_file_name = real_filename;
  s.in.start(&s.bytes, &csharp_texts, real_filename);
  s.logical_file_name = logical_filename;
  s.flag_table = flag_table;
  message_list *mlp = mdlp->items[0]->messages;

  init_keywords();

  // Each round starts with an empty parser and no flag context; the loop ends when the call
  // reports true.
  while (!extract_parenthesized(s, mlp, pt_eof, null_context, null_context_list_iterator,
                                arglist_parser_alloc(mlp, nullptr)))
    ;
  // Tokens left in the two buffers may hold comment references, and the saved comments are reset
  // so that they do not carry over into the next file.
  s.phase7_pushback.clear();
  s.phase6_pushback.clear();
  savable_comment_reset();
}
