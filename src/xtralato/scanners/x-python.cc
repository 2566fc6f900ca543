// The Python scanner: characters decoded from the source encoding (which
// a coding comment on line 1 or 2 may change), comments and line
// continuations, string literals with their prefixes and escapes, string
// concatenation, then the balanced call parser.
#include "src/xtralato/scanners/x-python.h"

#include <error.h>
#include <iconv.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/basename.h"
#include "lib/error-progname.h"
#include "lib/progname.h"
#include "lib/uniname.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/po-charset.h"
#include "src/xtralato/xg-balanced.h"
#include "src/xtralato/xg-literalstring.h"
#include "src/xtralato/xg-message.h"
#include "src/xtralato/xg-mixed-string.h"
#include "src/xtralato/xg-pushback.h"
#include "src/xtralato/xg-script.h"
#include "src/xtralato/xg-source-reader.h"
#include "src/xtralato/xtralato.h"

// Turns Python source into catalog messages in layers: python_byte_source evens out line ends, the
// source reader decodes characters, phase3_getc removes comments and continuations, phase5_get
// forms tokens, and lex joins strings for the balanced parser. The keyword options outlive a
// single file, while each extraction makes a new python_scanner. String bodies bypass phase3_getc,
// since # and backslash mean something else there. The source encoding and the saved comments are
// global state, so extract_python sets the first before scanning and clears the second afterwards.
static scanner_options options(keyword_plain);

void x_python_keyword(const char *name) { options.keyword(name); }
void x_python_extract_all() { options.extract_all = true; }

// Records both format flags for each listed argument, giving specs such as
// ntralato:2:pass-python-format. The keyword defaults are listed separately in extract_python, so
// a new default keyword needs its arguments here as well to get these flags.
void init_flag_table_python() {
  static const char *const arguments[] = {
      "tralato:1",   "utralato:1",  "dtralato:2",  "ntralato:1",  "ntralato:2",
      "untralato:1", "untralato:2", "dntralato:2", "dntralato:3", "_:1"};
  for (const char *flag : {"pass-python-format", "pass-python-brace-format"})
    for (const char *arg : arguments) {
      std::string spec = std::string(arg) + ":" + flag;
      xtralato_record_flag(spec.c_str());
    }
}

namespace {

// A macro rather than a constant, because it is pasted between adjacent literals to form one
// message text.
#define PEP263 "https://peps.python.org/pep-0263/"

// The texts are matched by position, so their order must stay that of source_reader_texts. The
// first has no placeholders; the five others take a file name and a line number.
const source_reader_texts python_texts = {
    N_("Please specify the source encoding through --from-code or through a comment\n"
       "as specified in " PEP263 "."),
    N_("%s:%d: Invalid multibyte sequence.\n"
       "Please specify the correct source encoding through --from-code or through a\n"
       "comment as specified in " PEP263 ".\n"),
    N_("%s:%d: Long incomplete multibyte sequence.\n"
       "Please specify the correct source encoding through --from-code or through a\n"
       "comment as specified in " PEP263 ".\n"),
    N_("%s:%d: Incomplete multibyte sequence at end of file.\n"
       "Please specify the correct source encoding through --from-code or through a\n"
       "comment as specified in " PEP263 ".\n"),
    N_("%s:%d: Incomplete multibyte sequence at end of line.\n"
       "Please specify the correct source encoding through --from-code or through a\n"
       "comment as specified in " PEP263 ".\n"),
    N_("%s:%d: Invalid multibyte sequence.\n"
       "Please specify the source encoding through --from-code or through a comment\n"
       "as specified in " PEP263 ".\n"),
};

// Bytes of the stream with CR and CR LF read as LF.
struct python_byte_source {
  file_byte_source file;
  int get() {
    int c = file.get();
    if (c == '\r') {
      int c2 = file.get();
      // After a lone CR, one byte too many has been read and goes back to the stream. The LF of a
      // CR LF is swallowed, so that the pair counts as one line end.
      if (c2 != '\n' && c2 != EOF) ungetc(c2, file.fp);
      return '\n';
    }
    return c;
  }
};

enum token_type_ty {
  token_type_eof,
  token_type_lparen,
  token_type_rparen,
  token_type_comma,
  token_type_lbracket,
  token_type_rbracket,
  token_type_string,
  token_type_symbol,
  token_type_plus,
  token_type_other
};

// A string token holds a reference to its comment list: code that discards the token must drop it,
// and phase5_unget hands it over to the pushback.
struct token_ty {
  token_type_ty type = token_type_eof;
  std::string string;                          // strings (UTF-8), symbols
  refcounted_comment_list *comment = nullptr;  // strings only
  int line_number = 0;
};

// Both end markers are negative, so they cannot be mistaken for a raw byte or for a code point
// shifted up by UNICODE_BASE.
const int P7_EOF = -1;
const int P7_STRING_END = -2;
// Results of 256 and above are code points; below, raw source bytes.
const int UNICODE_BASE = 256;

struct python_scanner {
  typedef token_ty balanced_token;

