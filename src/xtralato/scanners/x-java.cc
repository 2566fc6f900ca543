// The Java scanner: bytes, Unicode escapes, line ends, comments, tokens and
// string concatenation as layers with small pushbacks, then the call
// parser over parentheses and braces.  Only strings and comments are
// converted from the source encoding.
#include "src/xtralato/scanners/x-java.h"

#include <error.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/error-progname.h"
#include "lib/unistr-aux.h"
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

void x_java_extract_all() { options.extract_all = true; }
void x_java_keyword(const char *name) { options.keyword(name); }

static void init_keywords() {
  // The argument numbers run parallel to those in init_flag_table_java, so the two lists have to
  // change together. A number marked c has no format flag there: TralatoResource.nptralato:2c,3,4
  // is flagged for arguments 3 and 4, and a bare name such as getString for argument 1.
  options.init_keywords({"TralatoResource.tralato:2", "TralatoResource.ntralato:2,3",
                         "TralatoResource.ptralato:2c,3", "TralatoResource.nptralato:2c,3,4",
                         "tralato", "ntralato:1,2", "ptralato:1c,2", "nptralato:1c,2,3",
                         "getString"});
}

void init_flag_table_java() {
  for (const char *spec :
       {"TralatoResource.tralato:2:pass-java-format", "TralatoResource.ntralato:2:pass-java-format",
        "TralatoResource.ntralato:3:pass-java-format",
        "TralatoResource.ptralato:3:pass-java-format",
        "TralatoResource.nptralato:3:pass-java-format",
        "TralatoResource.nptralato:4:pass-java-format", "tralato:1:pass-java-format",
        "ntralato:1:pass-java-format", "ntralato:2:pass-java-format", "ptralato:2:pass-java-format",
        "nptralato:2:pass-java-format", "nptralato:3:pass-java-format",
        "getString:1:pass-java-format", "MessageFormat:1:java-format",
        "MessageFormat.format:1:java-format"})
    xtralato_record_flag(spec);
}

namespace {

// Characters between the layers: a raw byte, 0x10000 + a UTF-16 unit
// written as a Unicode escape, or P2_EOF.
const int P2_EOF = 0xffff;
// Drops the escape mark, so that a syntax test treats an escaped character like the plain one: an
// escaped 002F arrives as 0x1002f and becomes 0x2f, a slash. End of input has to be tested on the
// unreduced value, because an escaped FFFF, 0x1ffff, also reduces to 0xffff.
inline int RED(int c) { return c & 0xffff; }
inline int ESCAPED(int unit) { return 0x10000 + unit; }

// Raw bytes in the source encoding and escaped units, ending up as UTF-8.
struct java_string_buffer {
  // Finished text. Raw bytes wait in source until a newline, an escaped unit or the end, because a
  // multibyte character can only be converted once all its bytes are there. At most one of source
  // and pending_high_surrogate is in use, since append empties the one before it fills the other.
  std::string utf8;
  uint16_t pending_high_surrogate = 0;
  std::string source;
  lexical_context_ty lcontext = lc_outside;
  const std::string *file_name = nullptr;
  const int *line_number = nullptr;

