// C and Objective C format strings, and the printf engine that the other
// printf-like kinds share.
//
// C (printf of ISO C and POSIX, with the glibc extensions):
//   %[N$][flags][width][.precision][size]conversion
//   N$         the argument number, 1-based; a string uses numbers for every
//              directive or for none, and may not skip a number
//   flags      '-' '+' ' ' '#' '0' '\'' and 'I' (glibc: locale's digits)
//   width      digits, '*' or '*M$' (an int argument)
//   precision  '.' followed by digits, '*' or '*M$'
//   size       hh h l ll L q j z Z t
//   conversion d i o u x X (integers), e E f F g G a A (floating), c C
//              (characters), s S (strings), p (pointer), n (count pointer),
//              m (the error text, no argument), %% (no argument; nothing may
//              stand between the two percent signs)
//   Instead of size and conversion, the name of an <inttypes.h> macro in
//   angle brackets, as the extractor writes '"%" PRId64': %<PRId64>.
// The <PRI...> pieces and the 'I' flag are system dependent: their meaning
// is only known where the program runs, so the MO file stores them as
// segments (get_sysdep_c_format_directives).
//
// Objective C: the same, plus %@ (an object).
//
// Types compare by class (integer, floating, character, wide character,
// string, wide string, pointer, count pointer, object) and size; the
// signedness of an integer conversion does not matter.
#include <cstring>

#include "lib/c-ctype.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/format-private.h"

// ----------------------------------------------------------------------------
// The engine.

namespace {
struct arg_numbering {
  const printf_dialect &d;
  unsigned int next_unnumbered = 1;
  bool seen_numbered = false;
  bool seen_unnumbered = false;
  std::vector<numbered_arg> *args;

  // number 0: the next unnumbered argument.
  bool add(unsigned int number, unsigned int type, std::string *invalid_reason) {
    if (number == 0) {
      seen_unnumbered = true;
      number = next_unnumbered++;
    } else
      seen_numbered = true;
    if (seen_numbered && seen_unnumbered && !d.mixing_allowed) {
      if (invalid_reason)
        *invalid_reason =
            _("The string refers to arguments both through absolute argument "
              "numbers and through unnumbered argument specifications.");
      return false;
    }
    args->push_back({number, type});
    return true;
  }
};
}  // namespace

// Reads "N$" at p when the dialect has them.  Returns the new position and
// sets *number (0 when absent); null with *invalid_reason on a bad number.
static const char *read_arg_number(const printf_dialect &d, const char *p, unsigned int n,
                                   unsigned int *number, std::string *invalid_reason) {
  *number = 0;
  if (!d.positional || !(*p >= '0' && *p <= '9')) return p;
  unsigned int v;
  const char *q = read_format_number(p, &v);
  if (*q != '$') return p;
  if (v == 0) {
    if (invalid_reason)
      *invalid_reason = format_reason(
          _("In the directive number %u, the argument number 0 is not a positive integer."), n);
    return nullptr;
  }
  if (v > FORMAT_ARG_NUMBER_MAX) {
    if (invalid_reason)
      *invalid_reason =
          format_reason(_("In the directive number %u, the argument number is too large."), n);
    return nullptr;
  }
  *number = v;
  return q + 1;
}

