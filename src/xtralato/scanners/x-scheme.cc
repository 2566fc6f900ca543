// The Scheme scanner: a reader for the usual Scheme syntax plus the '#!'
// and '#|' comments, braced symbols and homogeneous vectors, feeding the
// Lisp-family list reader.
#include "src/xtralato/scanners/x-scheme.h"

#include <cstring>
#include <string>

#include "src/xtralato/xg-script.h"

// Reads one object at a time and tells symbols, strings, dots and closers from everything else,
// which comes back as obj_other. extract_scheme passes read_object to the shared Lisp-family
// driver, and read_object in turn gives read_lisp_list a callback to itself for the elements of a
// list. Data that cannot be a direct argument, such as quoted forms and vectors, is read through
// skip_object and dropped. The number checks exist to keep numeric tokens apart from symbols.
// Options and reader state are shared by the whole file, so the set-up calls belong before
// extraction.
static scanner_options options(keyword_package);
static lisp_scanner_state st;

void x_scheme_keyword(const char *name) { options.keyword(name); }
void x_scheme_extract_all() { options.extract_all = true; }

void init_flag_table_scheme() {
  // format takes its destination first, so its format string is argument 2. ntralato has two texts
  // and passes the requirement on to both.
  for (const char *spec : {"tralato:1:pass-scheme-format", "ntralato:1:pass-scheme-format",
                           "ntralato:2:pass-scheme-format", "tralato-noop:1:pass-scheme-format",
                           "format:2:scheme-format"})
    xtralato_record_flag(spec);
}

// Quotes, commas and '#' are not in the list, so they stay inside a token that has already begun.
static bool is_delimiter(int c) {
  return c == EOF || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ' || c == '"' ||
         c == '(' || c == ')' || c == ';';
}

static void read_token(std::string *tp, int first) {
  tp->clear();
  // The first byte is kept even when it is a delimiter, which lets #\( be read as a character.
  // Later delimiters go back for the next read.
  tp->push_back(static_cast<char>(first));
  for (;;) {
    int c = st.in.do_getc();
    if (is_delimiter(c)) {
      if (c != EOF) st.in.do_ungetc(c);
      return;
    }
    tp->push_back(static_cast<char>(c));
  }
}

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

static bool is_integer_syntax(const std::string &s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) i++;
  // A sign alone is no number, so + and - remain usable as symbols.
  if (i == s.size()) return false;
  for (; i < s.size(); i++)
    if (!is_digit(s[i])) return false;
  return true;
}

// A real number (a ratio, a decimal, an integer with padding) from S[I],
// without sign; advances I over what it accepted.
static void scan_real(const std::string &s, size_t *ip) {
  // On return *IP is unchanged when nothing fits, npos when the text is malformed, and otherwise
  // just past the number: for 1/2+i it moves from 0 to 3.
  size_t i = *ip;
  size_t n = s.size();
  bool digits = false;
  while (i < n && is_digit(s[i])) i++, digits = true;
  if (i < n) {
    if (!digits && s[i] != '.') {
      *ip = i;
      return;
    }
    while (i < n && s[i] == '#') i++;
    if (i < n && s[i] == '/') {
      i++;
      bool nonzero = false;
      while (i < n && is_digit(s[i])) {
        if (s[i] != '0') nonzero = true;
        i++;
      }
      // A denominator without a nonzero digit is refused, so 1/0 ends up as a symbol.
      if (!nonzero) {
        *ip = std::string::npos;
        return;
      }
      while (i < n && s[i] == '#') i++;
    } else if (i < n && s[i] == '.') {
      i++;
      bool after = false;
      while (i < n && is_digit(s[i])) i++, after = true;
      // One side of the dot must have a digit: 1. and .5 pass, a lone dot does not.
      if (!after && !digits) {
        *ip = std::string::npos;
        return;
      }
      while (i < n && s[i] == '#') i++;
    }
    if (i < n && strchr("dDeEfFlLsS", s[i]) != nullptr) {
      size_t j = i + 1;
      if (j < n && (s[j] == '+' || s[j] == '-')) j++;
      size_t k = j;
      while (k < n && is_digit(s[k])) k++;
      // The exponent counts only when digits follow it. For 1e the index stays at 1, on the e, and
      // the caller rejects the token.
      if (k > j) i = k;
    }
  }
  *ip = i;
}

