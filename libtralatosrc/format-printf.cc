// The printf-like format strings of scripting languages: awk, Tcl, Perl,
// PHP, Lua and JavaScript.  All run on the engine of format-c.cc; each
// dialect below says which syntax its language's formatting function reads.
// The languages are dynamically typed, so the types compared are coarse:
// what the conversion makes of its argument (an integer, a floating-point
// number, a string...), never a size.
#include "libtralatosrc/format-private.h"

namespace {
enum { T_INT = 1, T_FLOAT, T_CHAR, T_STRING, T_POINTER, T_COUNT, T_ANY, T_OBJECT, T_CSS };
}

// ----------------------------------------------------------------------------
// awk (gawk's printf and sprintf):
//   %[N$][flags][width][.precision]conversion
//   flags '-' '+' ' ' '#' '0' '\''; width and precision digits, '*' or
//   '*M$'; conversions c (character), d i o u x X (integers), e E f F g G a A
//   (floating), s (string), %% ; no size modifiers.  Numbered and
//   unnumbered directives do not mix, and numbers may not be skipped.
static int awk_conversion(char c, unsigned int) {
  switch (c) {
    case 'c':
      return T_CHAR;
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      return T_INT;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      return T_FLOAT;
    case 's':
      return T_STRING;
    default:
      return -1;
  }
}
static const printf_dialect awk_dialect = {"-+ #0'", true,    true,  false, true,    true,
                                           true,     0,       false, false, nullptr, awk_conversion,
                                           nullptr,  nullptr, T_INT, 0};
static void *awk_parse(const char *s, bool, char *fdi, std::string *r) {
  return printf_like_parse(awk_dialect, s, fdi, r);
}
formatstring_parser formatstring_awk = {awk_parse, generic_free, generic_get_number_of_directives,
                                        nullptr, printf_like_check};

// ----------------------------------------------------------------------------
// Tcl (the format command):
//   %[N$][flags][width][.precision][size]conversion
//   flags '-' '+' ' ' '0' '#'; width and precision digits or '*' (the '*'
//   only without "N$": an XPG3 position and the next argument do not mix);
//   size h l ll L j z t q (accepted, without effect on the check);
//   conversions d u i o x X b c (integers; c makes a character of one),
//   s (string), f e E g G a A (floating), p (pointer), %%.
static size_t tcl_parse_size(const char *p, unsigned int *size) {
  *size = 0;
  if (p[0] == 'l' && p[1] == 'l') return 2;
  if (p[0] == 'h' || p[0] == 'l' || p[0] == 'L' || p[0] == 'j' || p[0] == 'z' || p[0] == 't' ||
      p[0] == 'q')
    return 1;
  return 0;
}
static int tcl_conversion(char c, unsigned int) {
  switch (c) {
    case 'd':
    case 'u':
    case 'i':
    case 'o':
    case 'x':
    case 'X':
    case 'b':
    case 'c':
      return T_INT;
    case 's':
      return T_STRING;
    case 'f':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      return T_FLOAT;
    case 'p':
      return T_POINTER;
    default:
      return -1;
  }
}
static const printf_dialect tcl_dialect = {
    "-+ 0#", true,  true,           false,          true,    true,    true,  0,
    false,   false, tcl_parse_size, tcl_conversion, nullptr, nullptr, T_INT, 0};
static void *tcl_parse(const char *s, bool, char *fdi, std::string *r) {
  return printf_like_parse(tcl_dialect, s, fdi, r);
}
formatstring_parser formatstring_tcl = {tcl_parse, generic_free, generic_get_number_of_directives,
                                        nullptr, printf_like_check};

// ----------------------------------------------------------------------------
// Perl (printf and sprintf):
//   %[N$][flags][vector][width][.precision][size]conversion
//   flags '-' '+' ' ' '0' '#'; vector "v", or "*v" / "*M$v" taking the
//   joining string as an argument; width and precision digits, '*' or
//   '*M$'; size h hh l ll q L V j z t (no effect on the check);
//   conversions c d i u o x X b B D U O (integers), e E f F g G a A
//   (floating), s (string), p (pointer), n (count), %%.  Perl lets an
//   explicit index and the running argument counter mix, and leaves out
//   arguments without complaint.
static size_t perl_parse_size(const char *p, unsigned int *size) {
  *size = 0;
  if ((p[0] == 'h' && p[1] == 'h') || (p[0] == 'l' && p[1] == 'l')) return 2;
  if (p[0] == 'h' || p[0] == 'l' || p[0] == 'q' || p[0] == 'L' || p[0] == 'V' || p[0] == 'j' ||
      p[0] == 'z' || p[0] == 't')
    return 1;
  return 0;
}
static int perl_conversion(char c, unsigned int) {
  switch (c) {
    case 'c':
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
    case 'b':
    case 'B':
    case 'D':
    case 'U':
    case 'O':
      return T_INT;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      return T_FLOAT;
    case 's':
      return T_STRING;
    case 'p':
      return T_POINTER;
    case 'n':
      return T_COUNT;
    default:
      return -1;
  }
}
static const printf_dialect perl_dialect = {
    "-+ 0#",         true,    true,    true,  false,   true, true, 0, false, true, perl_parse_size,
    perl_conversion, nullptr, nullptr, T_INT, T_STRING};