  void init(lexical_context_ty lc, const std::string *name, const int *line) {
    utf8.clear();
    source.clear();
    pending_high_surrogate = 0;
    lcontext = lc;
    file_name = name;
    line_number = line;
  }
  bool empty() const { return utf8.empty() && source.empty() && pending_high_surrogate == 0; }
  void append_code_point(unsigned int uc) {
    uint8_t bytes[6];
    int n = u8_uctomb(bytes, uc, 6);
    if (n > 0) utf8.append((const char *)bytes, n);
  }
  // Half a surrogate pair has no UTF-8 form, so U+FFFD takes its place. The program name is
  // switched off just for this message, which starts with file and line instead, and must be
  // switched on again.
  void lone_surrogate(unsigned int unit) {
    error_with_progname = false;
    error(0, 0, _("%s:%d: warning: lone surrogate U+%04X"), file_name->c_str(), *line_number, unit);
    error_with_progname = true;
    append_code_point(0xfffd);
  }
  void flush_surrogate() {
    if (pending_high_surrogate != 0) {
      unsigned int unit = pending_high_surrogate;
      pending_high_surrogate = 0;
      lone_surrogate(unit);
    }
  }
  void convert_source(int line) {
    if (source.empty()) return;
    utf8 += from_current_source_encoding(std::string(source.c_str()), lcontext, file_name->c_str(),
                                         line);
    source.clear();
  }
  void append(int c) {
    if (c < 0x10000) {
      flush_surrogate();
      // phase3_getc has already counted this newline, so the bytes before it belong to the
      // previous line. Converting them now gives a conversion error the right line number.
      if (c == '\n') convert_source(*line_number - 1);
      source.push_back((char)c);
      return;
    }
    unsigned int unit = c - 0x10000;
    // The bytes collected so far stand before this unit and have to reach utf8 first; otherwise
    // they would end up behind the escaped character.
    convert_source(*line_number);
    // A low half completes the stored high one: D83D followed by DE00 gives U+1F600, appended as
    // one character of four bytes. A low half alone, or a high half followed by anything else,
    // ends as U+FFFD.
    if (pending_high_surrogate != 0 && unit >= 0xdc00 && unit < 0xe000) {
      uint16_t units[2] = {pending_high_surrogate, (uint16_t)unit};
      ucs4_t uc;
      u16_mbtouc(&uc, units, 2);
      append_code_point(uc);
      pending_high_surrogate = 0;
      return;
    }
    flush_surrogate();
    if (unit >= 0xd800 && unit < 0xdc00)
      pending_high_surrogate = (uint16_t)unit;
    else if (unit >= 0xdc00 && unit < 0xe000)
      lone_surrogate(unit);
    else if (unit == 0)
      source.push_back('\0');  // ends the text, as a NUL in any other string
    else
      append_code_point(unit);
  }
  std::string result() {
    flush_surrogate();
    convert_source(*line_number);
    return std::string(utf8.c_str());
  }
};

// The order is fixed: paren_kind uses the value as an index into its table, so a new type needs an
// entry at the same position there.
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
  // Set for string literals only, as a counted reference that whoever takes the token has to
  // release or pass on.
  refcounted_comment_list *comment = nullptr;
  int line_number = 0;
};

struct java_scanner {
  typedef token_ty token_type;

  FILE *fp = nullptr;
  std::string real_file_name;
  std::string logical_file_name;
  int line_number = 1;
  int last_comment_line = -1;
  int last_non_comment_line = -1;
  // Type of the last token that phase6_get took from phase5_get. Serving a token from
  // phase6_pushback does not change it.
  token_type_ty phase6_last = token_type_eof;
  flag_context_list_table_ty *flag_table = nullptr;
  java_string_buffer comment_buffer;

  // A pushback entry is a byte, or a run of COUNT letters u.
  struct byte_entry {
    int c;
    int count;
  };
  // Five entries hold the longest return, a broken escape with three good digits: the bad
  // character, the three digits and one entry for the whole run of u.
  byte_entry phase1_pushback[5];
  int phase1_pushback_length = 0;
  int phase2_pushback[1];
  int phase2_pushback_length = 0;
  // Two places are needed: for ./x, phase4_getc looks past the slash and puts back the x, then
  // phase5_get puts back the slash itself.
  int phase3_pushback[2];
  int phase3_pushback_length = 0;
  token_pushback<token_ty, token_type_eof, 3> phase5_pushback;
  token_pushback<token_ty, token_type_eof, 2> phase6_pushback;

  int phase1_getc();
  void phase1_ungetc(int c);
  int phase2_getc();
  void phase2_ungetc(int c);
  int phase3_getc();
  void phase3_ungetc(int c);
  int phase4_getc();
  int do_getc_escaped();
  void accumulate_escaped(java_string_buffer *bp, int delimiter);
  void phase5_get(token_ty *tp);
  void phase6_get(token_ty *tp);
  void comment_line_end(size_t chars_to_remove);

  void lex(token_ty *tp) { phase6_get(tp); }
  void unlex(token_ty *tp) { phase6_pushback.push(tp); }
  paren_token_kind paren_kind(const token_ty &t) const {
    static const paren_token_kind kinds[] = {pt_eof,    pt_lparen, pt_rparen, pt_lbrace,
                                             pt_rbrace, pt_comma,  pt_dot,    pt_string,
                                             pt_number, pt_symbol, pt_plus,   pt_other};
    return kinds[t.type];
  }
  const keyword_table *paren_keywords() const { return &options.keywords; }
  bool paren_extract_all() const { return options.extract_all; }
};

