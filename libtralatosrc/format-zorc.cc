// The internal diagnostic formats of a compiler collection: the one of its
// common diagnostic machinery (zorc-internal) and the one of its Fortran
// front end (zorf-internal).
//
// zorc-internal:
//   %[N$][flags][.precision][size]conversion
//   flags 'q' (quote the argument), '+' (tree conversions: print the
//   declaration's kind), '#'; precision ".*" (an int argument) or digits,
//   for %s; size l ll w z t h hh (integers only);
//   conversions d i u o x (integers), c (character), s (string), p
//   (pointer), r (colour name: a string), D F T V E K (trees: declaration,
//   function, type, variable, expression, location) and the C++ front
//   end's A H I S X (trees) and P Q (integers: a parameter number, a tree
//   code), Z (an int array with its length), @ (a diagnostic event), e (a
//   printable element), and without argument %% %< %>
//   (open and close a quotation) %' (an apostrophe) %m (the error text) %R
//   (end of colour).  Numbered and unnumbered directives do not mix.
//
// zorf-internal:
//   %[N$][size]conversion
//   size l (integers); conversions c (character), d i u (integers), s
//   (string), L (a locus argument: where in the source), and without
//   argument %% %< %> and %C (the current locus).
#include "libtralatosrc/format-private.h"

namespace {
enum {
  T_INT = 1,
  T_CHAR = 16,
  T_STRING,
  T_POINTER,
  T_TREE,
  T_INT_ARRAY,
  T_EVENT,
  T_ELEMENT,
  T_LOCUS
};
}

static size_t zorc_parse_size(const char *p, unsigned int *size) {
  *size = 0;
  if (p[0] == 'l' && p[1] == 'l') {
    *size = 2;
    return 2;
  }
  if (p[0] == 'h' && p[1] == 'h') {
    *size = 5;
    return 2;
  }
  switch (p[0]) {
    case 'l':
      *size = 1;
      return 1;
    case 'w':
      *size = 3;
      return 1;
    case 'z':
      *size = 4;
      return 1;
    case 't':
      *size = 6;
      return 1;
    case 'h':
      *size = 7;
      return 1;
    default:
      return 0;
  }
}

static int zorc_conversion(char c, unsigned int size) {
  switch (c) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
      return (int)(T_INT + size);
    default:
      break;
  }
  if (size != 0) return -3;
  switch (c) {
    case 'c':
      return T_CHAR;
    case 's':
    case 'r':
      return T_STRING;
    case 'p':
      return T_POINTER;
    case 'D':
    case 'F':
    case 'T':
    case 'V':
    case 'E':
    case 'K':
    case 'A':
    case 'H':
    case 'I':
    case 'S':
    case 'X':
      return T_TREE;
    case 'P':
    case 'Q':
      return T_INT;
    case 'Z':
      return T_INT_ARRAY;
    case '@':
      return T_EVENT;
    case 'e':
      return T_ELEMENT;
    case '<':
    case '>':
    case '\'':
    case 'm':
    case 'R':
      return -2;
    default:
      return -1;
  }
}
static const printf_dialect zorc_dialect = {
    "q+#",           true,    true,    false, true, true, true, 0, false, false, zorc_parse_size,
    zorc_conversion, nullptr, nullptr, T_INT, 0};
static void *zorc_parse(const char *s, bool, char *fdi, std::string *r) {
  return printf_like_parse(zorc_dialect, s, fdi, r);
}
formatstring_parser formatstring_zorc_internal = {
    zorc_parse, generic_free, generic_get_number_of_directives, nullptr, printf_like_check};

static size_t zorf_parse_size(const char *p, unsigned int *size) {
  *size = 0;
  if (p[0] == 'l') {
    *size = 1;
    return 1;
  }
  return 0;
}
static int zorf_conversion(char c, unsigned int size) {
  switch (c) {
    case 'd':
    case 'i':
    case 'u':
      return (int)(T_INT + size);
    default:
      break;
  }
  if (size != 0) return -3;
  switch (c) {
    case 'c':
      return T_CHAR;
    case 's':
      return T_STRING;
    case 'L':
      return T_LOCUS;
    case 'C':
    case '<':
    case '>':
      return -2;
    default:
      return -1;
  }
}
static const printf_dialect zorf_dialect = {
    "",    true,  false,           false,           true,    true,    true,  0,
    false, false, zorf_parse_size, zorf_conversion, nullptr, nullptr, T_INT, 0};
static void *zorf_parse(const char *s, bool, char *fdi, std::string *r) {
  return printf_like_parse(zorf_dialect, s, fdi, r);
}
formatstring_parser formatstring_zorf_internal = {
    zorf_parse, generic_free, generic_get_number_of_directives, nullptr, printf_like_check};