  python_byte_source bytes;
  // The longest run phase7_getuc gives back is 259 characters: the N, the opening brace, 256
  // characters of a name and the one that ended the attempt. Raising the name limit means raising
  // this too.
  source_reader<python_byte_source, 259> in;
  std::string logical_file_name;
  int last_comment_line = -1;
  int last_non_comment_line = -1;
  // True once the current line has shown code or continues the line before. A coding comment is
  // honoured only while this is false, that is, when it stands alone on its line.
  bool continuation_or_nonblank_line = false;
  // Number of parentheses, brackets and braces now open; while it is above zero, newlines are not
  // tokens.
  int open_pbb = 0;
  flag_context_list_table_ty *flag_table = nullptr;
  // Two places suffice because lex looks at most two tokens ahead: a plus and the token after it.
  token_pushback<token_ty, token_type_eof, 2> phase5_pushback;

  int phase3_getc();
  // The character goes back below this layer, so phase3_getc examines it again and updates its
  // line state again.
  void phase3_ungetc(int c) { in.phase2_ungetc(c); }
  void try_to_extract_coding(const std::string &comment, int line);
  int phase7_getuc(int quote, bool triple, bool interpret_ansic, bool interpret_unicode,
                   unsigned int *backslash_count);
  void read_string(token_ty *tp, int quote, bool interpret_ansic, bool interpret_unicode);
  void phase5_get(token_ty *tp);
  void phase5_unget(token_ty *tp);
  void lex(token_ty *tp);
  void warning(const char *msgid, int line) { source_warning(msgid, logical_file_name, line); }