// Layer 1: bytes.
int java_scanner::phase1_getc() {
  if (phase1_pushback_length > 0) {
    byte_entry &e = phase1_pushback[phase1_pushback_length - 1];
    int c = e.c;
    if (--e.count == 0) phase1_pushback_length--;
    return c;
  }
  int c = getc_unlocked(fp);
  if (c == EOF && ferror(fp))
    error(EXIT_FAILURE, errno, _("error while reading \"%s\""), real_file_name.c_str());
  return c;
}

void java_scanner::phase1_ungetc(int c) {
  if (c == EOF) return;
  if (c == 'u' && phase1_pushback_length > 0 &&
      phase1_pushback[phase1_pushback_length - 1].c == 'u') {
    phase1_pushback[phase1_pushback_length - 1].count++;
    return;
  }
  if (phase1_pushback_length >= 5) abort();
  phase1_pushback[phase1_pushback_length++] = {c, 1};
}

// Layer 2: \uXXXX, with any number of letters u.
int java_scanner::phase2_getc() {
  if (phase2_pushback_length > 0) return phase2_pushback[--phase2_pushback_length];
  int c = phase1_getc();
  if (c == EOF) return P2_EOF;
  if (c != '\\') return c;
  c = phase1_getc();
  if (c != 'u') {
    phase1_ungetc(c);
    return '\\';
  }
  int u_count = 1;
  while ((c = phase1_getc()) == 'u') u_count++;
  phase1_ungetc(c);
  int digits[4];
  int value = 0;
  for (int i = 0; i < 4; i++) {
    c = phase1_getc();
    if (hex_digit_value(c) < 0) {
      // Not a valid escape: everything read after the backslash goes back, last byte first, and
      // the backslash is returned alone. After a backslash and u12G the bytes G, 2, 1 and u are
      // put back, so the next calls deliver u12G as ordinary text.
      phase1_ungetc(c);
      while (i > 0) phase1_ungetc(digits[--i]);
      while (u_count-- > 0) phase1_ungetc('u');
      return '\\';
    }
    digits[i] = c;
    value = value * 16 + hex_digit_value(c);
  }
  return ESCAPED(value);
}

void java_scanner::phase2_ungetc(int c) {
  if (c == P2_EOF) return;
  if (phase2_pushback_length >= 1) abort();
  phase2_pushback[phase2_pushback_length++] = c;
}

// Layer 3: line ends.  An escaped line end is a newline in text but no
// line of the file.
int java_scanner::phase3_getc() {
  if (phase3_pushback_length > 0) {
    int c = phase3_pushback[--phase3_pushback_length];
    if (c == '\n') line_number++;
    return c;
  }
  int c = phase2_getc();
  if (c == '\r') {
    // The character after a carriage return decides whether the line end has one byte or two; both
    // forms count as one line and give one newline.
    int c2 = phase2_getc();
    if (c2 != '\n') phase2_ungetc(c2);
    line_number++;
    return '\n';
  }
  if (c == '\n') {
    line_number++;
    return '\n';
  }
  if (c == ESCAPED('\r')) {
    // An escaped LF after an escaped CR belongs to the same line end and is swallowed. A raw LF
    // does end a line of the file, so here the pair becomes one counted newline.
    int c2 = phase2_getc();
    if (c2 == '\n') {
      line_number++;
      return '\n';
    }
    if (c2 != ESCAPED('\n')) phase2_ungetc(c2);
    return ESCAPED('\n');
  }
  return c;
}

void java_scanner::phase3_ungetc(int c) {
  if (c == P2_EOF) return;
  if (phase3_pushback_length >= 2) abort();
  // Putting back a raw newline takes it out of the count, and phase3_getc counts it again on the
  // next read. An escaped newline has a different value and leaves line_number alone.
  if (c == '\n') line_number--;
  phase3_pushback[phase3_pushback_length++] = c;
}

void java_scanner::comment_line_end(size_t chars_to_remove) {
  std::string line = comment_buffer.result();
  line.resize(line.size() >= chars_to_remove ? line.size() - chars_to_remove : 0);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  savable_comment_add(line.c_str());
  comment_buffer.init(lc_comment, &logical_file_name, &line_number);
}