bool parse_printf_like(const printf_dialect &d, const char *string, char *fdi,
                       std::string *invalid_reason, generic_descr *spec,
                       std::vector<sysdep_interval> *sysdep) {
  arg_numbering numbering{d, 1, false, false, &spec->numbered};
  unsigned int n = 0;  // directives so far
  const char *p = string;
  auto fail_at = [&](const char *where, std::string reason) {
    fdi_fail(fdi, string, where, std::move(reason), invalid_reason);
    return false;
  };
  while (*p != '\0') {
    if (*p != '%') {
      p++;
      continue;
    }
    const char *start = p++;
    n++;
    fdi_set(fdi, string, start, FMTDIR_START);
    if (*p == '%') {
      if (d.percent_counts) spec->directives++;
      fdi_set(fdi, string, p, FMTDIR_END);
      p++;
      continue;
    }
    spec->directives++;
    std::string reason;
    unsigned int number;
    // System-dependent pieces of this directive, kept once it is complete.
    std::vector<sysdep_interval> pending;
    auto keep_pending = [&]() {
      if (sysdep != nullptr) sysdep->insert(sysdep->end(), pending.begin(), pending.end());
    };
    p = read_arg_number(d, p, n, &number, &reason);
    if (p == nullptr) return fail_at(start, reason);

    // Flags.
    std::string flags_seen;
    for (;;) {
      if (*p == '\0') break;
      if (d.quote_pad && *p == '\'') {
        if (p[1] == '\0') return fail_at(p, reason_unterminated_directive());
        p += 2;
        continue;
      }
      if (strchr(d.flags, *p) == nullptr) break;
      if (flags_seen.size() < 16) flags_seen += *p;
      if (*p == 'I') pending.push_back({(size_t)(p - string), (size_t)(p - string + 1)});
      p++;
    }
    // Perl's vector flag: "v", "*v" or "*N$v" (the latter two take the
    // joining string as an argument).
    if (d.perl_vector) {
      if (*p == 'v') {
        p++;
      } else if (*p == '*') {
        const char *q = p + 1;
        unsigned int vnum = 0;
        const char *r = read_arg_number(d, q, n, &vnum, &reason);
        if (r != nullptr && *r == 'v') {
          if (!numbering.add(vnum, d.vector_type, &reason)) return fail_at(p, reason);
          p = r + 1;
        }
      }
    }
    // Width.
    if (*p == '*' && d.star) {
      p++;
      unsigned int wnum;
      p = read_arg_number(d, p, n, &wnum, &reason);
      if (p == nullptr) return fail_at(start, reason);
      if (!numbering.add(wnum, d.star_type, &reason)) return fail_at(p - 1, reason);
    } else if (*p >= '0' && *p <= '9') {
      const char *q = p;
      unsigned int w;
      p = read_format_number(p, &w);
      if (d.max_width_digits != 0 && (unsigned)(p - q) > d.max_width_digits)
        return fail_at(q, format_reason(_("In the directive number %u, the width is too "
                                          "large."),
                                        n));
    }
    // Precision.
    if (*p == '.') {
      p++;
      if (*p == '*' && d.star) {
        p++;
        unsigned int pnum;
        p = read_arg_number(d, p, n, &pnum, &reason);
        if (p == nullptr) return fail_at(start, reason);
        if (!numbering.add(pnum, d.star_type, &reason)) return fail_at(p - 1, reason);
      } else {
        const char *q = p;
        unsigned int prec;
        p = read_format_number(p, &prec);
        if (d.max_width_digits != 0 && (unsigned)(p - q) > d.max_width_digits)
          return fail_at(q, format_reason(_("In the directive number %u, the precision is too "
                                            "large."),
                                          n));
      }
    }
    // Size.
    unsigned int size = 0;
    if (d.parse_size != nullptr) p += d.parse_size(p, &size);
    if (*p == '\0') return fail_at(p, reason_unterminated_directive());

    unsigned int type;
    long special = 0;
    if (d.special != nullptr) {
      special = d.special(p, n, size, &type, &reason);
      if (special < 0) return fail_at(p, reason);
    }
    if (special > 0) {
      pending.push_back({(size_t)(p - string), (size_t)(p - string + special)});
      p += special;
      if (!numbering.add(number, type, &reason)) return fail_at(p - 1, reason);
      fdi_set(fdi, string, p - 1, FMTDIR_END);
      keep_pending();
      continue;
    }
    if (*p == '%' && !d.percent_bare_only) {
      fdi_set(fdi, string, p, FMTDIR_END);
      p++;
      keep_pending();
      continue;
    }
    int t = d.conversion(*p, size);
    if (t == -1) return fail_at(p, reason_invalid_specifier(n, *p));
    char bad_flag;
    if (t != -3 && d.flags_fit != nullptr && !d.flags_fit(flags_seen.c_str(), *p, &bad_flag))
      return fail_at(p, format_reason(_("In the directive number %u, the flag '%c' does not "
                                        "apply to the conversion '%c'."),
                                      n, bad_flag, *p));
    if (t == -3)
      return fail_at(p, format_reason(_("In the directive number %u, the size specifier is "
                                        "incompatible with the conversion specifier '%c'."),
                                      n, *p));
    if (t >= 0) {
      if (!numbering.add(number, (unsigned int)t, &reason)) return fail_at(p, reason);
    } else if (number != 0 && !d.numbered_no_argument) {
      return fail_at(p, format_reason(_("In the directive number %u, the conversion '%c' "
                                        "takes no argument, but an argument number is given."),
                                      n, *p));
    }
    fdi_set(fdi, string, p, FMTDIR_END);
    p++;
    keep_pending();
  }
  if (!normalize_numbered_args(spec->numbered, d.check_gaps, invalid_reason)) return false;
  return true;
}

