// The format strings of YCP and Smalltalk: numbered place holders.
//
// ycp (sformat): "%1" to "%9" stand for the arguments, "%%" for a percent
// sign; any other character after '%' is an error.
//
// smalltalk (Smalltalk's bindWith:): "%1" to "%9" stand for the
// arguments, "%<yes|no>N" for argument N used as a boolean (the text before
// or after the bar is printed), "%%" for a percent sign; any other character
// after '%' is an error.
//
// Both replace by number, so a translation may use the arguments in any
// order; it may leave one out only in a plural form chosen for a single
// count, and may not use one the original lacks.
#include "libmoro/libmoro.h"
#include "libtralatosrc/format-private.h"

namespace {
enum { T_ANY = 1, T_BOOLEAN };
}

static void *numbered_parse(const char *string, char *fdi, std::string *invalid_reason,
                            bool smalltalk) {
  generic_descr *spec = new generic_descr;
  unsigned int n = 0;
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
    fdi_set(fdi, string, start, FMTDIR_START);
    unsigned int type = T_ANY;
    if (*p == '%') {
      spec->directives++;
      fdi_set(fdi, string, p, FMTDIR_END);
      p++;
      continue;
    }
    if (smalltalk && *p == '<') {
      const char *q = p + 1;
      bool bar = false;
      while (*q != '\0' && *q != '>') {
        if (*q == '|') bar = true;
        q++;
      }
      if (*q == '\0') return fail(q, reason_unterminated_directive());
      if (!bar)
        return fail(q, format_reason(_("In the directive number %u, the choice between two "
                                       "texts lacks the '|' that separates them."),
                                     n));
      p = q + 1;
      type = T_BOOLEAN;
    }
    if (*p >= '1' && *p <= '9') {
      spec->numbered.push_back({(unsigned int)(*p - '0'), type});
      spec->directives++;
      fdi_set(fdi, string, p, FMTDIR_END);
      p++;
      continue;
    }
    if (*p == '\0') return fail(p, reason_unterminated_directive());
    if ((unsigned char)*p < 0x20 || (unsigned char)*p >= 0x7f)
      return fail(p, reason_invalid_specifier(n, *p));
    return fail(p, format_reason(_("In the directive number %u, the character '%c' is not a "
                                   "digit between 1 and 9."),
                                 n, *p));
  }
  if (!normalize_numbered_args(spec->numbered, false, invalid_reason)) {
    delete spec;
    return nullptr;
  }
  return spec;
}

static void *ycp_parse(const char *string, bool, char *fdi, std::string *invalid_reason) {
  return numbered_parse(string, fdi, invalid_reason, false);
}
static void *smalltalk_parse(const char *string, bool, char *fdi, std::string *invalid_reason) {
  return numbered_parse(string, fdi, invalid_reason, true);
}

formatstring_parser formatstring_ycp = {ycp_parse, generic_free, generic_get_number_of_directives,
                                        nullptr, printf_like_check};
formatstring_parser formatstring_smalltalk = {
    smalltalk_parse, generic_free, generic_get_number_of_directives, nullptr, printf_like_check};
