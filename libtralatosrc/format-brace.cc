// Format strings with directives in braces: C# and Perl's brace form.
//
// csharp (String.Format): "{N}", "{N,ALIGN}", "{N:FORMAT}" and
// "{N,ALIGN:FORMAT}", N a decimal index from 0, ALIGN an optionally negative
// decimal number, white space allowed around N and ALIGN; FORMAT runs to the
// closing brace and may hold doubled braces.  "{{" and "}}" stand for the
// braces themselves; any other brace is an error.  A translation may use the
// indices in any order and leave one out only in a plural form chosen for a
// single count; one that the original lacks would be out of range.
//
// perl-brace (Locale::TextDomain's __x and friends): "{NAME}", NAME being a
// letter or '_' followed by letters, digits and '_'.  Every other brace is
// plain text.  Such a string is unlikely to be meant as a format string when
// it also holds braces that are not directives: then it is code, a hash or a
// template of another kind.
#include "lib/c-ctype.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/format-private.h"

static void *csharp_parse(const char *string, bool, char *fdi, std::string *invalid_reason) {
  generic_descr *spec = new generic_descr;
  unsigned int n = 0;
  auto fail = [&](const char *where, std::string reason) -> void * {
    fdi_fail(fdi, string, where, std::move(reason), invalid_reason);
    delete spec;
    return nullptr;
  };
  for (const char *p = string; *p != '\0';) {
    if (*p == '}') {
      if (p[1] == '}') {
        p += 2;
        continue;
      }
      return fail(p, format_reason(_("The string contains a lone '}' after directive number "
                                     "%u."),
                                   n));
    }
    if (*p != '{') {
      p++;
      continue;
    }
    if (p[1] == '{') {
      p += 2;
      continue;
    }
    const char *start = p++;
    n++;
    while (*p == ' ') p++;
    if (!c_isdigit(*p)) {
      if (*p == '\0') return fail(p, reason_unterminated_directive());
      return fail(p, format_reason(_("In the directive number %u, '{' is not followed by an "
                                     "argument number."),
                                   n));
    }
    unsigned int number;
    p = read_format_number(p, &number);
    if (number > FORMAT_ARG_NUMBER_MAX)
      return fail(p - 1, format_reason(_("In the directive number %u, the argument number is "
                                         "too large."),
                                       n));
    while (*p == ' ') p++;
    if (*p == ',') {
      p++;
      while (*p == ' ') p++;
      if (*p == '-') p++;
      if (!c_isdigit(*p)) {
        if (*p == '\0') return fail(p, reason_unterminated_directive());
        return fail(p, format_reason(_("In the directive number %u, ',' is not followed by a "
                                       "number."),
                                     n));
      }
      while (c_isdigit(*p)) p++;
      while (*p == ' ') p++;
    }
    if (*p == ':') {
      p++;
      for (;;) {
        if (*p == '\0') return fail(p, reason_unterminated_directive());
        if (*p == '{') {
          if (p[1] != '{')
            return fail(p, format_reason(_("In the directive number %u, a format "
                                           "specification contains a lone '{'."),
                                         n));
          p += 2;
        } else if (*p == '}') {
          if (p[1] != '}') break;
          p += 2;
        } else
          p++;
      }
    }
    if (*p != '}') {
      if (*p == '\0') return fail(p, reason_unterminated_directive());
      return fail(p, format_reason(_("In the directive number %u, the argument number is not "
                                     "followed by a comma and one or more digits, or by a "
                                     "colon and a format specification, or by '}'."),
                                   n));
    }
    // Indices are 0-based; the comparison works on numbers from 1.
    spec->numbered.push_back({number + 1, 0});
    spec->directives++;
    fdi_set(fdi, string, start, FMTDIR_START);
    fdi_set(fdi, string, p, FMTDIR_END);
    p++;
  }
  normalize_numbered_args(spec->numbered, false, nullptr);
  return spec;
}

static bool csharp_check(void *msgid_descr, void *msgstr_descr, bool equality,
                         formatstring_error_logger_t logger, void *data, const char *pretty_msgid,
                         const char *pretty_msgstr) {
  const generic_descr *a = static_cast<generic_descr *>(msgid_descr);
  const generic_descr *b = static_cast<generic_descr *>(msgstr_descr);
  // Reported with the 0-based index the language uses.
  std::vector<numbered_arg> a0 = a->numbered, b0 = b->numbered;
  for (numbered_arg &x : a0) x.number--;
  for (numbered_arg &x : b0) x.number--;
  return check_numbered_args(a0, b0, equality, logger, data, pretty_msgid, pretty_msgstr);
}

formatstring_parser formatstring_csharp = {csharp_parse, generic_free,
                                           generic_get_number_of_directives, nullptr, csharp_check};

static void *perl_brace_parse(const char *string, bool, char *fdi, std::string *) {
  generic_descr *spec = new generic_descr;
  bool other_braces = false;
  for (const char *p = string; *p != '\0';) {
    if (*p == '}') other_braces = true;
    if (*p != '{') {
      p++;
      continue;
    }
    const char *start = p++;
    const char *name = p;
    if (c_isalpha(*p) || *p == '_')
      while (c_isalnum(*p) || *p == '_') p++;
    if (p > name && *p == '}') {
      spec->named.push_back({std::string(name, p), 0});
      spec->directives++;
      fdi_set(fdi, string, start, FMTDIR_START);
      fdi_set(fdi, string, p, FMTDIR_END);
      p++;
    } else
      other_braces = true;
  }
  normalize_named_args(spec->named, nullptr);
  spec->unlikely_intentional = other_braces;
  return spec;
}

formatstring_parser formatstring_perl_brace = {
    perl_brace_parse, generic_free, generic_get_number_of_directives,
    generic_is_unlikely_intentional, generic_named_check};
