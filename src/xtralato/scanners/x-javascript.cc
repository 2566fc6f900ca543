// The JavaScript scanner: characters decoded from the source encoding,
// comments and line continuations, tokens (telling a regular expression
// from a division and stepping over XML literals), string concatenation,
// then the balanced call parser.
#include "src/xtralato/scanners/x-javascript.h"

#include <error.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/error-progname.h"
#include "libmoro/libmoro.h"
#include "src/xtralato/xg-arglist-callshape.h"
#include "src/xtralato/xg-arglist-parser.h"
#include "src/xtralato/xg-balanced.h"
#include "src/xtralato/xg-comment.h"
#include "src/xtralato/xg-keywords.h"
#include "src/xtralato/xg-encoding.h"
#include "src/xtralato/xg-literalstring.h"
#include "src/xtralato/xg-message.h"
#include "src/xtralato/xg-mixed-string.h"
#include "src/xtralato/xg-pushback.h"
#include "src/xtralato/xg-source-reader.h"
#include "src/xtralato/xtralato.h"

// ---- Options and keyword tables (for the whole run) ----

static scanner_options options;

void x_javascript_extract_all() { options.extract_all = true; }
void x_javascript_keyword(const char *name) { options.keyword(name); }

static void init_keywords() {
  // Argument numbers have to agree with init_flag_table_javascript. The one marked c gets no
  // format flag there: dptralato:2c,3 is flagged for argument 3 alone.
  options.init_keywords({"tralato", "dtralato:2", "dctralato:2", "ntralato:1,2", "dntralato:2,3",
                         "ptralato:1c,2", "dptralato:2c,3", "_"});
}

void init_flag_table_javascript() {
  for (const char *spec :
       {"tralato:1:pass-javascript-format", "dtralato:2:pass-javascript-format",
        "dctralato:2:pass-javascript-format", "ntralato:1:pass-javascript-format",
        "ntralato:2:pass-javascript-format", "dntralato:2:pass-javascript-format",
        "dntralato:3:pass-javascript-format", "ptralato:2:pass-javascript-format",
        "dptralato:3:pass-javascript-format", "_:1:pass-javascript-format"})
    xtralato_record_flag(spec);
}

namespace {

const source_reader_texts javascript_texts = {
    N_("Please specify the source encoding through --from-code\n"),
    N_("%s:%d: Invalid multibyte sequence.\n"
       "Please specify the correct source encoding through --from-code\n"),
    N_("%s:%d: Long incomplete multibyte sequence.\n"
       "Please specify the correct source encoding through --from-code\n"),
    N_("%s:%d: Incomplete multibyte sequence at end of file.\n"
       "Please specify the correct source encoding through --from-code\n"),
    N_("%s:%d: Incomplete multibyte sequence at end of line.\n"
       "Please specify the correct source encoding through --from-code\n"),
    N_("%s:%d: Invalid multibyte sequence.\n"
       "Please specify the source encoding through --from-code\n"),
};

// Several types exist for the sake of last_token_type: phase5_get looks at symbol, closing
// parenthesis and closing bracket to tell a division from a regular expression, and at equal and
// opening parenthesis to tell XML from a comparison.
enum token_type_ty {
  token_type_eof,
  token_type_lparen,
  token_type_rparen,
  token_type_comma,
  token_type_lbracket,
  token_type_rbracket,
  token_type_plus,
  token_type_regexp,
  token_type_operator,
  token_type_equal,
  token_type_string,
  token_type_keyword,
  token_type_symbol,
  token_type_other
};

struct token_ty {
  token_type_ty type = token_type_eof;
  std::string string;                          // strings (UTF-8), symbols, keywords
  refcounted_comment_list *comment = nullptr;  // strings only
  int line_number = 0;
};

// Escaped characters come out of a string body as 256 + the code point.
const int P7_EOF = -1;
// Signals are negative, while text comes back as 256 or more, even when it was not escaped. So
// neither a NUL nor a quote in the text can pass for a signal, and subtracting 256 gives the code
// point.
const int P7_STRING_END = -2;
const int P7_SUBSTITUTION = -3;  // "${" in a template literal

struct markup {
  const char *start;
  const char *end;
};
// The marks leave out the < read before them and the > checked after them. The array read in
// phase5_scan_xml_markup has just enough room for the longest start, ![CDATA[ with 8 characters; a
// longer one needs a larger array.
const markup xml_markups[] = {{"!--", "--"}, {"![CDATA[", "]]"}, {"?", "?"}};

struct javascript_scanner {
  typedef token_ty balanced_token;

