// The Common Lisp scanner: a reader after the language's own (a readtable
// of syntax types, constituent attributes, the potential-number rules,
// case conversion, the '#' dispatch) feeding the Lisp-family list reader.
#include "src/xtralato/scanners/x-lisp.h"

#include <cstring>
#include <string>

#include "src/xtralato/xg-script.h"

// Reads Lisp source as objects for read_lisp_list. read_object_1 first branches on the syntax
// class of a character: constituents and escapes go to read_token, whose characters and attributes
// then pass through is_number and case_convert_token, while macro characters go to a second
// switch. Nested objects recurse through read_object, either as list elements or to be dropped by
// skip_one. All of it works on the one input in st, so a character read too far goes back before
// the return.
static scanner_options options(keyword_package_upcase);
static lisp_scanner_state st;

void x_lisp_keyword(const char *name) { options.keyword(name); }
void x_lisp_extract_all() { options.extract_all = true; }

// ntralato has two entries because both its texts, arguments 1 and 2, pass the format on.
void init_flag_table_lisp() {
  for (const char *spec :
       {"tralato:1:pass-lisp-format", "ntralato:1:pass-lisp-format", "ntralato:2:pass-lisp-format",
        "tralato-noop:1:pass-lisp-format", "format:2:lisp-format"})
    xtralato_record_flag(spec);
}

namespace {

// Decides how read_token treats a character: syntax_t_macro ends a token while syntax_nt_macro
// stays inside one, so a#b is one symbol and a(b is not.
enum syntax_code {
  syntax_illegal,
  syntax_single_escape,
  syntax_multi_escape,
  syntax_constituent,
  syntax_whitespace,
  syntax_eof,
  syntax_t_macro,
  syntax_nt_macro
};

// The order of the values matters. is_potential_number rejects what lies below a_ratio, turns a
// letter into a digit by subtracting 2 (a_letter 11 to a_letterdigit 9, a_expo 12 to a_expodigit
// 10), and takes values above a_expodigit as letters.
enum attribute {
  a_pack_m = 1,
  a_alpha = 2,
  a_escaped = 3,
  a_ratio = 4,
  a_dot = 5,
  a_sign = 6,
  a_extension = 7,
  a_digit = 8,
  a_letterdigit = 9,
  a_expodigit = 10,
  a_letter = 11,
  a_expo = 12
};

struct char_syntax {
  int ch;
  syntax_code scode;
};

// Characters of a token with their constituent attributes.
struct lisp_token {
  std::string chars;
  // attrs[i] belongs to chars[i]; add keeps the two the same length.
  std::string attrs;
  // Set even when an escape adds no character, as in "||", so that an escaped token is not taken
  // for a number or a dot.
  bool with_escape = false;
  void add(int c, int attr) {
    chars.push_back(static_cast<char>(c));
    attrs.push_back(static_cast<char>(attr));
  }
};

}  // namespace

static syntax_code syntax_code_of(int c) {
  switch (c) {
    case '\\':
      return syntax_single_escape;
    case '|':
      return syntax_multi_escape;
    case '\t':
    case '\n':
    case '\f':
    case '\r':
    case ' ':
      return syntax_whitespace;
    case '"':
    case '\'':
    case '(':
    case ')':
    case ',':
    case ';':
    case '`':
      return syntax_t_macro;
    case '#':
      return syntax_nt_macro;
    default:
      // Codes from 127 up are not in these ranges and count as constituents, so the bytes of
      // multibyte characters stay within a symbol.
      if ((c >= 0 && c <= 7) || c == 11 || (c >= 14 && c <= 31)) return syntax_illegal;
      return syntax_constituent;
  }
}

static char_syntax read_char_syntax() {
  int c = st.in.do_getc();
  // EOF is tested first, because syntax_code_of would call it a constituent and read_token would
  // then not stop at the end of the file.
  return {c, c == EOF ? syntax_eof : syntax_code_of(c)};
}

static int attribute_of(int c) {
  switch (c) {
    case ':':
      return a_pack_m;
    case '/':
      return a_ratio;
    case '.':
      return a_dot;
    case '+':
    case '-':
      return a_sign;
    case '^':
    case '_':
      return a_extension;
    case 'D':
    case 'E':
    case 'F':
    case 'L':
    case 'S':
    case 'd':
    case 'e':
    case 'f':
    case 'l':
    case 's':
      return a_expo;
    default:
      if (c >= '0' && c <= '9') return a_digit;
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return a_letter;
      return a_alpha;
  }
}

