// Boost format strings (boost::format):
//   %N%            argument N (from 1)
//   %|SPEC|        a printf specification in bars; its conversion may be left
//                  out: %|1$-8|
//   %SPEC          a printf specification: [N$][flags][width][.precision]
//                  [size]conversion, flags '-' '+' ' ' '#' '0' '\'' '_' '=',
//                  conversions d i o u x X e E f F g G a A c C s S p n
//   %%             a percent sign
// Numbered and unnumbered directives do not mix.  boost::format prints any
// type with any conversion, so only the argument numbers are compared; and
// feeding more arguments than the string uses throws, so a translation must
// use the same highest argument as the original.
#include <cstring>

#include "lib/c-ctype.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/format-private.h"

// Reduces a format string to the argument numbers it uses and compares two such results.
// boost_parse scans once from left to right, marks the start and end of directives through
// fdi_set, and gives each unnumbered directive the next free number. It returns a descriptor, or
// null after recording the reason. boost_check takes two descriptors from successful parses and
// relies on the normalization at the end of parsing, since it reads the highest number from the
// back of the list.
static void *boost_parse(const char *string, bool, char *fdi, std::string *invalid_reason) {
  generic_descr *spec = new generic_descr;
  unsigned int n = 0;
  unsigned int next = 1;
  bool numbered = false, unnumbered = false;
  // Deletes the descriptor, so every failing path must return at once and not touch it again.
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
    // "%%" is counted here and in N, though it adds no argument; the directive numbers in messages
    // therefore include it.
    spec->directives++;
    fdi_set(fdi, string, start, FMTDIR_START);
    if (*p == '%') {
      fdi_set(fdi, string, p, FMTDIR_END);
      p++;
      continue;
    }
    unsigned int number = 0;
    bool in_bars = false;
    if (c_isdigit(*p)) {
      unsigned int v;
      const char *q = read_format_number(p, &v);
      // Digits are an argument number only before '%' or '$'. In "%5d" they are a width: P stays
      // on the 5 and the width loop below reads it again.
      if (*q == '%' || *q == '$') {
        if (v == 0 || v > FORMAT_ARG_NUMBER_MAX)
          return fail(p, format_reason(_("In the directive number %u, the argument number is "
                                         "not a positive integer of reasonable size."),
                                       n));
        number = v;
        p = q + 1;
        if (*q == '%') {
          numbered = true;
          if (unnumbered) goto mixing;
          spec->numbered.push_back({number, 0});
          fdi_set(fdi, string, q, FMTDIR_END);
          continue;
        }
      }
    } else if (*p == '|') {
      in_bars = true;
      p++;
      if (c_isdigit(*p)) {
        unsigned int v;
        const char *q = read_format_number(p, &v);
        // Inside bars only '$' makes the digits an argument number: "%|1$-8|" is argument 1 with
        // flag '-' and width 8, whereas "%|8|" is a width alone.
        if (*q == '$') {
          if (v == 0 || v > FORMAT_ARG_NUMBER_MAX)
            return fail(p, format_reason(_("In the directive number %u, the argument number "
                                           "is not a positive integer of reasonable size."),
                                         n));
          number = v;
          p = q + 1;
        }
      }
    }
    while (*p != '\0' && strchr("-+ #0'_=", *p) != nullptr) p++;
    // Tested here to give a precise reason; further down the '*' would be reported as an invalid
    // conversion.
    if (*p == '*') {
      return fail(p, format_reason(_("In the directive number %u, a width given by '*' is "
                                     "not supported."),
                                   n));
    }
    while (c_isdigit(*p)) p++;
    if (*p == '.') {
      p++;
      while (c_isdigit(*p)) p++;
    }
    while (*p == 'h' || *p == 'l' || *p == 'L' || *p == 'q' || *p == 'j' || *p == 'z' || *p == 't')
      p++;
    // Must come before the strchr test, because strchr also finds the terminating NUL and P would
    // then step past the end of the string.
    if (*p == '\0') return fail(p, reason_unterminated_directive());
    if (strchr("diouxXeEfFgGaAcCsSpn", *p) != nullptr)
      p++;
    else if (!(in_bars && *p == '|'))
      return fail(p, reason_invalid_specifier(n, *p));
    if (in_bars) {
      if (*p != '|') {
        if (*p == '\0') return fail(p, reason_unterminated_directive());
        return fail(p, format_reason(_("In the directive number %u, the part between bars is "
                                       "not closed by '|'."),
                                     n));
      }
      p++;
    }
    // Zero can stand for "no number given" because an explicit 0 was refused above. "%s %d" thus
    // gets 1 and 2, while "%1% %s" fails at its second directive.
    if (number != 0) {
      numbered = true;
      if (unnumbered) goto mixing;
    } else {
      unnumbered = true;
      if (numbered) goto mixing;
      number = next++;
    }
    spec->numbered.push_back({number, 0});
    // P is already past the directive, so P - 1 is its last character: the conversion, or the
    // closing bar.
    fdi_set(fdi, string, p - 1, FMTDIR_END);
    continue;
  mixing:
    return fail(start, _("The string refers to arguments both through absolute argument "
                         "numbers and through unnumbered argument specifications."));
  }
  normalize_numbered_args(spec->numbered, false, nullptr);
  return spec;
}

static bool boost_check(void *msgid_descr, void *msgstr_descr, bool equality,
                        formatstring_error_logger_t logger, void *data, const char *pretty_msgid,
                        const char *pretty_msgstr) {
  const generic_descr *a = static_cast<generic_descr *>(msgid_descr);
  const generic_descr *b = static_cast<generic_descr *>(msgstr_descr);
  bool err = check_numbered_args(a->numbered, b->numbered, equality, logger, data, pretty_msgid,
                                 pretty_msgstr);
  // For a msgid "%1% %2%", the msgstr "%1%" fails here with argument 2 reported, while "%2%" alone
  // passes this test. It is skipped when an error was already found, and when the msgid uses no
  // arguments.
  if (!equality && !err && !a->numbered.empty()) {
    unsigned int highest = a->numbered.back().number;
    if (b->numbered.empty() || b->numbered.back().number != highest) {
      report_mismatch(logger, data,
                      _("a format specification for argument %u, as in '%s', doesn't exist "
                        "in '%s'"),
                      highest, pretty_msgid, pretty_msgstr);
      err = true;
    }
  }
  return err;
}

formatstring_parser formatstring_boost = {boost_parse, generic_free,
                                          generic_get_number_of_directives, nullptr, boost_check};
