// The printf-like format functions of QuilloLisp and librep.
//
// qlisp (format):
//   %[N$][flags][width][.precision]conversion
//   flags '-' '+' ' ' '#' '0'; width and precision digits (no '*');
//   conversions s S (any object, printed with princ or prin1), d o x X
//   (integers), c (character), e f g (floating), %%.  Numbered and
//   unnumbered directives do not mix.
//
// librep (format):
//   %[N$][flags][width][.precision]conversion
//   flags '-' '^' '0' '+' ' '; width and precision digits; conversions d x X
//   o (integers), c (character), s S (any object), %%.
#include "libtralatosrc/format-private.h"

namespace {
enum { T_ANY = 1, T_INT, T_CHAR, T_FLOAT };
}

static int qlisp_conversion(char c, unsigned int) {
  switch (c) {
    case 's':
    case 'S':
      return T_ANY;
    case 'd':
    case 'o':
    case 'x':
    case 'X':
      return T_INT;
    case 'c':
      return T_CHAR;
    case 'e':
    case 'f':
    case 'g':
      return T_FLOAT;
    default:
      return -1;
  }
}
static const printf_dialect qlisp_dialect = {
    "-+ #0",          true,    false,   false, false, true, true, 0, false, false, nullptr,
    qlisp_conversion, nullptr, nullptr, T_INT, 0};
static void *qlisp_parse(const char *s, bool, char *fdi, std::string *r) {
  return printf_like_parse(qlisp_dialect, s, fdi, r);
}
formatstring_parser formatstring_qlisp = {
    qlisp_parse, generic_free, generic_get_number_of_directives, nullptr, printf_like_check};

static int librep_conversion(char c, unsigned int) {
  switch (c) {
    case 'd':
    case 'x':
    case 'X':
    case 'o':
      return T_INT;
    case 'c':
      return T_CHAR;
    case 's':
    case 'S':
      return T_ANY;
    default:
      return -1;
  }
}
static const printf_dialect librep_dialect = {
    "-^0+ ",           true,    false,   false, false, true, true, 0, false, false, nullptr,
    librep_conversion, nullptr, nullptr, T_INT, 0};
static void *librep_parse(const char *s, bool, char *fdi, std::string *r) {
  return printf_like_parse(librep_dialect, s, fdi, r);
}
formatstring_parser formatstring_librep = {
    librep_parse, generic_free, generic_get_number_of_directives, nullptr, printf_like_check};