  file_byte_source bytes;
  source_reader<file_byte_source, 259> in;
  std::string logical_file_name;
  int last_comment_line = -1;
  int last_non_comment_line = -1;
  token_type_ty last_token_type = token_type_eof;
  // Elements opened and not yet closed. For x = <a><b/></a> it becomes 1 at <a, 2 at <b, 1 at />
  // and 0 at the last >, after which the input is plain JavaScript again.
  int xml_element_depth = 0;
  // Set by { in XML and cleared by }. In between in_xml_mode is false, so / and > have their
  // JavaScript meaning although the depth is above 0.
  bool inside_embedded_js_in_xml = false;
  flag_context_list_table_ty *flag_table = nullptr;
  token_pushback<token_ty, token_type_eof, 2> phase5_pushback;

  int phase3_getc();
  void phase3_ungetc(int c) { in.phase2_ungetc(c); }
  int phase7_getuc(int quote);
  void skip_substitution();
  void phase5_scan_regexp();
  bool phase5_scan_xml_markup();
  void phase5_get(token_ty *tp);
  void phase5_unget(token_ty *tp) { phase5_pushback.push(tp); }
  void lex(token_ty *tp);
  void warning(const char *msgid, int line) { source_warning(msgid, logical_file_name, line); }
  bool in_xml_mode() const { return xml_element_depth > 0 && !inside_embedded_js_in_xml; }