// Layer 4: comments become a space or a newline.
int java_scanner::phase4_getc() {
  int c = phase3_getc();
  if (RED(c) != '/') return c;
  c = phase3_getc();
  if (RED(c) == '*') {
    comment_buffer.init(lc_comment, &logical_file_name, &line_number);
    // The star of the opening mark does not count towards the end: slash, star, slash leaves the
    // comment open, and a second star is needed to close it.
    bool last_was_star = false;
    for (;;) {
      c = phase3_getc();
      if (c == P2_EOF) break;  // the unfinished line is dropped
      int r = RED(c);
      // The buffer is empty only until the first character of a comment line is kept, so this
      // drops the indentation but no later blanks.
      if (comment_buffer.empty() && (r == ' ' || r == '\t')) continue;
      comment_buffer.append(c);
      if (r == '\n') {
        comment_line_end(1);
        last_was_star = false;
      } else if (last_was_star && r == '/') {
        comment_line_end(2);
        break;
      } else
        last_was_star = (r == '*');
    }
    last_comment_line = line_number;
    return ' ';
  }
  if (RED(c) == '/') {
    // Noted before the newline is read and counted, so the comment belongs to its own line. A
    // block comment is noted at the line where it ends.
    last_comment_line = line_number;
    comment_buffer.init(lc_comment, &logical_file_name, &line_number);
    for (;;) {
      c = phase3_getc();
      if (RED(c) == '\n' || c == P2_EOF) break;
      if (comment_buffer.empty() && (RED(c) == ' ' || RED(c) == '\t')) continue;
      comment_buffer.append(c);
    }
    comment_line_end(0);
    return '\n';
  }
  phase3_ungetc(c);
  return '/';
}

// After a backslash in a literal.
int java_scanner::do_getc_escaped() {
  // Results carry the escape mark, so that append adds them as code points and not as bytes of the
  // source encoding. accumulate_escaped appends them without another test, which keeps an escaped
  // quote from ending the literal.
  int c = phase3_getc();
  if (c == P2_EOF) return '\\';
  switch (RED(c)) {
    case 'b':
      return ESCAPED(8);
    case 'f':
      return ESCAPED(12);
    case 'n':
      return ESCAPED(10);
    case 'r':
      return ESCAPED(13);
    case 't':
      return ESCAPED(9);
    case '"':
    case '\'':
    case '\\':
      return ESCAPED(RED(c));
    default:
      break;
  }
  int r = RED(c);
  if (r >= '0' && r <= '7') {
    int value = r - '0';
    // Keeps the value within 255: three digits are allowed after a first digit from 0 to 3,
    // otherwise two. \101 gives 1, 8, then 65; \477 gives 39 and leaves the last 7 as text.
    int max_digits = r <= '3' ? 3 : 2;
    for (int i = 1; i < max_digits; i++) {
      int d = phase3_getc();
      if (RED(d) < '0' || RED(d) > '7' || d == P2_EOF) {
        phase3_ungetc(d);
        break;
      }
      value = value * 8 + (RED(d) - '0');
    }
    return ESCAPED(value);
  }
  // An unknown escape keeps its backslash, and the next character is read again as usual, so a
  // line end here still ends the literal.
  phase3_ungetc(c);
  return '\\';
}

void java_scanner::accumulate_escaped(java_string_buffer *bp, int delimiter) {
  for (;;) {
    int c = phase3_getc();
    // The escaped form of the delimiter ends the literal too, since Java translates Unicode
    // escapes before it forms tokens.
    if (c == P2_EOF || RED(c) == delimiter) return;
    if (RED(c) == '\n') {
      // The newline goes back before the warning is given: this lowers line_number to the line of
      // the literal, and phase5_get later sees the line end itself.
      phase3_ungetc(c);
      error_with_progname = false;
      error(0, 0,
            delimiter == '\'' ? _("%s:%d: warning: unterminated character constant")
                              : _("%s:%d: warning: unterminated string constant"),
            logical_file_name.c_str(), line_number);
      error_with_progname = true;
      return;
    }
    if (RED(c) == '\\') c = do_getc_escaped();
    bp->append(c);
  }
}

static bool is_letter(int r) { return (r >= 'A' && r <= 'Z') || (r >= 'a' && r <= 'z'); }
static bool is_digit(int r) { return r >= '0' && r <= '9'; }