// For 1+2i, scan_real stops at index 1, the last byte is i, and the middle part +2 is checked
// again with imaginary_allowed false. That flag also stops a second recursion. A polar number such
// as 1@2 has the part after the @ checked in the same way.
static bool is_other_number_syntax(const std::string &s, bool imaginary_allowed) {
  size_t n = s.size();
  size_t i = 0;
  bool sign = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) i++, sign = true;
  // Handled before scan_real, which accepts nothing of the i in +i.
  if (sign && i + 1 == n && (s[i] == 'i' || s[i] == 'I')) return imaginary_allowed;
  if (!sign && i == n) return false;
  size_t start = i;
  scan_real(s, &i);
  if (i == std::string::npos) return false;
  if (i == n) return i > start;
  if (!imaginary_allowed) return false;
  if (i == start && !sign) return false;
  // A purely imaginary number: sign, real part, 'i'.
  if (sign && i + 1 == n && (s[i] == 'i' || s[i] == 'I') && i > start) return true;
  if (i > start && (s[i] == '+' || s[i] == '-') && (s[n - 1] == 'i' || s[n - 1] == 'I')) {
    std::string rest = s.substr(i, n - 1 - i);
    // For 1+i only the sign is left between the real part and the i.
    if (rest.size() == 1) return true;  // the imaginary unit
    return is_other_number_syntax(rest, false);
  }
  if (i > start && s[i] == '@') return is_other_number_syntax(s.substr(i + 1), false);
  return false;
}

static bool is_number(const std::string &s) {
  if (s == "+" || s == "-") return false;
  return is_integer_syntax(s) || is_other_number_syntax(s, true);
}

static void read_string(lisp_object *op) {
  op->kind = obj_string;
  op->token.clear();
  op->line_number_at_start = st.in.line_number;
  for (;;) {
    int c = st.in.do_getc();
    if (c == EOF || c == '"') break;
    if (c == '\\') {
      c = st.in.do_getc();
      if (c == EOF) break;
      switch (c) {
        case '\n':
          // A backslash before a newline joins the lines: neither byte enters the string.
          continue;
        case '0':
          c = 0;
          break;
        case 'a':
          c = 7;
          break;
        case 'f':
          c = 12;
          break;
        case 'n':
          c = 10;
          break;
        case 'r':
          c = 13;
          break;
        case 't':
          c = 9;
          break;
        case 'v':
          c = 11;
          break;
        default:
          break;
      }
    }
    op->token.push_back(static_cast<char>(c));
  }
}

// A '#!' comment up to '!' '#'; false at EOF.
static bool block_comment_bang() {
  st.comment.start();
  int c = st.in.do_getc();
  while (c != EOF) {
    if (c == '!') {
      c = st.in.do_getc();
      if (c == '#') {
        st.comment.line_end(0);
        st.in.last_comment_line = st.in.line_number;
        return true;
      }
      // The byte after the '!' has been read already, so the loop tests it without reading
      // another. In !!# the second '!' can therefore still end the comment.
      st.comment.add('!');
      continue;
    }
    // Blanks are dropped while the comment line is empty, which strips its indentation.
    if (!(st.comment.empty() && (c == ' ' || c == '\t'))) st.comment.add(c);
    if (c == '\n') {
      // The 1 accounts for the newline added just above; at the end of the comment none was added,
      // so 0 is passed there.
      st.comment.line_end(1);
      st.comment.start();
    }
    c = st.in.do_getc();
  }
  return false;
}

static void read_object(lisp_object *op, flag_context outer_context);

static void skip_object() {
  lisp_object inner;
  read_object(&inner, null_context);
}