// A caller that has already consumed the first character passes it as first; with a null pointer
// the token starts at the next character of the input.
static void read_token(lisp_token *tp, const char_syntax *first) {
  tp->chars.clear();
  tp->attrs.clear();
  tp->with_escape = false;
  bool multiple_escape = false;
  char_syntax curr = first != nullptr ? *first : read_char_syntax();
  for (;; curr = read_char_syntax()) {
    switch (curr.scode) {
      case syntax_illegal:
        st.in.do_ungetc(curr.ch);
        return;
      case syntax_single_escape: {
        tp->with_escape = true;
        char_syntax next = read_char_syntax();
        if (next.scode == syntax_eof) return;
        tp->add(next.ch, a_escaped);
        break;
      }
      case syntax_multi_escape:
        tp->with_escape = true;
        multiple_escape = !multiple_escape;
        break;
      case syntax_constituent:
      case syntax_nt_macro:
        // Inside bars a_escaped replaces the real attribute, which keeps |foo:bar| in lower case
        // and its ':' from being a package marker.
        tp->add(curr.ch, multiple_escape ? a_escaped : attribute_of(curr.ch));
        break;
      case syntax_whitespace:
      case syntax_t_macro:
        if (multiple_escape) {
          tp->add(curr.ch, a_escaped);
          break;
        }
        // The delimiter goes back for read_object_1, which reports newlines and turns ')' into the
        // end of a list.
        st.in.do_ungetc(curr.ch);
        return;
      case syntax_eof:
        return;
    }
  }
}

static int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 99;
}

// Rewrites attrs in place and may change the base: a '.' anywhere forces 10. A token that turns
// out to be a symbol can still be used afterwards, as the rewriting yields neither a_pack_m nor
// a_escaped, the values looked for later.
static bool is_potential_number(lisp_token *tp, int *basep) {
  if (tp->with_escape) return false;
  std::string &a = tp->attrs;
  const std::string &ch = tp->chars;
  if (ch.find('.') != std::string::npos) *basep = 10;
  for (size_t i = 0; i < a.size(); i++) {
    if (a[i] < a_ratio) return false;
    if ((a[i] == a_letter || a[i] == a_expo) && digit_value(ch[i]) < *basep) a[i] -= 2;
  }
  bool digit = false;
  for (size_t i = 0; i < a.size(); i++) {
    if (a[i] == a_digit || a[i] == a_letterdigit || a[i] == a_expodigit) digit = true;
    if (i > 0 && a[i] > a_expodigit && a[i - 1] > a_expodigit) return false;
  }
  if (!digit || a.empty()) return false;
  if (a[0] < a_dot || a[0] > a_expodigit) return false;
  // This makes 1+ and 1- symbols.
  if (a.back() == a_sign) return false;
  return true;
}

// 0 none, 1 integer, 2 ratio, 3 float.
static int is_number(lisp_token *tp, int base) {
  if (!is_potential_number(tp, &base)) return 0;
  const std::string &a = tp->attrs;
  const std::string &ch = tp->chars;
  size_t n = a.size();
  size_t start = a[0] == a_sign ? 1 : 0;
  auto is_base_digit = [&](size_t i) {
    return (a[i] == a_digit || a[i] == a_letterdigit || a[i] == a_expodigit) &&
           digit_value(ch[i]) < base;
  };
  {
    // First tries digits alone, or digits, '/' and digits: -12 starts at index 1 and gives 1, and
    // 3/4 gives 2. Anything else falls through to the decimal scan, which begins again at start.
    size_t i = start;
    size_t run1 = 0;
    while (i < n && is_base_digit(i)) i++, run1++;
    if (run1 > 0 && i == n) return 1;
    if (run1 > 0 && i < n && a[i] == a_ratio) {
      i++;
      size_t run2 = 0;
      while (i < n && is_base_digit(i)) i++, run2++;
      if (run2 > 0 && i == n) return 2;
    }
  }
  size_t i = start;
  bool dot = false, digits_before = false, digits_after = false;
  for (; i < n; i++) {
    if (a[i] == a_digit) {
      (dot ? digits_after : digits_before) = true;
    } else if (a[i] == a_dot) {
      if (dot) return 0;
      dot = true;
    } else if (a[i] == a_expo || a[i] == a_expodigit) {
      // Requiring i + 1 < n keeps the a[i] after the step inside the string. In 1.5e3 the exponent
      // is at index 3, one digit follows up to n = 5, and the result is 3.
      if (!(dot && digits_before && i > 0 && a[i - 1] == a_digit && i + 1 < n)) return 0;
      i++;
      if (a[i] == a_sign) i++;
      size_t digits = 0;
      while (i < n && a[i] == a_digit) i++, digits++;
      return digits > 0 && i == n ? 3 : 0;
    } else
      return 0;
  }
  // 1.5 has digits after the dot and is a float; "1." has them just before it and is an integer.
  if (dot && digits_after) return 3;
  if (dot && digits_before) return 1;
  return 0;
}

// Unescaped a to z become capitals, so foo, Foo and FOO give one name.
static void case_convert_token(lisp_token *tp) {
  for (size_t i = 0; i < tp->chars.size(); i++)
    if (tp->attrs[i] != a_escaped && tp->chars[i] >= 'a' && tp->chars[i] <= 'z')
      tp->chars[i] = static_cast<char>(tp->chars[i] - 'a' + 'A');
}

static void read_object(lisp_object *op, flag_context outer_context);

// Gives no result: the caller sets the kind of its own object.
static void skip_one() {
  nesting_guard guard(st.in);
  if (guard.entered) {
    lisp_object inner;
    read_object(&inner, null_context);
  }
}

