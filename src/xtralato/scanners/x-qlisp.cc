// The QuilloLisp scanner: the dialect's reader (character literals,
// vectors, backquote and unquote, its '#' forms and modifier escapes)
// feeding the Lisp-family list reader.
#include "src/xtralato/scanners/x-qlisp.h"

#include <cstring>
#include <string>

#include "src/xtralato/xg-script.h"

// Turns bytes into classified objects (symbols, strings, closers, dots and the rest) for the
// shared Lisp-family code. extract_qlisp hands over a callback to read_object, which lets
// read_object_1 do the reading and then marks the line as holding code. Lists go to
// read_lisp_list, which reads their elements through another callback to read_object. Quoted
// forms, vectors and numbers come back as obj_other, so their contents are consumed without
// standing as arguments. The options and the reader state are shared by the whole file, so
// keywords and extract-all must be set before extraction starts.
static scanner_options options(keyword_plain);
static lisp_scanner_state st;

void x_qlisp_keyword(const char *name) { options.keyword(name); }
void x_qlisp_extract_all() { options.extract_all = true; }

void init_flag_table_qlisp() {
  // Both specs name argument 1: the text given to _ passes on the format requirement around it,
  // while the one given to format is itself a format string.
  xtralato_record_flag("_:1:pass-qlisp-format");
  xtralato_record_flag("format:1:qlisp-format");
}

static bool is_digit(int c) { return c >= '0' && c <= '9'; }
static bool is_alnum(int c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// This punctuation ends a token even without a blank before it. A backquote, comma or '?' does
// not, so a?b stays one symbol.
static bool ends_token(int c) {
  return c == EOF || c <= ' ' || c == '"' || c == '#' || c == '\'' || c == '(' || c == ')' ||
         c == ';' || c == '[' || c == ']';
}

// Accepts digits with an optional sign and one trailing dot: for 12. the index reaches 3, the full
// length and past digits_start 0. A lone - stops at digits_start and is left to be a symbol.
static bool is_integer(const std::string &s) {
  size_t i = 0, n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) i++;
  size_t digits_start = i;
  while (i < n && is_digit(s[i])) i++;
  bool before = i > 0;  // a sign or a digit
  if (i < n && s[i] == '.' && before) i++;
  if (i != n) return false;
  return i > digits_start;
}

// Each part found sets a bit: 1 for digits before the dot, 2 for the dot, 4 for digits after it, 8
// for the e, 16 for a valid exponent. So .5 gives 6, 1.5 gives 7, 1e5 gives 25, .5e3 gives 30 and
// 1.5e3 gives 31. The text 1. gives 3 and is left to is_integer.
static bool is_float(const std::string &s) {
  size_t i = 0, n = s.size();
  int state = 0;
  if (i < n && (s[i] == '+' || s[i] == '-')) i++;
  if (i < n && is_digit(s[i])) {
    state |= 1;
    while (i < n && is_digit(s[i])) i++;
  }
  if (i < n && s[i] == '.') {
    state |= 2;
    i++;
  }
  if (i < n && is_digit(s[i])) {
    state |= 4;
    while (i < n && is_digit(s[i])) i++;
  }
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    state |= 8;
    i++;
    // Tried before the sign is consumed, since the plus belongs to the word. It takes the place of
    // exponent digits, so 1.0e+INF ends with state 31.
    if (s.compare(i, 4, "+INF") == 0) {
      state |= 16;
      i += 4;
    } else if (s.compare(i, 4, "+NaN") == 0) {
      state |= 16;
      i += 4;
    } else {
      if (i < n && (s[i] == '+' || s[i] == '-')) i++;
      if (i < n && is_digit(s[i])) {
        state |= 16;
        while (i < n && is_digit(s[i])) i++;
      }
    }
  }
  if (i != n) return false;
  return state == 6 || state == 7 || state == 25 || state == 30 || state == 31;
}