void *printf_like_parse(const printf_dialect &d, const char *string, char *fdi,
                        std::string *invalid_reason) {
  generic_descr *spec = new generic_descr;
  if (!parse_printf_like(d, string, fdi, invalid_reason, spec, nullptr)) {
    delete spec;
    return nullptr;
  }
  return spec;
}

bool printf_like_check(void *msgid_descr, void *msgstr_descr, bool equality,
                       formatstring_error_logger_t error_logger, void *error_logger_data,
                       const char *pretty_msgid, const char *pretty_msgstr) {
  const generic_descr *a = static_cast<generic_descr *>(msgid_descr);
  const generic_descr *b = static_cast<generic_descr *>(msgstr_descr);
  return check_numbered_args(a->numbered, b->numbered, equality, error_logger, error_logger_data,
                             pretty_msgid, pretty_msgstr);
}

// ----------------------------------------------------------------------------
// C and Objective C.

// Type classes; a type is class * 64 + size.
enum { C_INT = 1, C_DOUBLE, C_CHAR, C_WCHAR, C_STRING, C_WSTRING, C_POINTER, C_COUNT, C_OBJECT };
// Sizes.
enum {
  SZ_NONE = 0,
  SZ_CHAR,
  SZ_SHORT,
  SZ_LONG,
  SZ_LONGLONG,
  SZ_INTMAX,
  SZ_SIZE,
  SZ_PTRDIFF,
  SZ_LONGDOUBLE,
  // The <inttypes.h> macros: their sizes are only known on the target.
  SZ_MACRO_BASE = 16
};
static unsigned int c_type(unsigned int cls, unsigned int size) { return cls * 64 + size; }

static size_t c_parse_size(const char *p, unsigned int *size) {
  switch (p[0]) {
    case 'h':
      if (p[1] == 'h') {
        *size = SZ_CHAR;
        return 2;
      }
      *size = SZ_SHORT;
      return 1;
    case 'l':
      if (p[1] == 'l') {
        *size = SZ_LONGLONG;
        return 2;
      }
      *size = SZ_LONG;
      return 1;
    case 'q':
      *size = SZ_LONGLONG;
      return 1;
    case 'L':
      *size = SZ_LONGDOUBLE;
      return 1;
    case 'j':
      *size = SZ_INTMAX;
      return 1;
    case 'z':
    case 'Z':
      *size = SZ_SIZE;
      return 1;
    case 't':
      *size = SZ_PTRDIFF;
      return 1;
    default:
      *size = SZ_NONE;
      return 0;
  }
}

static int c_conversion_common(char c, unsigned int size) {
  switch (c) {
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      if (size == SZ_LONGDOUBLE) {
        // "L" on an integer conversion is glibc's spelling of "ll".
        size = SZ_LONGLONG;
      }
      return (int)c_type(C_INT, size);
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      if (size == SZ_LONGDOUBLE) return (int)c_type(C_DOUBLE, SZ_LONGDOUBLE);
      if (size == SZ_NONE || size == SZ_LONG) return (int)c_type(C_DOUBLE, SZ_NONE);
      return -3;
    case 'c':
      if (size == SZ_NONE) return (int)c_type(C_CHAR, 0);
      if (size == SZ_LONG) return (int)c_type(C_WCHAR, 0);
      return -3;
    case 'C':
      if (size == SZ_NONE) return (int)c_type(C_WCHAR, 0);
      return -3;
    case 's':
      if (size == SZ_NONE) return (int)c_type(C_STRING, 0);
      if (size == SZ_LONG) return (int)c_type(C_WSTRING, 0);
      return -3;
    case 'S':
      if (size == SZ_NONE) return (int)c_type(C_WSTRING, 0);
      return -3;
    case 'p':
      if (size == SZ_NONE) return (int)c_type(C_POINTER, 0);
      return -3;
    case 'n':
      if (size == SZ_LONGDOUBLE) return -3;
      return (int)c_type(C_COUNT, size);
    case 'm':
      if (size == SZ_NONE) return -2;
      return -3;
    default:
      return -1;
  }
}

static int c_conversion(char c, unsigned int size) { return c_conversion_common(c, size); }