static bool read_object_1(lisp_object *op, flag_context outer_context) {
  script_input &in = st.in;
  for (;;) {
    char_syntax curr = read_char_syntax();
    switch (curr.scode) {
      case syntax_eof:
        op->kind = obj_eof;
        return false;
      case syntax_whitespace:
        if (curr.ch == '\n') in.newline_seen();
        continue;
      case syntax_illegal:
        op->kind = obj_other;
        return true;
      case syntax_single_escape:
      case syntax_multi_escape:
      case syntax_constituent: {
        lisp_token token;
        read_token(&token, &curr);
        // Without this test a lone dot would become a symbol, as it holds no digit. An escaped
        // one, "\.", stays a symbol.
        if (token.chars.size() == 1 && token.attrs[0] == a_dot && !token.with_escape) {
          op->kind = obj_dot;
          return true;
        }
        if (is_number(&token, 10) != 0) {
          op->kind = obj_other;
          return true;
        }
        case_convert_token(&token);
        op->kind = obj_symbol;
        op->token = token.chars;
        // The last unescaped ':' ends the package part: in PKG::FOO it is at index 4, so
        // keyword_start is 5. Without one the name starts at 0.
        size_t marker = token.attrs.find_last_of(static_cast<char>(a_pack_m));
        op->keyword_start = marker == std::string::npos ? 0 : marker + 1;
        return true;
      }
      case syntax_t_macro:
      case syntax_nt_macro:
        break;
    }
    switch (curr.ch) {
      case '"':
        op->kind = obj_string;
        op->line_number_at_start = in.line_number;
        for (;;) {
          int c = in.do_getc();
          if (c == EOF || c == '"') break;
          // A backslash just makes the next character literal, so "\n" stands for the letter n and
          // an escaped quote does not end the string.
          if (c == '\\') {
            c = in.do_getc();
            if (c == EOF) break;
          }
          op->token.push_back(static_cast<char>(c));
        }
        if (options.extract_all) remember_lisp_string(st, *op);
        return true;
      case '\'':
      case '`':
        skip_one();
        op->kind = obj_other;
        return true;
      case ',': {
        int c = in.do_getc();
        if (c != '.' && c != '@' && c != EOF) in.do_ungetc(c);
        skip_one();
        op->kind = obj_other;
        return true;
      }
      case '(': {
        nesting_guard guard(in);
        if (guard.entered)
          read_lisp_list(
              st, options, outer_context,
              [](lisp_object *inner, flag_context ctx, int) { read_object(inner, ctx); }, op);
        op->kind = obj_other;
        return true;
      }
      case ')':
        op->kind = obj_close;
        return true;
      case ';':
        lisp_line_comment(st, false);
        continue;
      case '#': {
        op->kind = obj_other;
        int c;
        // Skips the number that may stand between '#' and its character, as in #2A or #36R.
        do c = in.do_getc();
        while (c >= '0' && c <= '9');
        if (c == EOF) return true;
        switch (c) {
          case '"':
          case '(':
            // Put back, so that skip_one sees the string or list from its opening character.
            in.do_ungetc(c);
            skip_one();
            return true;
          case '\'':
          case ',':
          case '.':
          case ':':
          case 'A':
          case 'a':
          case 'C':
          case 'c':
          case 'P':
          case 'p':
          case 'S':
          case 's':
            skip_one();
            return true;
          case '*':
          case 'B':
          case 'b':
          case 'O':
          case 'o':
          case 'R':
          case 'r':
          case 'X':
          case 'x': {
            lisp_token token;
            read_token(&token, nullptr);
            return true;
          }
          case '\\': {
            lisp_token token;
            // The backslash was consumed as the dispatch character; handing it on as first escapes
            // the next one, so "#\)" closes no list.
            char_syntax first{'\\', syntax_single_escape};
            read_token(&token, &first);
            return true;
          }
          case '+':
          case '-':
            // Drops the feature expression and loops, so the form it guards is read and returned
            // as the object, for #+ and #- alike.
            skip_one();
            continue;
          case '=':
            // The label is done with; the labelled object follows and becomes the result.
            continue;
          case '|':
            if (!lisp_block_comment(st)) {
              op->kind = obj_eof;
              return false;
            }
            continue;
          default:
            return true;
        }
      }
    }
    // No other macro character exists.
    op->kind = obj_other;
    return true;
  }
}

static void read_object(lisp_object *op, flag_context outer_context) {
  if (read_object_1(op, outer_context)) st.in.code_seen();
}

// The keyword list gives argument positions: ntralato takes its texts from 1 and 2.
void extract_lisp(FILE *fp, const char *real_filename, const char *logical_filename,
                  flag_context_list_table_ty *flag_table, msgdomain_list *mdlp) {
  extract_lisp_family(st, options, {"tralato", "ntralato:1,2", "tralato-noop"}, fp, real_filename,
                      logical_filename, flag_table, mdlp,
                      [](lisp_object *op) { read_object(op, null_context); });
}