  balanced_token_kind balanced_kind(const token_ty &t) const { return balanced_kind_of(t.type); }
  const callshapes *balanced_keyword(const std::string &name) const { return options.lookup(name); }
  bool balanced_extract_all() const { return options.extract_all; }
};

// Layer 3: comments (which yield nothing, or the newline that ends a line
// comment) and backslash-newline continuations.
int javascript_scanner::phase3_getc() {
  for (;;) {
    int c = in.phase2_getc();
    if (c == '\\') {
      int c2 = in.phase2_getc();
      if (c2 == '\n') continue;
      in.phase2_ungetc(c2);
      return '\\';
    }
    if (c != '/') return c;
    c = in.phase2_getc();
    if (c == '/') {
      last_comment_line = in.line_number;
      in.comment_start();
      for (;;) {
        c = in.phase2_getc();
        if (c == '\n' || c == EOF) break;
        // Leading blanks of a comment line are dropped before the first character is stored; later
        // ones are kept.
        if (in.comment_at_start() && (c == ' ' || c == '\t')) continue;
        in.comment_add(c);
      }
      in.comment_line_end(0);
      // The newline is handed on and not swallowed with the comment, because phase5_get makes its
      // check for outdated comments there. At the end of the input this returns EOF.
      return c;
    }
    if (c != '*') {
      in.phase2_ungetc(c);
      return '/';
    }
    last_comment_line = in.line_number;
    in.comment_start();
    bool last_was_star = false;
    for (;;) {
      c = in.phase2_getc();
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
  }
}

// One character of a string body, read below the comment layer.
int javascript_scanner::phase7_getuc(int quote) {
  for (;;) {
    // phase3_getc cannot be used here: it would take // in a string for a comment and drop the
    // rest of the line, closing quote included.
    int c = in.phase2_getc();
    if (c == EOF) return P7_EOF;
    if (c == quote) return P7_STRING_END;
    if (quote == '`') {
      // A template literal spans lines; "${" starts a substitution.
      if (c == '$') {
        // Without a { the dollar is ordinary text. The character after it goes back because it may
        // matter itself, such as the backquote that ends the literal.
        int c2 = in.phase2_getc();
        if (c2 == '{') return P7_SUBSTITUTION;
        in.phase2_ungetc(c2);
      }
    } else if (c == '\n') {
      // The newline stays counted in the pushback: the string's line is
      // the one before.
      in.phase2_ungetc(c);
      warning(N_("%s:%d: warning: unterminated string"), in.line_number - 1);
      return P7_STRING_END;
    }
    if (c != '\\') return 256 + c;
    c = in.phase2_getc();
    switch (c) {
      case EOF:
        return P7_EOF;
      case '\n':
        continue;
      case 'b':
        return 256 + 8;
      case 'f':
        return 256 + 12;
      case 'n':
        return 256 + 10;
      case 'r':
        return 256 + 13;
      case 't':
        return 256 + 9;
      case 'v':
        return 256 + 11;
      case 'x':
      case 'u': {
        // Exactly this many hexadecimal digits make an escape: \x41 gives 4, then 4 * 16 + 1 = 65,
        // returned as 321.
        int digits = c == 'x' ? 2 : 4;
        int read[4];
        int n = 0, value = 0;
        while (n < digits) {
          int d = in.phase2_getc();
          read[n] = d;
          if (hex_digit_value(d) < 0) break;
          value = value * 16 + hex_digit_value(d);
          n++;
        }
        if (n == digits) return 256 + value;
        // Too few digits: the failing character and the good ones before it go back in reverse
        // order, and the letter itself becomes text. \x4G thus yields x, 4 and G.
        for (int i = n; i >= 0; i--) in.phase2_ungetc(read[i]);
        return 256 + c;
      }
      default:
        if (c >= '0' && c <= '7') {
          int value = c - '0';
          // Takes up to three octal digits: \101 gives 1, 8, then 65. The first other character
          // ends the number and goes back, so \0 before a letter is the code point 0.
          for (int i = 1; i < 3; i++) {
            int d = in.phase2_getc();
            if (d < '0' || d > '7') {
              in.phase2_ungetc(d);
              break;
            }
            value = value * 8 + (d - '0');
          }
          return 256 + value;
        }
        // Any other escaped character stands for itself. This keeps an escaped quote inside the
        // string, and an escaped dollar before { from starting a substitution.
        return 256 + c;
    }
  }
}

// The code of a "${...}" in a template literal, up to its closing brace.
// Strings, templates and braces in it nest on an explicit stack.
void javascript_scanner::skip_substitution() {
  const int code = 0;
  // For {a: "}"} } after the opening mark, the first { pushes code and the quote pushes itself, so
  // the } in the string is ignored. The second quote pops the literal, the next } the inner code,
  // and the last } empties the stack and ends the substitution.
  std::vector<int> stack{code};  // code, or the quote of an open literal
  for (;;) {
    int c = in.phase2_getc();
    if (c == EOF) return;
    int top = stack.back();
    if (top == code) {
      if (c == '{')
        stack.push_back(code);
      else if (c == '}') {
        // Only a } in code can empty the stack, because an open literal lies above the code entry
        // it was found in. That is why stack.back() above needs no test.
        stack.pop_back();
        if (stack.empty()) return;
      } else if (c == '"' || c == '\'' || c == '`')
        stack.push_back(c);
      continue;
    }
    if (c == '\\')
      in.phase2_getc();
    else if (c == top || (c == '\n' && top != '`'))
      stack.pop_back();
    else if (top == '`' && c == '$') {
      int c2 = in.phase2_getc();
      if (c2 == '{')
        stack.push_back(code);
      else
        in.phase2_ungetc(c2);
    }
  }
}

void javascript_scanner::phase5_scan_regexp() {
  for (;;) {
    // Read below the comment layer, since an escaped slash followed by a star is valid in a
    // regular expression but would start a comment in phase3_getc.
    int c = in.phase2_getc();
    if (c == EOF) {
      warning(N_("%s:%d: warning: RegExp literal terminated too early"), in.line_number);
      return;
    }
    if (c == '/') break;
    // The character after a backslash is taken without a look at it, so /a\/b/ ends at its third
    // slash and not at the second.
    if (c == '\\') {
      c = in.phase2_getc();
      if (c == EOF) {
        warning(N_("%s:%d: warning: RegExp literal terminated too early"), in.line_number);
        return;
      }
    }
  }
  int c = in.phase2_getc();
  if (!(c == 'g' || c == 'i' || c == 'm')) in.phase2_ungetc(c);
}

// After "<": an XML comment, CDATA section or processing instruction.
bool javascript_scanner::phase5_scan_xml_markup() {
  for (const markup &m : xml_markups) {
    size_t start_len = strlen(m.start);
    int read[8];
    size_t i = 0;
    for (; i < start_len; i++) {
      read[i] = in.phase2_getc();
      if (read[i] != (unsigned char)m.start[i]) break;
    }
    if (i < start_len) {
      if (read[i] == EOF && i > 0) {
        warning(N_("%s:%d: warning: unterminated XML markup"), in.line_number);
        return false;
      }
      // Puts back the mismatched character and all before it, last one first. The next mark, or
      // the caller when none fits, then starts again right after the <.
      for (size_t j = i + 1; j-- > 0;) in.phase2_ungetc(read[j]);
      continue;
    }
    size_t end_len = strlen(m.end);
    size_t matched = 0;
    while (matched < end_len) {
      int c = in.phase2_getc();
      if (c == EOF) {
        warning(N_("%s:%d: warning: unterminated XML markup"), in.line_number);
        return false;
      }
      if (c == (unsigned char)m.end[matched])
        matched++;
      else if (matched > 0) {
        // Matching resumes one character after the start of the failed try.
        in.phase2_ungetc(c);
        // With end marks of one or two characters this loop returns nothing: a failed try has
        // matched one character, so j starts at 0. It begins to matter with a longer mark, whose
        // later characters may start a new match.
        for (size_t j = matched; j-- > 1;) in.phase2_ungetc((unsigned char)m.end[j]);
        matched = 0;
      }
    }
    // The end mark counts only with a > straight after it. In an XML comment, "--" followed by
    // anything else puts that character back, gives a warning that names the mark, and stops the
    // scan there.
    int c = in.phase2_getc();
    if (c == '>') return true;
    if (c == EOF) {
      warning(N_("%s:%d: warning: unterminated XML markup"), in.line_number);
      return false;
    }
    in.phase2_ungetc(c);
    error_with_progname = false;
    error(0, 0, _("%s:%d: warning: %s is not allowed"), logical_file_name.c_str(), in.line_number,
          m.end);
    error_with_progname = true;
    return false;
  }
  return false;
}

static bool is_symbol_char(int c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

void javascript_scanner::phase5_get(token_ty *tp) {
  if (!phase5_pushback.empty()) {
    phase5_pushback.pop(tp);
    // The token was scanned earlier but becomes the latest one again now. The next / or < read
    // from the input is judged by last_token_type, which must therefore follow the order of
    // delivery and not of scanning.
    last_token_type = tp->type;
    return;
  }
  tp->string.clear();
  tp->comment = nullptr;
  auto deliver = [&](token_type_ty type) {
    tp->type = type;
    last_token_type = type;
  };
  for (;;) {
    tp->line_number = in.line_number;
    int c = phase3_getc();
    switch (c) {
      case EOF:
        deliver(token_type_eof);
        return;
      case ' ':
      case '\t':
      case '\f':
        continue;
      case '\n':
        if (last_comment_line < last_non_comment_line) savable_comment_reset();
        continue;
      default:
        break;
    }
    last_non_comment_line = tp->line_number;
    switch (c) {
      case '!':
      case '%':
      case '&':
      case '*':
      case '-':
      case ':':
      case '?':
      case '^':
      case '|':
      case '~':
        deliver(token_type_operator);
        return;
      case '"':
      case '\'': {
        in.lexical_context = lc_string;
        mixed_string_buffer *bp =
            mixed_string_buffer_alloc(lc_string, logical_file_name.c_str(), in.line_number);
        for (;;) {
          // Updated for each character, because an escaped newline lets a string run over several
          // lines and the buffer should know the current one.
          bp->line_number = in.line_number;
          int uc = phase7_getuc(c);
          if (uc == P7_EOF || uc == P7_STRING_END) break;
          mixed_string_buffer_append_unicode(bp, uc - 256);
        }
        tp->string = mixed_string_buffer_done(bp);
        tp->comment = add_reference(savable_comment);
        in.lexical_context = lc_outside;
        deliver(token_type_string);
        return;
      }
      case '`': {
        // A template literal without substitutions is a string like any
        // other; one with substitutions is skipped as a whole, so that the
        // quotes in its text start no strings.
        in.lexical_context = lc_string;
        mixed_string_buffer *bp =
            mixed_string_buffer_alloc(lc_string, logical_file_name.c_str(), in.line_number);
        bool substituted = false;
        for (;;) {
          bp->line_number = in.line_number;
          int uc = phase7_getuc('`');
          if (uc == P7_EOF || uc == P7_STRING_END) break;
          if (uc == P7_SUBSTITUTION) {
            substituted = true;
            skip_substitution();
            in.lexical_context = lc_string;
            continue;
          }
          mixed_string_buffer_append_unicode(bp, uc - 256);
        }
        std::string text = mixed_string_buffer_done(bp);
        in.lexical_context = lc_outside;
        // The pieces around a substitution are no complete message, so they are dropped. As
        // token_type_other the literal cannot be joined to a neighbour in lex either.
        if (substituted) {
          deliver(token_type_other);
          return;
        }
        tp->string = std::move(text);
        tp->comment = add_reference(savable_comment);
        deliver(token_type_string);
        return;
      }
      case '(':
        deliver(token_type_lparen);
        return;
      case ')':
        deliver(token_type_rparen);
        return;
      case '+':
        deliver(token_type_plus);
        return;
      case ',':
        deliver(token_type_comma);
        return;
      case '=':
        deliver(token_type_equal);
        return;
      case '[':
        deliver(token_type_lbracket);
        return;
      case ']':
        deliver(token_type_rbracket);
        return;
      case '.': {
        // A digit makes the dot the start of a number such as .5, which the symbol loop below
        // collects. For 1.5 this gives two tokens, 1 and .5.
        int c2 = phase3_getc();
        phase3_ungetc(c2);
        if (!(c2 >= '0' && c2 <= '9')) {
          deliver(token_type_other);
          return;
        }
        break;  // a number
      }
      case '/':
        if (in_xml_mode()) {
          // In an opening tag, /> ends the element at once. The > is consumed here, so the case
          // for > does not run and the depth is lowered in this place instead. Another character
          // goes back.
          if (in.lexical_context == lc_xml_open_tag) {
            int c2 = phase3_getc();
            if (c2 == '>') {
              xml_element_depth--;
              in.lexical_context = lc_outside;
            } else
              phase3_ungetc(c2);
          }
          deliver(token_type_other);
          return;
        }
        // After a symbol, ) or ] a value is complete, so the slash divides, as in a / b. After
        // other tokens it starts a regular expression. The words return and else are typed as
        // keywords, not symbols, so that return /x/ is read correctly.
        if (last_token_type == token_type_symbol || last_token_type == token_type_rparen ||
            last_token_type == token_type_rbracket) {
          deliver(token_type_operator);
          return;
        }
        phase5_scan_regexp();
        deliver(token_type_regexp);
        return;
      case '<': {
        // Outside XML an element can start only after = or (, where a comparison would lack its
        // left operand. In a < b the last token is a symbol, so the < stays an operator.
        if (xml_element_depth == 0 &&
            (inside_embedded_js_in_xml ||
             (last_token_type != token_type_equal && last_token_type != token_type_lparen))) {
          deliver(token_type_operator);
          return;
        }
        if (phase5_scan_xml_markup()) {
          deliver(token_type_other);
          return;
        }
        int c2 = phase3_getc();
        if (c2 == '/')
          in.lexical_context = lc_xml_close_tag;
        else {
          phase3_ungetc(c2);
          in.lexical_context = lc_xml_open_tag;
          xml_element_depth++;
        }
        deliver(token_type_other);
        return;
      }
      case '>':
        if (in_xml_mode()) {
          if (in.lexical_context == lc_xml_open_tag)
            in.lexical_context = lc_xml_content;
          else if (in.lexical_context == lc_xml_close_tag) {
            // A closing tag lowers the depth at its > and not at </, so that the name in between
            // is still read in XML mode.
            xml_element_depth--;
            in.lexical_context = xml_element_depth == 0 ? lc_outside : lc_xml_content;
          }
          deliver(token_type_other);
          return;
        }
        deliver(token_type_operator);
        return;
      case '{':
        if (in_xml_mode()) inside_embedded_js_in_xml = true;
        deliver(token_type_other);
        return;
      case '}':
        if (xml_element_depth > 0 && inside_embedded_js_in_xml) inside_embedded_js_in_xml = false;
        deliver(token_type_other);
        return;
      default:
        if (!is_symbol_char(c)) {
          deliver(token_type_other);
          return;
        }
        break;
    }
    // A symbol or number; C is its first character.
    do {
      // The first character goes in untested, which admits the dot of .5. Numbers leave as
      // token_type_symbol as well, and that makes the slash in 1 / 2 a division.
      tp->string.push_back((char)c);
      c = phase3_getc();
    } while (is_symbol_char(c));
    phase3_ungetc(c);
    deliver(tp->string == "return" || tp->string == "else" ? token_type_keyword
                                                           : token_type_symbol);
    return;
  }
}

// Concatenation: "a" + "b" is one string.
void javascript_scanner::lex(token_ty *tp) {
  phase5_get(tp);
  if (tp->type != token_type_string) return;
  for (;;) {
    token_ty plus;
    phase5_get(&plus);
    if (plus.type != token_type_plus) {
      phase5_unget(&plus);
      return;
    }
    token_ty next;
    phase5_get(&next);
    if (next.type != token_type_string) {
      // The pushback gives out the last token stored first, so the later token is put back before
      // the plus. For "a" + f the caller gets the string, then plus, then f. These two tokens are
      // what the pushback has room for.
      phase5_unget(&next);
      phase5_unget(&plus);
      return;
    }
    tp->string += next.string;
    // The joined string keeps the comments and the line number of its first literal. The reference
    // held by the later one has to be given up here, as nothing else will release it.
    drop_reference(next.comment);
  }
}

}  // namespace

void extract_javascript(FILE *fp, const char *real_filename, const char *logical_filename,
                        flag_context_list_table_ty *flag_table, msgdomain_list *mdlp) {
  javascript_scanner s;
  s.bytes.fp = fp;
  s.bytes.real_file_name = real_filename;
  // The reader works on s.bytes through its address, so the file and its name are filled in first,
  // and s has to stay in place while it is read.
  s.in.start(&s.bytes, &javascript_texts, real_filename);
  s.logical_file_name = logical_filename;
  s.flag_table = flag_table;
  message_list *mlp = mdlp->items[0]->messages;

  init_keywords();

  // Each pass gets a new argument parser; a false result means there is more to read, and the loop
  // ends on true.
  while (!extract_balanced(s, mlp, bt_eof, null_context, null_context_list_iterator,
                           arglist_parser_alloc(mlp, nullptr)))
    ;
  s.phase5_pushback.clear();
  // Comments are collected outside the scanner, so those left over here would otherwise be offered
  // to the next file's strings.
  savable_comment_reset();
}