// ISO C and POSIX give each flag a meaning for some conversions only; a
// flag elsewhere is undefined.  Checking this also keeps prose such as
// "100% sure" or "50% off" from passing for a directive.
static bool c_flags_fit(const char *flags, char c, char *bad) {
  bool integer_signed = c == 'd' || c == 'i';
  bool integer_unsigned = c == 'o' || c == 'u' || c == 'x' || c == 'X';
  bool floating = strchr("aAeEfFgG", c) != nullptr;
  for (const char *f = flags; *f != '\0'; f++) {
    bool ok;
    switch (*f) {
      case '-':
        ok = true;
        break;
      case '+':
      case ' ':
        ok = integer_signed || floating;
        break;
      case '#':
        ok = c == 'o' || c == 'x' || c == 'X' || floating;
        break;
      case '0':
        ok = integer_signed || integer_unsigned || floating;
        break;
      case '\'':
      case 'I':
        ok = integer_signed || c == 'u' || strchr("fFgG", c) != nullptr;
        break;
      default:
        ok = true;
        break;
    }
    if (!ok) {
      *bad = *f;
      return false;
    }
  }
  return true;
}

static int objc_conversion(char c, unsigned int size) {
  if (c == '@') return size == SZ_NONE ? (int)c_type(C_OBJECT, 0) : -3;
  return c_conversion_common(c, size);
}

// "<PRIxNN>" after the flags, width and precision: the macro stands for the
// size and the conversion.
static long c_special(const char *p, unsigned int n, unsigned int size, unsigned int *type,
                      std::string *invalid_reason) {
  if (*p != '<') return 0;
  const char *name = p + 1;
  const char *close = name;
  while (*close != '\0' && *close != '>') close++;
  auto bad = [&]() {
    *invalid_reason = format_reason(
        _("In the directive number %u, the token after '<' is not the name of a format "
          "specifier macro. The valid macro names are listed in ISO C 99 section 7.8.1."),
        n);
    return -1L;
  };
  if (*close != '>') {
    if (*close == '\0') {
      *invalid_reason = reason_unterminated_directive();
      return -1;
    }
    return bad();
  }
  if (size != SZ_NONE) return bad();
  std::string macro(name, close);
  if (macro.size() < 4 || macro.compare(0, 3, "PRI") != 0 || strchr("diouxX", macro[3]) == nullptr)
    return bad();
  static const char *const sizes[] = {"8",       "16",      "32",      "64",    "LEAST8",
                                      "LEAST16", "LEAST32", "LEAST64", "FAST8", "FAST16",
                                      "FAST32",  "FAST64",  "MAX",     "PTR"};
  std::string rest = macro.substr(4);
  for (unsigned int k = 0; k < sizeof sizes / sizeof sizes[0]; k++)
    if (rest == sizes[k]) {
      *type = c_type(C_INT, SZ_MACRO_BASE + k);
      return (long)(close + 1 - p);
    }
  return bad();
}

static const printf_dialect c_dialect = {"-+ #0'I",
                                         true,
                                         true,
                                         false,
                                         true,
                                         true,
                                         true,
                                         0,
                                         false,
                                         false,
                                         c_parse_size,
                                         c_conversion,
                                         c_special,
                                         c_flags_fit,
                                         c_type(C_INT, SZ_NONE),
                                         0,
                                         true};
static const printf_dialect objc_dialect = {"-+ #0'I",
                                            true,
                                            true,
                                            false,
                                            true,
                                            true,
                                            true,
                                            0,
                                            false,
                                            false,
                                            c_parse_size,
                                            objc_conversion,
                                            c_special,
                                            c_flags_fit,
                                            c_type(C_INT, SZ_NONE),
                                            0,
                                            true};

static void *c_parse(const char *string, bool, char *fdi, std::string *invalid_reason) {
  return printf_like_parse(c_dialect, string, fdi, invalid_reason);
}
static void *objc_parse(const char *string, bool, char *fdi, std::string *invalid_reason) {
  return printf_like_parse(objc_dialect, string, fdi, invalid_reason);
}

formatstring_parser formatstring_c = {c_parse, generic_free, generic_get_number_of_directives,
                                      nullptr, printf_like_check};
formatstring_parser formatstring_objc = {objc_parse, generic_free, generic_get_number_of_directives,
                                         nullptr, printf_like_check};

void get_sysdep_c_format_directives(const char *string, bool translated,
                                    std::vector<sysdep_interval> *intervals) {
  (void)translated;
  intervals->clear();
  generic_descr spec;
  std::string reason;
  // %@ is no system-dependent piece; the Objective C dialect reads strings
  // of both kinds.
  // A string that turns out invalid further on keeps the pieces of the
  // directives complete before: they are still what printf will see.
  parse_printf_like(objc_dialect, string, nullptr, &reason, &spec, intervals);
}
