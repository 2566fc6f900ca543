// The librep scanner: librep's reader (its number syntax, character
// literals, vectors, the script header and block comments) feeding the
// Lisp-family list reader.
#include "src/xtralato/scanners/x-librep.h"

#include <cstring>
#include <string>

#include "src/xtralato/xg-script.h"

// Turns librep source into lisp_object values for read_lisp_list, which gets back into read_object
// through the lambda given to it. extract_librep starts the run, and read_object reports code to
// the input when read_object_1 returns true. Below that, read_token gathers symbols and numbers,
// do_getc_escaped decodes backslashes, and skip_one and read_vector read nested objects and drop
// them. They share the one input in st, so a function that reads a byte too far has to put it back
// before it returns.
static scanner_options options(keyword_plain);
static lisp_scanner_state st;

// Options outlive a single extract_librep call, so a keyword added here holds for the files
// scanned afterwards.
void x_librep_keyword(const char *name) { options.keyword(name); }
void x_librep_extract_all() { options.extract_all = true; }

// The number in a spec is an argument position: in (format nil "%s" x) the format string is
// argument 2.
void init_flag_table_librep() {
  xtralato_record_flag("_:1:pass-librep-format");
  xtralato_record_flag("format:2:librep-format");
}

// Backslash, bar and '#' are not listed, because read_token deals with them itself. EOF is, so a
// token also ends with the input.
static bool ends_token(int c) {
  return c == EOF || c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '"' ||
         c == '\'' || c == '(' || c == ')' || c == ',' || c == ';' || c == '[' || c == ']' ||
         c == '`';
}

// Letters count on from 10 to 35, and 99 is above every radix in use, so one comparison with the
// radix rejects wrong digits and non-digits alike.
static int digit_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// Reads a token (starting with FIRST, unless it is EOF) into *TP; true when
// it is a number.  *ESCAPED tells whether a backslash or bar occurred.
static bool read_token(std::string *tp, int first, bool *escaped = nullptr) {
  script_input &in = st.in;
  tp->clear();
  bool symbol = false;
  // Minus 1 means undecided; 2, 8, 10 and 16 mean a number in that base so far. A lone "0" stays
  // at 1, which still passes as a number at the end.
  int radix = -1;  // 0: no number; 1: a leading zero so far
  // Where the digits have to begin; a token no longer than this has none. For "#x1f" it goes 0, 1,
  // 2, and the length 4 makes a number, while "#x" has length 2 and is none.
  size_t number_start = 0;
  bool expecting_prefix = false, had_sign = false, integral = true, rational = false,
       exponent = false;
  int c = first == EOF ? in.do_getc() : first;
  for (; !ends_token(c); c = in.do_getc()) {
    // An escaped byte skips the number checks and sets symbol, so \12 is a symbol named 12 and an
    // escaped delimiter does not end the token.
    if (c == '\\') {
      symbol = true;
      c = in.do_getc();
      if (c == EOF) break;
      tp->push_back(static_cast<char>(c));
      continue;
    }
    if (c == '|') {
      symbol = true;
      for (;;) {
        c = in.do_getc();
        if (c == EOF || c == '|') break;
        tp->push_back(static_cast<char>(c));
      }
      if (c == EOF) break;
      continue;
    }
    size_t len = tp->size();
    if (radix == 0) {
      if (c == '#') {
        in.do_ungetc(c);
        return false;
      }
    } else if (expecting_prefix) {
      switch (c) {
        case 'B':
        case 'b':
          radix = 2;
          break;
        case 'O':
        case 'o':
          radix = 8;
          break;
        case 'D':
        case 'd':
          radix = 10;
          break;
        case 'X':
        case 'x':
          radix = 16;
          break;
        case 'E':
        case 'e':
        case 'I':
        case 'i':
          break;
        default:
          radix = 0;
          break;
      }
      expecting_prefix = false;
      // A sign or '#' is a prefix just where the digits would begin: "-5" moves number_start to 1,
      // but the '-' in "1-5" makes a symbol.
      number_start = len + 1;
    } else if (len == number_start && (c == '#' || ((c == '+' || c == '-') && !had_sign))) {
      if (c == '#') {
        if (had_sign)
          radix = 0;
        else
          expecting_prefix = true;
      } else
        had_sign = true;
      number_start = len + 1;
    } else if (radix == -1) {
      if (c == '.') {
        radix = 10;
        integral = false;
      } else if (c == '0')
        radix = 1;
      else if (c >= '1' && c <= '9')
        radix = 10;
      else
        radix = 0;
    } else if (radix == 1) {
      if (c == '.') {
        radix = 10;
        integral = false;
      } else if (c == '/') {
        radix = 10;
        rational = true;
      } else if (c >= '0' && c <= '7') {
        radix = 8;
        number_start = len;
      } else if (c == 'E' || c == 'e') {
        radix = 10;
        integral = false;
      } else if (c == 'X' || c == 'x') {
        radix = 16;
        number_start = len + 1;
      } else
        radix = 0;
    } else {
      if (c == '.') {
        if (radix == 10 && integral && !rational)
          integral = false;
        else
          radix = 0;
      } else if (c == '/') {
        if (integral && !rational)
          rational = true;
        else
          radix = 0;
      } else if (radix == 10 && (c == 'E' || c == 'e')) {
        if (!exponent && !rational) {
          exponent = true;
          integral = false;
        } else
          radix = 0;
      } else if ((c == '+' || c == '-') && exponent) {
      } else if (digit_value(c) >= radix)
        radix = 0;
    }
    tp->push_back(static_cast<char>(c));
  }
  if (c != EOF) in.do_ungetc(c);
  if (escaped != nullptr) *escaped = symbol;
  return !symbol && radix > 0 && tp->size() > number_start;
}