// Layer 5: tokens.
void java_scanner::phase5_get(token_ty *tp) {
  if (!phase5_pushback.empty()) {
    phase5_pushback.pop(tp);
    return;
  }
  tp->string.clear();
  tp->comment = nullptr;
  for (;;) {
    // Taken again in each round, so that blanks, comments and newlines before a token do not give
    // it too early a line.
    tp->line_number = line_number;
    int c = phase4_getc();
    if (c == P2_EOF) {
      tp->type = token_type_eof;
      return;
    }
    int r = RED(c);
    if (r == ' ' || r == '\t' || r == '\f') continue;
    if (r == '\n') {
      if (last_comment_line < last_non_comment_line) savable_comment_reset();
      continue;
    }
    last_non_comment_line = tp->line_number;
    switch (r) {
      case '"': {
        java_string_buffer buffer;
        buffer.init(lc_string, &logical_file_name, &line_number);
        accumulate_escaped(&buffer, '"');
        tp->string = buffer.result();
        tp->comment = add_reference(savable_comment);
        tp->type = token_type_string_literal;
        return;
      }
      case '\'': {
        java_string_buffer buffer;
        buffer.init(lc_outside, &logical_file_name, &line_number);
        accumulate_escaped(&buffer, '\'');
        buffer.result();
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
        // ++ and += must not come out as a plus, which stands for string concatenation in the
        // layer above.
        int c2 = phase4_getc();
        if (RED(c2) == '+' || RED(c2) == '=')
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
        if (c2 == P2_EOF || !is_digit(RED(c2))) {
          tp->type = token_type_dot;
          return;
        }
        break;
      }
      default:
        break;
    }
    if (r == '.' || is_digit(r)) {
      bool hex = false;
      for (;;) {
        // Noted before the exponent test, because e is a digit in hexadecimal: 1e+5 is one number,
        // while 0x1e+5 is the number 0x1e, a plus and the number 5.
        if (r == 'x' || r == 'X') hex = true;
        bool exponent = (r == 'e' || r == 'E') && !hex;
        c = phase4_getc();
        r = RED(c);
        if (c == P2_EOF) break;
        if (exponent && (r == '+' || r == '-')) continue;
        if (!(is_digit(r) || is_letter(r) || r == '.')) break;
      }
      phase3_ungetc(c);
      tp->type = token_type_number;
      return;
    }
    if (is_letter(r) || r == '_') {
      for (;;) {
        tp->string.push_back((char)r);
        c = phase4_getc();
        r = RED(c);
        if (c == P2_EOF || !(is_letter(r) || is_digit(r) || r == '_')) break;
      }
      phase3_ungetc(c);
      tp->type = token_type_symbol;
      return;
    }
    tp->type = token_type_other;
    return;
  }
}

// Layer 6: "a" + "b" is one string, unless a cast precedes or a method
// call follows.
void java_scanner::phase6_get(token_ty *tp) {
  if (!phase6_pushback.empty()) {
    phase6_pushback.pop(tp);
    return;
  }
  phase5_get(tp);
  // A string right after a closing parenthesis is taken as the operand of a cast and stays alone,
  // because the cast applies to it and not to the sum.
  if (tp->type == token_type_string_literal && phase6_last != token_type_rparen)
    join_string_literals(
        tp, [this](token_ty *t) { phase5_get(t); }, phase5_pushback);
  phase6_last = tp->type;
}

}  // namespace

void extract_java(FILE *fp, const char *real_filename, const char *logical_filename,
                  flag_context_list_table_ty *flag_table, msgdomain_list *mdlp) {
  java_scanner s;
  s.fp = fp;
  s.real_file_name = real_filename;
  s.logical_file_name = logical_filename;
  s.flag_table = flag_table;
  // The buffer keeps the addresses of two members of s, so s must not be copied or moved from here
  // on.
  s.comment_buffer.init(lc_comment, &s.logical_file_name, &s.line_number);
  message_list *mlp = mdlp->items[0]->messages;

  init_keywords();

  while (!extract_parenthesized(s, mlp, pt_eof, null_context, null_context_list_iterator,
                                arglist_parser_alloc(mlp, nullptr)))
    ;
  s.phase6_pushback.clear();
  s.phase5_pushback.clear();
  // The collected comments are shared beyond this scanner; left in place, the last ones of this
  // file could attach to the first string of the next.
  savable_comment_reset();
}
