// Object Pascal format strings (the Format function of the SysUtils unit):
//   %[INDEX:][-][WIDTH][.PRECISION]TYPE
//   INDEX digits or '*' (an integer argument): the 0-based argument to use;
//   the directives after it go on with the arguments that follow it.  WIDTH
//   and PRECISION digits or '*' (an integer argument).  TYPE d u x (integers),
//   e f g n m (floating; m money), s (string), p (pointer), in either case;
//   "%%" is a percent sign.  Format ignores arguments that no directive uses.
#include "lib/c-ctype.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/format-private.h"

namespace {
enum { T_INT = 1, T_FLOAT, T_STRING, T_POINTER };
}

static void *pascal_parse(const char *string, bool, char *fdi, std::string *invalid_reason) {
  generic_descr *spec = new generic_descr;
  unsigned int n = 0;
  unsigned int next = 1;  // 1-based internally
  auto fail = [&](const char *where, std::string reason) -> void * {
    fdi_fail(fdi, string, where, std::move(reason), invalid_reason);
    delete spec;
    return nullptr;
  };
  for (const char *p = string; *p != '\0';) {
    if (*p != '%') {
      p++;
      continue;
    }
    const char *start = p++;
    n++;
    spec->directives++;
    fdi_set(fdi, string, start, FMTDIR_START);
    if (*p == '%') {
      fdi_set(fdi, string, p, FMTDIR_END);
      p++;
      continue;
    }
    // An index: digits or '*' followed by ':'.
    if (c_isdigit(*p)) {
      unsigned int v;
      const char *q = read_format_number(p, &v);
      if (*q == ':') {
        if (v >= FORMAT_ARG_NUMBER_MAX)
          return fail(p, format_reason(_("In the directive number %u, the argument number is "
                                         "too large."),
                                       n));
        next = v + 1;
        p = q + 1;
      }
    } else if (*p == '*' && p[1] == ':') {
      // The index comes from an argument: nothing after it can be checked.
      spec->numbered.push_back({next++, T_INT});
      return fail(p, format_reason(_("In the directive number %u, the argument number is "
                                     "given by an argument; such a string cannot be "
                                     "checked."),
                                   n));
    }
    if (*p == '-') p++;
    if (*p == '*') {
      spec->numbered.push_back({next++, T_INT});
      p++;
    } else {
      unsigned int w;
      p = read_format_number(p, &w);
    }
    if (*p == '.') {
      p++;
      if (*p == '*') {
        spec->numbered.push_back({next++, T_INT});
        p++;
      } else {
        unsigned int w;
        p = read_format_number(p, &w);
      }
    }
    unsigned int type;
    switch (c_tolower(*p)) {
      case '\0':
        return fail(p, reason_unterminated_directive());
      case 'd':
      case 'u':
      case 'x':
        type = T_INT;
        break;
      case 'e':
      case 'f':
      case 'g':
      case 'n':
      case 'm':
        type = T_FLOAT;
        break;
      case 's':
        type = T_STRING;
        break;
      case 'p':
        type = T_POINTER;
        break;
      default:
        return fail(p, reason_invalid_specifier(n, *p));
    }
    if (next > FORMAT_ARG_NUMBER_MAX)
      return fail(p, format_reason(_("In the directive number %u, the argument number is too "
                                     "large."),
                                   n));
    spec->numbered.push_back({next++, type});
    fdi_set(fdi, string, p, FMTDIR_END);
    p++;
  }
  if (!normalize_numbered_args(spec->numbered, false, invalid_reason)) {
    delete spec;
    return nullptr;
  }
  return spec;
}

formatstring_parser formatstring_pascal = {
    pascal_parse, generic_free, generic_get_number_of_directives, nullptr, printf_like_check};