// Reads a token starting with FIRST into *TP; true when it is a number.
static bool read_token(std::string *tp, int first) {
  script_input &in = st.in;
  tp->clear();
  bool escaped = false;
  for (int c = first;; c = in.do_getc()) {
    if (ends_token(c)) {
      if (c != EOF) in.do_ungetc(c);
      break;
    }
    if (c == '\\') {
      // The byte after a backslash is taken as it stands, even a delimiter, and the token can no
      // longer be a number: \12 is a symbol.
      escaped = true;
      c = in.do_getc();
      if (c == EOF) break;
    }
    tp->push_back(static_cast<char>(c));
  }
  return !escaped && (is_integer(*tp) || is_float(*tp));
}

// Differs from EOF and from every byte value, so a caller can tell an escape that adds no byte
// from the end of input.
constexpr int nothing = -2;

// The value of the escape whose first byte after the backslash is C:
// a byte, EOF, or nothing.
static int do_getc_escaped(int c, bool in_string) {
  script_input &in = st.in;
  switch (c) {
    case EOF:
      return EOF;
    case 'a':
      return 7;
    case 'b':
      return 8;
    case 'd':
      return 127;
    case 'e':
      return 27;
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
    case '\n':
      return nothing;
    case ' ':
      return in_string ? nothing : ' ';
    case 'M':
    case 'S':
    case 'H':
    case 'A':
    case 's':
    case 'C':
    case '^': {
      if (c != '^') {
        int c2 = in.do_getc();
        if (c2 == EOF) return EOF;
        if (c2 != '-') return c2;
      }
      int x = in.do_getc();
      if (x == EOF) return EOF;
      if (x == '\\') {
        // Modifiers nest by recursion and the inner one applies first: \M-\C-a turns a into 1,
        // then into 0x81.
        x = do_getc_escaped(in.do_getc(), in_string);
        if (x == EOF) return EOF;
        if (x == nothing) return nothing;
      }
      switch (c) {
        case 'M':
          return x | 0x80;
        case 'S':
          return x >= 'a' && x <= 'z' ? x - 'a' + 'A' : x;
        case 'C':
        case '^':
          if (x == '?') return 127;
          // Masking off 0x20 and 0x80 ignores case and the meta bit: for \C-a, 0x61 tests as 0x41,
          // and 0x61 & ~0x60 gives 1. The second test adds @ and the punctuation up to _.
          if (((x & ~0xa0) >= 'A' && (x & ~0xa0) <= 'Z') ||
              ((x & 0x7f) >= 0x40 && (x & 0x7f) <= 0x5f))
            return x & ~0x60;
          return x;
        default:
          return x;
      }
    }
    case 'x': {
      int n = 0;
      for (;;) {
        int c2 = in.do_getc();
        if (c2 == EOF) break;
        int d = is_digit(c2)               ? c2 - '0'
                : (c2 >= 'a' && c2 <= 'f') ? c2 - 'a' + 10
                : (c2 >= 'A' && c2 <= 'F') ? c2 - 'A' + 10
                                           : -1;
        if (d < 0) {
          in.do_ungetc(c2);
          break;
        }
        // The mask keeps n from overflowing however many digits follow. The last two decide the
        // byte, so \x141 gives 0x41.
        n = (n * 16 + d) & 0xfff;
      }
      return n & 0xff;
    }
    default:
      // At most three octal digits are taken and the value is cut to eight bits: \101 gives 65.
      if (c >= '0' && c <= '7') {
        int n = c - '0';
        for (int i = 1; i < 3; i++) {
          int c2 = in.do_getc();
          if (c2 == EOF) break;
          if (c2 < '0' || c2 > '7') {
            in.do_ungetc(c2);
            break;
          }
          n = n * 8 + (c2 - '0');
        }
        return n & 0xff;
      }
      return c;
  }
}

static void read_object(lisp_object *op, bool first_in_list, bool in_backquote,
                        flag_context outer_context);