  // The members from here on are what the balanced parser asks of a scanner, together with lex and
  // balanced_token.
  balanced_token_kind balanced_kind(const token_ty &t) const { return balanced_kind_of(t.type); }
  const callshapes *balanced_keyword(const std::string &name) const { return options.lookup(name); }
  bool balanced_extract_all() const { return options.extract_all; }
};

// The encoding of the rest of the file, and its conversion.
const char *xtralato_current_file_source_encoding;
iconv_t xtralato_current_file_source_iconv;

// The encoding is compared by address, so it must be a canonical name from po_charset_canonicalize
// or a po_charset constant. ASCII and UTF-8 need no converter; for others a failed iconv_open ends
// the program.
void set_current_file_source_encoding(const char *encoding, const std::string &file_name,
                                      int line) {
  xtralato_current_file_source_encoding = encoding;
  if (encoding != po_charset_ascii && encoding != po_charset_utf8) {
    iconv_t cd = iconv_open("UTF-8", encoding);
    if (cd == (iconv_t)(-1))
      error_at_line(EXIT_FAILURE, 0, file_name.c_str(), line,
                    _("Cannot convert from \"%s\" to \"%s\". %s relies on iconv(), and iconv() "
                      "does not support this conversion."),
                    encoding, "UTF-8", kvo_basename(program_name));
    xtralato_current_file_source_iconv = cd;
  }
  xtralato_current_source_encoding = xtralato_current_file_source_encoding;
  xtralato_current_source_iconv = xtralato_current_file_source_iconv;
}

bool is_encoding_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

// Finds the encoding name in a comment: "-*- coding: latin-1 -*-" yields latin-1. The word may be
// the tail of a longer one, so "fileencoding=utf-8" works too.
void python_scanner::try_to_extract_coding(const std::string &comment, int line) {
  for (size_t at = comment.find("coding"); at != std::string::npos;
       at = comment.find("coding", at + 1)) {
    size_t p = at + 6;
    // The colon or equals sign must follow directly; otherwise the search moves on to the next
    // occurrence.
    if (p >= comment.size() || (comment[p] != ':' && comment[p] != '=')) continue;
    p++;
    while (p < comment.size() && (comment[p] == ' ' || comment[p] == '\t')) p++;
    size_t start = p;
    while (p < comment.size() && is_encoding_char(comment[p])) p++;
    if (p == start) return;
    std::string name = comment.substr(start, p - start);
    const char *canonical = po_charset_canonicalize(name.c_str());
    if (canonical == nullptr) {
      // The zero status makes this error non-fatal, and scanning goes on.
      error_at_line(0, 0, logical_file_name.c_str(), line,
                    _("Unknown encoding \"%s\". Proceeding with ASCII instead."), name.c_str());
      canonical = po_charset_ascii;
    }
    set_current_file_source_encoding(canonical, logical_file_name, line);
    return;
  }
}

// Layer 3: comments (each gives the newline or EOF that ended it) and
// backslash-newline continuations.
int python_scanner::phase3_getc() {
  for (;;) {
    int c = in.phase2_getc();
    if (c == '\\') {
      int c2 = in.phase2_getc();
      if (c2 == '\n') {
        // The next physical line belongs to this one, so a comment on it is not alone on its line.
        continuation_or_nonblank_line = true;
        continue;
      }
      in.phase2_ungetc(c2);
      continuation_or_nonblank_line = true;
      return '\\';
    }
    if (c == '\t' || c == '\f' || c == ' ') return c;
    if (c == '\n') {
      continuation_or_nonblank_line = false;
      return c;
    }
    if (c != '#') {
      continuation_or_nonblank_line = true;
      return c;
    }
    int line = in.line_number;
    last_comment_line = line;
    in.comment_start();
    for (;;) {
      c = in.phase2_getc();
      if (c == EOF || c == '\n') break;
      if (in.comment_at_start() && (c == ' ' || c == '\t')) continue;
      in.comment_add(c);
    }
    std::string text = in.comment_buffer.utf8;
    in.comment_line_end(0);
    // This runs after the comment's newline has been read, so the new encoding is in place before
    // the next line is asked for.
    if (line <= 2 && !continuation_or_nonblank_line) try_to_extract_coding(text, line);
    continuation_or_nonblank_line = false;
    return c;
  }
}

// Reads one element of a string body. Results are an end marker, a code point plus UNICODE_BASE,
// or a bare byte from an octal or \x escape in a literal without Unicode escapes. backslash_count
// carries the length of the current run of backslashes between calls, which decides whether a
// quote in a raw string ends it.
int python_scanner::phase7_getuc(int quote, bool triple, bool interpret_ansic,
                                 bool interpret_unicode, unsigned int *backslash_count) {
  for (;;) {
    int c = in.phase2_getc();
    if (c == EOF) return P7_EOF;
    // With C escapes on, an escaped quote is consumed further down, so a quote seen here is a real
    // one. In raw strings it ends the literal only after an even number of backslashes: in r"\""
    // the middle quote is content.
    if (c == quote && (interpret_ansic || (*backslash_count & 1) == 0)) {
      if (!triple) return P7_STRING_END;
      int c2 = in.phase2_getc();
      if (c2 == quote) {
        int c3 = in.phase2_getc();
        if (c3 == quote) return P7_STRING_END;
        in.phase2_ungetc(c3);
      }
      // Given back after c3, so that c2 is read first again. One quote is returned as content and
      // the next call tests the second one afresh.
      in.phase2_ungetc(c2);
      *backslash_count = 0;
      return UNICODE_BASE + c;
    }
    if (c == '\n') {
      if (triple || (!interpret_ansic && (*backslash_count & 1) != 0)) {
        *backslash_count = 0;
        return UNICODE_BASE + c;
      }
      // Put back so that phase5_get still sees the end of the line.
      in.phase2_ungetc(c);
      // The newline stays counted: the string's line is the one before.
      warning(N_("%s:%d: warning: unterminated string"), in.line_number - 1);
      return P7_STRING_END;
    }
    if (c != '\\') {
      *backslash_count = 0;
      return UNICODE_BASE + c;
    }
    if (!interpret_ansic && !interpret_unicode) {
      ++*backslash_count;
      return UNICODE_BASE + '\\';
    }
    int c2 = in.phase2_getc();
    // Not an escape after all: the characters after the backslash are
    // read again as content.
    auto literal_backslash = [&](const int *read, int n) {
      // Last character first, so that read[0] is the next one read.
      for (int i = n - 1; i >= 0; i--) in.phase2_ungetc(read[i]);
      ++*backslash_count;
      return UNICODE_BASE + '\\';
    };
    if (c2 == EOF) {
      ++*backslash_count;
      return UNICODE_BASE + '\\';
    }
    if (interpret_ansic) {
      switch (c2) {
        case '\n':
          // An escaped newline adds nothing to the string; reading resumes on the next line.
          continue;
        case '\\':
          ++*backslash_count;
          return UNICODE_BASE + '\\';
        case '\'':
        case '"':
          *backslash_count = 0;
          return UNICODE_BASE + c2;
        case 'a':
          *backslash_count = 0;
          return UNICODE_BASE + 7;
        case 'b':
          *backslash_count = 0;
          return UNICODE_BASE + 8;
        case 'f':
          *backslash_count = 0;
          return UNICODE_BASE + 12;
        case 'n':
          *backslash_count = 0;
          return UNICODE_BASE + 10;
        case 'r':
          *backslash_count = 0;
          return UNICODE_BASE + 13;
        case 't':
          *backslash_count = 0;
          return UNICODE_BASE + 9;
        case 'v':
          *backslash_count = 0;
          return UNICODE_BASE + 11;
        default:
          break;
      }
      // Takes at most three octal digits: "\1012" is code 65 followed by the character 2.
      if (c2 >= '0' && c2 <= '7') {
        int n = c2 - '0';
        for (int i = 1; i < 3; i++) {
          int c3 = in.phase2_getc();
          if (c3 < '0' || c3 > '7') {
            in.phase2_ungetc(c3);
            break;
          }
          n = n * 8 + (c3 - '0');
        }
        *backslash_count = 0;
        // A byte keeps only the low eight bits, so \777 (511) gives 255 in a plain literal but
        // code point 511 in a u literal.
        return interpret_unicode ? UNICODE_BASE + n : (n & 0xff);
      }
      if (c2 == 'x') {
        int read[3] = {c2, 0, 0};
        int n = 1, value = 0;
        while (n < 3) {
          read[n] = in.phase2_getc();
          if (hex_digit_value(read[n]) < 0) {
            // Counts the character that failed, so that it is given back too: "\x4g" becomes a
            // backslash followed by x4g.
            n++;
            return literal_backslash(read, n);
          }
          value = value * 16 + hex_digit_value(read[n]);
          n++;
        }
        *backslash_count = 0;
        return interpret_unicode ? UNICODE_BASE + value : value;
      }
    }
    // Without C escapes (the ur prefix) only the four-digit form is recognized; the eight-digit \U
    // needs both kinds of escape.
    if (interpret_unicode && (c2 == 'u' || (interpret_ansic && c2 == 'U'))) {
      int digits = c2 == 'u' ? 4 : 8;
      int read[9] = {c2};
      int n = 1;
      unsigned int value = 0;
      while (n <= digits) {
        read[n] = in.phase2_getc();
        if (hex_digit_value(read[n]) < 0) {
          n++;
          return literal_backslash(read, n);
        }
        value = value * 16 + hex_digit_value(read[n]);
        n++;
      }
      // The limit must be checked here, because read_string aborts on a code point of 0x110000 or
      // more.
      if (value >= 0x110000) {
        warning(N_("%s:%d: warning: invalid Unicode character"), in.line_number);
        return literal_backslash(read, n);
      }
      *backslash_count = 0;
      return UNICODE_BASE + value;
    }
    if (interpret_unicode && interpret_ansic && c2 == 'N') {
      int read[260] = {c2};
      int n = 1;
      read[n] = in.phase2_getc();
      n++;
      if (read[1] != '{') return literal_backslash(read, n);
      std::string name;
      for (;;) {
        int c3 = in.phase2_getc();
        read[n++] = c3;
        if (c3 == '}') break;
        // Only printable ASCII may occur in a name. The test also stops at end of file and keeps
        // read within its bounds.
        if (c3 < 0x20 || c3 > 0x7e || name.size() >= 256) return literal_backslash(read, n);
        name.push_back(static_cast<char>(c3));
      }
      ucs4_t uc = unicode_name_character(name.c_str());
      if (uc == UNINAME_INVALID) return literal_backslash(read, n);
      *backslash_count = 0;
      return UNICODE_BASE + static_cast<int>(uc);
    }
    int read[1] = {c2};
    return literal_backslash(read, 1);
  }
}

// Called with the prefix and the opening quote already consumed. Two characters of lookahead tell
// a triple quote from an empty string, and an empty string returns before any buffer is allocated.
void python_scanner::read_string(token_ty *tp, int quote, bool interpret_ansic,
                                 bool interpret_unicode) {
  bool triple = false;
  int c2 = in.phase2_getc();
  if (c2 == quote) {
    int c3 = in.phase2_getc();
    if (c3 == quote)
      triple = true;
    else {
      // Two quotes: the empty string.
      in.phase2_ungetc(c3);
      tp->string.clear();
      tp->comment = add_reference(savable_comment);
      tp->type = token_type_string;
      return;
    }
  } else
    in.phase2_ungetc(c2);
  in.lexical_context = lc_string;
  mixed_string_buffer *bp =
      mixed_string_buffer_alloc(lc_string, logical_file_name.c_str(), in.line_number);
  unsigned int backslash_count = 0;
  for (;;) {
    // Refreshed for each element, since a triple-quoted string can span lines.
    bp->line_number = in.line_number;
    int uc = phase7_getuc(quote, triple, interpret_ansic, interpret_unicode, &backslash_count);
    if (uc == P7_EOF || uc == P7_STRING_END) break;
    if (uc >= UNICODE_BASE) {
      if (uc - UNICODE_BASE >= 0x110000) abort();
      mixed_string_buffer_append_unicode(bp, uc - UNICODE_BASE);
    } else
      mixed_string_buffer_append_char(bp, uc);
  }
  tp->string = mixed_string_buffer_done(bp);
  tp->comment = add_reference(savable_comment);
  in.lexical_context = lc_outside;
  tp->type = token_type_string;
}

// Digits count as well, so numbers become symbol tokens; non-ASCII letters do not and end up as
// token_type_other.
bool is_symbol_char(int c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

void python_scanner::phase5_get(token_ty *tp) {
  if (!phase5_pushback.empty()) {
    phase5_pushback.pop(tp);
    return;
  }
  tp->string.clear();
  tp->comment = nullptr;
  tp->line_number = in.line_number;
  for (;;) {
    int c = phase3_getc();
    switch (c) {
      case EOF:
        tp->type = token_type_eof;
        return;
      case ' ':
      case '\t':
      case '\f':
        continue;
      case '\n':
        if (last_comment_line < last_non_comment_line) savable_comment_reset();
        // At depth zero a newline is a token, which keeps lex from joining string literals of
        // separate statements. Within brackets they are joined across lines.
        if (open_pbb <= 0) {
          tp->type = token_type_other;
          return;
        }
        continue;
      default:
        break;
    }
    last_non_comment_line = tp->line_number;
    if (c == '.') {
      int c2 = phase3_getc();
      phase3_ungetc(c2);
      // A dot that starts no number is a token of its own, so in a.tralato the name after it is
      // still a separate symbol.
      if (!(c2 >= '0' && c2 <= '9')) {
        tp->type = token_type_other;
        return;
      }
    }
    if (c == '.' || is_symbol_char(c)) {
      if (c == 'r' || c == 'R' || c == 'u' || c == 'U') {
        int c2 = phase3_getc();
        if (c2 == '"' || c2 == '\'') {
          bool raw = c == 'r' || c == 'R';
          read_string(tp, c2, !raw, !raw);
          return;
        }
        if ((c == 'u' || c == 'U') && (c2 == 'r' || c2 == 'R')) {
          int c3 = phase3_getc();
          if (c3 == '"' || c3 == '\'') {
            read_string(tp, c3, false, true);
            return;
          }
          // c3 goes back before c2, so that the two are read again in their original order.
          phase3_ungetc(c3);
        }
        phase3_ungetc(c2);
      }
      std::string &s = tp->string;
      s.push_back(static_cast<char>(c));
      for (;;) {
        int c2 = phase3_getc();
        if (!is_symbol_char(c2)) {
          phase3_ungetc(c2);
          break;
        }
        s.push_back(static_cast<char>(c2));
      }
      tp->type = token_type_symbol;
      return;
    }
    switch (c) {
      case '"':
      case '\'':
        // An unprefixed literal gets C escapes but no Unicode ones.
        read_string(tp, c, true, false);
        return;
      case '(':
        open_pbb++;
        tp->type = token_type_lparen;
        return;
      case '[':
        open_pbb++;
        tp->type = token_type_lbracket;
        return;
      case ')':
        // Kept from going negative, or a stray closer would cancel a later opener and newlines
        // inside that bracket would become tokens.
        if (open_pbb > 0) open_pbb--;
        tp->type = token_type_rparen;
        return;
      case ']':
        if (open_pbb > 0) open_pbb--;
        tp->type = token_type_rbracket;
        return;
      case '{':
        open_pbb++;
        tp->type = token_type_other;
        return;
      case '}':
        if (open_pbb > 0) open_pbb--;
        tp->type = token_type_other;
        return;
      case ',':
        tp->type = token_type_comma;
        return;
      case '+':
        tp->type = token_type_plus;
        return;
      default:
        tp->type = token_type_other;
        return;
    }
  }
}

void python_scanner::phase5_unget(token_ty *tp) {
  // End of file need not be stored, as reading on gives it again.
  if (tp->type == token_type_eof) return;
  phase5_pushback.push(tp);
  tp->comment = nullptr;  // the reference moved with the token
}

// Concatenation: adjacent literals, and literals joined by '+', are one.
void python_scanner::lex(token_ty *tp) {
  phase5_get(tp);
  if (tp->type != token_type_string) return;
  for (;;) {
    token_ty next;
    phase5_get(&next);
    if (next.type == token_type_string) {
      tp->string += next.string;
      // The joined string keeps the first literal's line and comments, so the later literal's
      // reference is released here.
      drop_reference(next.comment);
      continue;
    }
    if (next.type != token_type_plus) {
      phase5_unget(&next);
      return;
    }
    token_ty after;
    phase5_get(&after);
    if (after.type != token_type_string) {
      // Pushed in reverse, so that the plus comes out first: for "a" + x the parser gets the
      // string, the plus and then x.
      phase5_unget(&after);
      phase5_unget(&next);
      return;
    }
    tp->string += after.string;
    drop_reference(after.comment);
  }
}

}  // namespace

void extract_python(FILE *fp, const char *real_filename, const char *logical_filename,
                    flag_context_list_table_ty *flag_table, msgdomain_list *mdlp) {
  python_scanner s;
  s.bytes.file.fp = fp;
  s.bytes.file.real_file_name = real_filename;
  s.in.start(&s.bytes, &python_texts, real_filename);
  s.logical_file_name = logical_filename;
  s.flag_table = flag_table;
  // Each file starts from the global encoding, so that a coding comment in one file does not
  // affect the next.
  xtralato_current_file_source_encoding = xtralato_global_source_encoding;
  xtralato_current_file_source_iconv = xtralato_global_source_iconv;
  xtralato_current_source_encoding = xtralato_current_file_source_encoding;
  xtralato_current_source_iconv = xtralato_current_file_source_iconv;
  message_list *mlp = mdlp->items[0]->messages;

  options.init_keywords(
      {"tralato", "utralato", "dtralato:2", "ntralato:1,2", "untralato:1,2", "dntralato:2,3", "_"});

  // Each round gets a new argument list parser; a true result ends the loop.
  while (!extract_balanced(s, mlp, bt_eof, null_context, null_context_list_iterator,
                           arglist_parser_alloc(mlp, nullptr)))
    ;
  s.phase5_pushback.clear();
  // Comments left at the end of this file must not attach to the first message of the next one.
  savable_comment_reset();
}