static void *perl_parse(const char *s, bool, char *fdi, std::string *r) {
  return printf_like_parse(perl_dialect, s, fdi, r);
}
formatstring_parser formatstring_perl = {perl_parse, generic_free, generic_get_number_of_directives,
                                         nullptr, printf_like_check};

// ----------------------------------------------------------------------------
// PHP (sprintf, printf):
//   %[N$][flags][width][.precision]conversion
//   flags '-' '+' ' ' '0' and '\'' followed by the padding character; width
//   and precision digits; conversions b c d o u x X (integers), e E f F g G
//   h H (floating), s (string), %%.  Positions and the running counter mix.
static int php_conversion(char c, unsigned int) {
  switch (c) {
    case 'b':
    case 'c':
    case 'd':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      return T_INT;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'h':
    case 'H':
      return T_FLOAT;
    case 's':
      return T_STRING;
    default:
      return -1;
  }
}
static const printf_dialect php_dialect = {"-+ 0",  true,    false, true,  false,   true,
                                           true,    0,       true,  false, nullptr, php_conversion,
                                           nullptr, nullptr, T_INT, 0};
static void *php_parse(const char *s, bool, char *fdi, std::string *r) {
  return printf_like_parse(php_dialect, s, fdi, r);
}
formatstring_parser formatstring_php = {php_parse, generic_free, generic_get_number_of_directives,
                                        nullptr, printf_like_check};

// ----------------------------------------------------------------------------
// Lua (string.format):
//   %[flags][width][.precision]conversion
//   flags '-' '+' ' ' '#' '0'; width and precision at most two digits each;
//   no '*' and no positions; conversions c d i o u x X (integers), a A e E
//   f F g G (floating), s (string), q (any value, quoted), %%.
static int lua_conversion(char c, unsigned int) {
  switch (c) {
    case 'c':
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      return T_INT;
    case 'a':
    case 'A':
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
      return T_FLOAT;
    case 's':
      return T_STRING;
    case 'q':
      return T_ANY;
    default:
      return -1;
  }
}
static const printf_dialect lua_dialect = {"-+ #0", false,   false, false, false,   true,
                                           true,    2,       false, false, nullptr, lua_conversion,
                                           nullptr, nullptr, T_INT, 0};
static void *lua_parse(const char *s, bool, char *fdi, std::string *r) {
  return printf_like_parse(lua_dialect, s, fdi, r);
}
formatstring_parser formatstring_lua = {lua_parse, generic_free, generic_get_number_of_directives,
                                        nullptr, printf_like_check};

// ----------------------------------------------------------------------------
// JavaScript (the printf-style formatters of the runtimes: util.format,
// console and the sprintf libraries):
//   %[N$][flags][width][.precision]conversion
//   flags '-' '+' ' ' '0'; width and precision digits; conversions s
//   (string), d i f x X o b e g u (numbers), j O (objects: JSON or
//   inspection), c (CSS, consumes an argument), %%.  Numbered and
//   unnumbered directives do not mix.
static int js_conversion(char c, unsigned int) {
  switch (c) {
    case 's':
      return T_STRING;
    case 'd':
    case 'i':
    case 'f':
    case 'x':
    case 'X':
    case 'o':
    case 'b':
    case 'e':
    case 'g':
    case 'u':
      return T_INT;
    case 'j':
    case 'O':
      return T_OBJECT;
    case 'c':
      return T_CSS;
    default:
      return -1;
  }
}
static const printf_dialect js_dialect = {"-+ 0",  true,    false, false, false,   true,
                                          true,    0,       false, false, nullptr, js_conversion,
                                          nullptr, nullptr, T_INT, 0};
static void *js_parse(const char *s, bool, char *fdi, std::string *r) {
  return printf_like_parse(js_dialect, s, fdi, r);
}
formatstring_parser formatstring_javascript = {
    js_parse, generic_free, generic_get_number_of_directives, nullptr, printf_like_check};