// Blanks and comments go round the loop until an object or the end of input is found. A path that
// finishes an object calls code_seen before it returns.
static void read_object(lisp_object *op, flag_context outer_context) {
  script_input &in = st.in;
  for (;;) {
    int c = in.do_getc();
    switch (c) {
      case EOF:
        op->kind = obj_eof;
        return;
      case '\n':
        in.newline_seen();
        continue;
      case '\t':
      case '\f':
      case '\r':
      case ' ':
        continue;
      case '"':
        read_string(op);
        if (options.extract_all) remember_lisp_string(st, *op);
        in.code_seen();
        return;
      case '_': {
        int c2 = in.do_getc();
        if (c2 == '"') {
          read_string(op);
          // The form _"text" marks its string by itself, so the string is remembered whatever
          // extract_all says.
          remember_lisp_string(st, *op);
          in.code_seen();
          return;
        }
        if (c2 == EOF) {
          op->kind = obj_other;
          in.code_seen();
          return;
        }
        in.do_ungetc(c2);
        read_token(&op->token, c);
        op->kind = obj_symbol;
        in.code_seen();
        return;
      }
      case '(': {
        nesting_guard guard(in);
        if (guard.entered)
          read_lisp_list(
              st, options, outer_context,
              [](lisp_object *inner, flag_context ctx, int) { read_object(inner, ctx); }, op);
        op->kind = obj_other;
        in.code_seen();
        return;
      }
      case ')':
        op->kind = obj_close;
        in.code_seen();
        return;
      case ',': {
        int c2 = in.do_getc();
        // The '@' of ,@ is consumed here; another byte belongs to the object after the comma and
        // goes back.
        if (c2 != '@' && c2 != EOF) in.do_ungetc(c2);
      }
        [[fallthrough]];
      case '\'':
      case '`': {
        nesting_guard guard(in);
        // The quoted object is consumed but reported as obj_other, so a quoted string does not
        // count as an argument.
        if (guard.entered) skip_object();
        op->kind = obj_other;
        in.code_seen();
        return;
      }
      case ';':
        lisp_line_comment(st, false);
        continue;
      case '#': {
        int c2 = in.do_getc();
        op->kind = obj_other;
        switch (c2) {
          case EOF:
            return;
          case '!':
            if (!block_comment_bang()) {
              // The unclosed comment has used up the input, so the end is reported instead of an
              // object.
              op->kind = obj_eof;
              return;
            }
            continue;
          case '|':
            if (!lisp_block_comment(st)) {
              op->kind = obj_eof;
              return;
            }
            continue;
          case '(': {
            // Put back so that skip_object sees a whole list. When nesting is refused the
            // parenthesis is consumed again, or the next read would open a list with it.
            in.do_ungetc(c2);
            nesting_guard guard(in);
            if (guard.entered)
              skip_object();
            else
              in.do_getc();
            break;
          }
          case 'T':
          case 't':
          case 'F':
          case 'f':
            break;
          case '\\': {
            int c3 = in.do_getc();
            if (c3 != EOF) {
              std::string tok;
              // Names such as #\space go as a whole, and the quote in #\" does not open a string.
              read_token(&tok, c3);
            }
            break;
          }
          case '\'':
          case ',':
          case '.': {
            nesting_guard guard(in);
            if (guard.entered) skip_object();
            break;
          }
          case ':':
          case '&':
          case '*': {
            std::string tok;
            read_token(&tok, c2);
            break;
          }
          case '{': {
            // Reported as a symbol like a plain name; blanks and parentheses before the closing }#
            // belong to it.
            op->kind = obj_symbol;
            op->token.clear();
            op->keyword_start = 0;
            int c3 = in.do_getc();
            while (c3 != EOF) {
              if (c3 == '}') {
                int c4 = in.do_getc();
                if (c4 == '#') break;
                op->token.push_back('}');
                // A '}' without '#' is part of the name and the byte after it is examined in turn,
                // so }}# keeps one brace and then ends.
                c3 = c4;
                continue;
              }
              if (c3 == '\\') {
                c3 = in.do_getc();
                if (c3 == EOF) break;
              }
              op->token.push_back(static_cast<char>(c3));
              c3 = in.do_getc();
            }
            break;
          }
          case 'B':
          case 'b':
          case 'D':
          case 'd':
          case 'E':
          case 'e':
          case 'I':
          case 'i':
          case 'O':
          case 'o':
          case 'X':
          case 'x': {
            // The letter goes back so that the token holds the whole number, as in #x1F. A bare #e
            // or #i may stand before a list, which is then skipped too.
            in.do_ungetc(c2);
            std::string tok;
            read_token(&tok, '#');
            if (tok == "#e" || tok == "#i") {
              int c3 = in.do_getc();
              if (c3 != EOF) in.do_ungetc(c3);
              if (c3 == '(') {
                nesting_guard guard(in);
                if (guard.entered)
                  skip_object();
                else
                  in.do_getc();
              }
            }
            break;
          }
          case 'a':
          case 'c':
          case 'h':
          case 'l':
          case 's':
          case 'u':
          case 'y': {
            nesting_guard guard(in);
            if (guard.entered) skip_object();
            break;
          }
          default:
            if (c2 >= '0' && c2 <= '9') {
              int c3;
              do c3 = in.do_getc();
              while (c3 >= '0' && c3 <= '9');
              nesting_guard guard(in);
              if (c3 != EOF && guard.entered) skip_object();
            }
            break;
        }
        in.code_seen();
        return;
      }
      default:
        read_token(&op->token, c);
        op->keyword_start = 0;
        // Other first bytes cannot begin a number, so those tokens skip the check. Tokens such as
        // 1+ and ... fail is_number and stay symbols.
        if ((c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'))) {
          if (op->token == ".") {
            op->kind = obj_dot;
            op->token.clear();
          } else if (is_number(op->token)) {
            op->kind = obj_other;
            op->token.clear();
          } else
            op->kind = obj_symbol;
        } else
          op->kind = obj_symbol;
        in.code_seen();
        return;
    }
  }
}

void extract_scheme(FILE *fp, const char *real_filename, const char *logical_filename,
                    flag_context_list_table_ty *flag_table, msgdomain_list *mdlp) {
  // The numbers in ntralato:1,2 name its singular and plural arguments; the other two keywords
  // give none.
  extract_lisp_family(st, options, {"tralato", "ntralato:1,2", "tralato-noop"}, fp, real_filename,
                      logical_filename, flag_table, mdlp,
                      [](lisp_object *op) { read_object(op, null_context); });
}