// Reads one object and drops it, so that a quoted string or list is not taken for an argument of
// the list around it. When the nesting guard refuses entry, nothing is read. Strings inside are
// still remembered under extract_all, because read_object_1 does that itself.
static void skip_one(lisp_object *op, bool in_backquote) {
  nesting_guard guard(st.in);
  if (guard.entered) {
    lisp_object inner;
    read_object(&inner, false, in_backquote, null_context);
  }
  op->kind = obj_other;
}

// A ')' in here is just another element and does not end the loop. EOF has to end it, or an
// unclosed vector would loop forever.
static void read_vector(lisp_object *op, bool in_backquote) {
  nesting_guard guard(st.in);
  if (guard.entered)
    for (;;) {
      lisp_object inner;
      read_object(&inner, false, in_backquote, null_context);
      if (inner.kind == obj_vector_close || inner.kind == obj_eof) break;
    }
  op->kind = obj_other;
}

static void skip_letters_digits() {
  int c;
  do c = st.in.do_getc();
  while (is_alnum(c));
  if (c != EOF) st.in.do_ungetc(c);
}

// Consumes what follows #x or #24r, taking letters and digits whatever the radix, so #x-1F goes as
// a whole.
static void skip_sign_letters_digits() {
  int c = st.in.do_getc();
  if (c != '+' && c != '-' && c != EOF) st.in.do_ungetc(c);
  if (c != EOF) skip_letters_digits();
}