// The byte after a backslash: its value, or EOF.
static int do_getc_escaped(int c) {
  script_input &in = st.in;
  switch (c) {
    case EOF:
      return EOF;
    case 'a':
      return 7;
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
    case '^': {
      int c2 = in.do_getc();
      return c2 == EOF ? EOF : (c2 & 0x1f);
    }
    case 'x': {
      int n = 0;
      for (;;) {
        int c2 = in.do_getc();
        if (c2 == EOF) break;
        int d = digit_value(c2);
        if (d >= 16) {
          in.do_ungetc(c2);
          break;
        }
        // Only the low byte counts; keeping to it lets any run of digits
        // go by without overflow.
        n = (n * 16 + d) & 0xff;
      }
      return n;
    }
    default:
      if (c >= '0' && c <= '7') {
        int n = c - '0';
        // At most three octal digits: \101 gives 65, and \777 is 511, which the mask below cuts to
        // 255.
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

static void read_object(lisp_object *op, flag_context outer_context);

// Reads one object and drops it; OP becomes kind other.
static void skip_one(lisp_object *op) {
  // The guard bounds the recursion. When it is not entered, nothing is read and the object still
  // becomes kind other.
  nesting_guard guard(st.in);
  if (guard.entered) {
    lisp_object inner;
    read_object(&inner, null_context);
  }
  op->kind = obj_other;
}

// Starts after the '['. Elements go through read_object, so strings in them are still remembered
// under extract_all. Both ')' and ']' arrive as obj_close and end the vector; the end of file must
// end it too, or the loop would not stop.
static void read_vector(lisp_object *op) {
  nesting_guard guard(st.in);
  if (guard.entered)
    for (;;) {
      lisp_object inner;
      read_object(&inner, null_context);
      if (inner.kind == obj_close || inner.kind == obj_eof) break;
    }
  op->kind = obj_other;
}

// Reads the object; false when it ends at a point where the line marker
// stays as it was (end of file, comments, the script header).
static bool read_object_1(lisp_object *op, flag_context outer_context) {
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
      case '\t':
      case '\f':
      case '\r':
      case ' ':
        continue;
      case '"':
        op->kind = obj_string;
        op->line_number_at_start = in.line_number;
        for (;;) {
          c = in.do_getc();
          if (c == EOF || c == '"') break;
          if (c == '\\') {
            c = in.do_getc();
            if (c == EOF) break;
            // A backslash before a newline joins the two lines: neither byte enters the text.
            if (c == '\n') continue;
            c = do_getc_escaped(c);
            if (c == EOF) break;
          }
          op->token.push_back(static_cast<char>(c));
        }
        if (options.extract_all) remember_lisp_string(st, *op);
        return true;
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
      case ']':
        op->kind = obj_close;
        return true;
      case '[':
        read_vector(op);
        return true;
      case ',': {
        int c2 = in.do_getc();
        if (c2 != '@' && c2 != EOF) in.do_ungetc(c2);
      }
        [[fallthrough]];
      case '\'':
      case '`':
        skip_one(op);
        return true;
      case ';':
        lisp_line_comment(st, true);
        continue;
      // The character after '?' is consumed here, so ?( opens no list and ?" opens no string.
      // After a backslash the escape is taken at its full length, as in ?\101.
      case '?': {
        int c2 = in.do_getc();
        if (c2 == '\\') do_getc_escaped(in.do_getc());
        op->kind = obj_other;
        return true;
      }
      case '#': {
        int c2 = in.do_getc();
        op->kind = obj_other;
        switch (c2) {
          case EOF:
            return true;
          case '!':
            // At position 2 the "#!" opens the file, and the header runs to "!#". As prev starts
            // at 0, the '!' of the opening cannot serve as the closing one in "#!#".
            if (in.position == 2) {
              int prev = 0;
              for (;;) {
                int c3 = in.do_getc();
                if (c3 == EOF) {
                  op->kind = obj_eof;
                  return false;
                }
                if (prev == '!' && c3 == '#') break;
                prev = c3;
              }
              continue;
            }
            skip_one(op);
            return true;
          case '\'':
          case ':':
            skip_one(op);
            return true;
          case '(':
            in.do_ungetc(c2);
            skip_one(op);
            return true;
          case '[':
            read_vector(op);
            return true;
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
            // The letter goes back and '#' is passed as the first byte, so read_token sees the
            // prefix from its start. Number or not, the object is kind other.
            in.do_ungetc(c2);
            std::string tok;
            read_token(&tok, '#');
            return true;
          }
          case '\\': {
            std::string tok;
            // Passing the backslash first makes the next byte an escaped one, so "#\(" opens no
            // list and "#\space" is read to its end.
            read_token(&tok, '\\');
            return true;
          }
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
      default: {
        bool escaped;
        bool number = read_token(&op->token, c, &escaped);
        // This has to come before the number test: read_token returns true for a lone ".", with
        // radix 10 and length 1 above number_start 0.
        if (op->token == "." && !escaped) {
          // The token "." alone, unescaped, is a dot.
          op->kind = obj_dot;
          op->token.clear();
          return true;
        }
        if (number) {
          op->kind = obj_other;
          op->token.clear();
          return true;
        }
        int c2 = in.do_getc();
        // read_token stopped at a '#' inside the token, as in foo#bar. The rest is read and
        // dropped here, so that bar is not taken for a symbol of its own.
        if (c2 == '#') {
          std::string tok;
          read_token(&tok, EOF);
          op->kind = obj_other;
          op->token.clear();
          return true;
        }
        if (c2 != EOF) in.do_ungetc(c2);
        op->kind = obj_symbol;
        return true;
      }
    }
  }
}

static void read_object(lisp_object *op, flag_context outer_context) {
  if (read_object_1(op, outer_context)) st.in.code_seen();
}

// Objects at the top level get null_context, as no call surrounds them.
void extract_librep(FILE *fp, const char *real_filename, const char *logical_filename,
                    flag_context_list_table_ty *flag_table, msgdomain_list *mdlp) {
  extract_lisp_family(st, options, {"_"}, fp, real_filename, logical_filename, flag_table, mdlp,
                      [](lisp_object *op) { read_object(op, null_context); });
}
