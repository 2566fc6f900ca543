// Shell format strings, as varexpand and the shell's own expansion read
// them: "$NAME" and "${NAME}", NAME being a letter or '_' followed by
// letters, digits and '_'.  A '$' followed by anything else is plain text
// (the expansion leaves it alone); "${" must be followed by a name and '}'.
// Variables are replaced by name: a translation may use them in any order,
// may leave one out only in a plural form chosen for a single count, and
// may not use one that the original lacks.
#include "lib/c-ctype.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/format-private.h"

static bool name_start(char c) { return c_isalpha(c) || c == '_'; }
static bool name_char(char c) { return c_isalnum(c) || c == '_'; }

static void *sh_parse(const char *string, bool, char *fdi, std::string *invalid_reason) {
  generic_descr *spec = new generic_descr;
  unsigned int n = 0;
  for (const char *p = string; *p != '\0';) {
    if (*p != '$') {
      p++;
      continue;
    }
    const char *start = p++;
    if (*p == '{') {
      n++;
      const char *name = p + 1;
      const char *q = name;
      if (name_start(*q))
        while (name_char(*q)) q++;
      if (q == name || *q != '}') {
        if (invalid_reason) {
          if (*q == '\0')
            *invalid_reason = reason_unterminated_directive();
          else
            *invalid_reason = format_reason(
                _("In the directive number %u, '${' is not followed by a variable name and "
                  "'}'."),
                n);
        }
        const char *err = *q != '\0' ? q : (q > string ? q - 1 : q);
        if (*err != '\0') fdi_set(fdi, string, err, FMTDIR_ERROR);
        delete spec;
        return nullptr;
      }
      spec->named.push_back({std::string(name, q), 0});
      spec->directives++;
      fdi_set(fdi, string, start, FMTDIR_START);
      fdi_set(fdi, string, q, FMTDIR_END);
      p = q + 1;
    } else if (name_start(*p)) {
      n++;
      const char *name = p;
      while (name_char(*p)) p++;
      spec->named.push_back({std::string(name, p), 0});
      spec->directives++;
      fdi_set(fdi, string, start, FMTDIR_START);
      fdi_set(fdi, string, p - 1, FMTDIR_END);
    }
  }
  normalize_named_args(spec->named, nullptr);
  return spec;
}

formatstring_parser formatstring_sh = {sh_parse, generic_free, generic_get_number_of_directives,
                                       nullptr, generic_named_check};