// False when the line marker stays as it was.
static bool read_object_1(lisp_object *op, bool first_in_list, bool in_backquote,
                          flag_context outer_context) {
  script_input &in = st.in;
  for (;;) {
    int c = in.do_getc();
    switch (c) {
      case EOF:
        op->kind = obj_eof;
        return false;
      case '\n':
        in.newline_seen();
        continue;
      case '(': {
        nesting_guard guard(in);
        if (guard.entered)
          read_lisp_list(
              st, options, outer_context,
              [in_backquote](lisp_object *inner, flag_context ctx, int n) {
                read_object(inner, n == 0, in_backquote, ctx);
              },
              op);
        op->kind = obj_other;
        return true;
      }
      case ')':
        op->kind = obj_close;
        return true;
      case ']':
        op->kind = obj_vector_close;
        return true;
      case '[':
        read_vector(op, in_backquote);
        return true;
      case '\'':
        skip_one(op, in_backquote);
        return true;
      case '`':
        // At the head of a list the backquote begins a symbol. Elsewhere it quotes the next object
        // and turns on in_backquote for it.
        if (first_in_list) break;
        skip_one(op, true);
        return true;
      case ',':
        if (!in_backquote) break;
        {
          int c2 = in.do_getc();
          if (c2 != '@' && c2 != '.' && c2 != EOF) in.do_ungetc(c2);
        }
        // The unquoted object is ordinary code again, so a comma inside it needs a new backquote
        // to count as an unquote.
        skip_one(op, false);
        return true;
      case '"':
        op->kind = obj_string;
        op->line_number_at_start = in.line_number;
        for (;;) {
          c = in.do_getc();
          if (c == EOF || c == '"') break;
          if (c == '\\') {
            c = do_getc_escaped(in.do_getc(), true);
            if (c == EOF) break;
            if (c == nothing) continue;
          }
          op->token.push_back(static_cast<char>(c));
        }
        if (options.extract_all) remember_lisp_string(st, *op);
        return true;
      case '?': {
        // Taking the byte here keeps ?" from opening a string and ?( from opening a list.
        int c2 = in.do_getc();
        if (c2 == '\\') do_getc_escaped(in.do_getc(), false);
        op->kind = obj_other;
        return true;
      }
      case ';':
        lisp_line_comment(st, false);
        continue;
      case '.': {
        int c2 = in.do_getc();
        if (c2 != EOF) in.do_ungetc(c2);
        // Only before one of these bytes is it the dot of a pair; in .5 or .foo it goes on to
        // read_token.
        if (c2 != EOF &&
            (c2 <= ' ' || c2 == '"' || c2 == '\'' || c2 == '`' || c2 == ',' || c2 == '(')) {
          op->kind = obj_dot;
          return true;
        }
        break;
      }
      case '#': {
        int c2 = in.do_getc();
        // Set early so that the forms below which merely consume bytes can return at once.
        op->kind = obj_other;
        switch (c2) {
          case EOF:
            return false;
          case '\'':
          case ':':
          case 'S':
          case 's':
            skip_one(op, in_backquote);
            return true;
          case '(':
          case '[':
            in.do_ungetc(c2);
            skip_one(op, in_backquote);
            return true;
          case '&': {
            skip_one(op, in_backquote);
            int c3 = in.do_getc();
            if (c3 == '"') {
              in.do_ungetc(c3);
              skip_one(op, in_backquote);
            } else if (c3 != EOF)
              in.do_ungetc(c3);
            return true;
          }
          case '^': {
            int c3 = in.do_getc();
            if (c3 == '^') c3 = in.do_getc();
            if (c3 == '[') {
              read_vector(op, in_backquote);
              return true;
            }
            if (c3 == EOF) return false;
            in.do_ungetc(c3);
            return true;
          }
          case '*': {
            int c3;
            do c3 = in.do_getc();
            while (c3 == '0' || c3 == '1');
            if (c3 != EOF) in.do_ungetc(c3);
            return true;
          }
          case 'B':
          case 'b':
          case 'O':
          case 'o':
          case 'X':
          case 'x':
            skip_sign_letters_digits();
            return true;
          case '@': {
            long count = 0;
            int c3;
            while (is_digit(c3 = in.do_getc()))
              if (count < 1000000000L) count = count * 10 + (c3 - '0');
            if (c3 == EOF) return false;
            // The byte after the digits is the first of those to skip, so it goes back before the
            // counting: #@3abc consumes abc.
            in.do_ungetc(c3);
            for (long i = 0; i < count; i++)
              if (in.do_getc() == EOF) break;
            continue;
          }
          case '+':
          case '-': {
            lisp_object feature;
            nesting_guard guard(in);
            // The feature expression is read and dropped, then the loop goes on to the object it
            // governs. That object is scanned for both signs, whatever the feature is.
            if (guard.entered) read_object(&feature, false, in_backquote, null_context);
            continue;
          }
          case '$':
            return true;
          default:
            if (is_digit(c2)) {
              int c3;
              while (is_digit(c3 = in.do_getc())) {}
              if (c3 == '=') {
                nesting_guard guard(in);
                if (!guard.entered) return true;
                // The label is dropped and the object takes its place, so #1="text" still yields a
                // string. The inner read_object has already dealt with the line marker, hence the
                // false.
                read_object(op, false, in_backquote, outer_context);
                return false;
              }
              if (c3 == 'R' || c3 == 'r') skip_sign_letters_digits();
              return c3 != EOF;
            }
            return true;
        }
      }
      default:
        if (c <= ' ') continue;
        break;
    }
    // A symbol or a number.
    if (read_token(&op->token, c)) {
      op->kind = obj_other;
      op->token.clear();
    } else
      op->kind = obj_symbol;
    return true;
  }
}

static void read_object(lisp_object *op, bool first_in_list, bool in_backquote,
                        flag_context outer_context) {
  if (read_object_1(op, first_in_list, in_backquote, outer_context)) st.in.code_seen();
}

void extract_qlisp(FILE *fp, const char *real_filename, const char *logical_filename,
                   flag_context_list_table_ty *flag_table, msgdomain_list *mdlp) {
  extract_lisp_family(st, options, {"_"}, fp, real_filename, logical_filename, flag_table, mdlp,
                      [](lisp_object *op) { read_object(op, false, false, null_context); });
}
