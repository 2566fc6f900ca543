// Python format strings: the '%' operator and str.format.
//
// python ('%' operator):
//   %[(NAME)][flags][width][.precision][size]conversion
//   NAME any text with balanced parentheses (a key of the mapping); flags
//   '-' '+' ' ' '#' '0'; width and precision digits or '*' (an int
//   argument, not with names); size h l L (ignored by Python); conversions
//   d i o u x X (integers), e E f F g G (floating), c (character), r s a
//   (any object), %% (no argument).  A string uses names for every directive
//   or for none.  Unnamed arguments are taken from a tuple in order; named
//   ones from a mapping, in which extra keys do no harm.
//   A translation may give "%s" where the original has a narrower
//   conversion: every object converts with str().
//
// python-brace (str.format):
//   {[FIELD][!CONVERSION][:SPEC]}
//   FIELD an argument name (identifier) or index (digits), or nothing for
//   the next automatic index, followed by ".attribute" or "[index]" parts;
//   CONVERSION r, s or a; SPEC plain text in which further fields may stand
//   (one level deep, as Python allows).  "{{" and "}}" are the braces
//   themselves; any other brace is an error, and a string may not mix
//   automatic and explicit indices.  A string whose fields are all bare
//   "{}" is unlikely to be meant as a format string: in prose, empty braces
//   are nearly always literal (an empty set or mapping, a placeholder in a
//   usage text), and a translator could not reorder them anyway.
#include "lib/c-ctype.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/format-private.h"

namespace {
enum { T_INT = 1, T_FLOAT, T_CHAR, T_ANY };
}

static bool python_compatible(unsigned int msgid_type, unsigned int msgstr_type) {
  return msgid_type == msgstr_type || msgstr_type == T_ANY;
}

static bool python_parse_into(const char *string, char *fdi, std::string *invalid_reason,
                              generic_descr *spec) {
  unsigned int n = 0;
  unsigned int unnamed = 0;
  auto fail = [&](const char *where, std::string reason) {
    fdi_fail(fdi, string, where, std::move(reason), invalid_reason);
    return false;
  };
  auto mixing = [&](const char *where) {
    return fail(where, _("The string refers to arguments both through argument names and "
                         "through unnamed argument specifications."));
  };
  for (const char *p = string; *p != '\0';) {
    if (*p != '%') {
      p++;
      continue;
    }
    const char *start = p++;
    n++;
    fdi_set(fdi, string, start, FMTDIR_START);
    spec->directives++;
    if (*p == '%') {
      fdi_set(fdi, string, p, FMTDIR_END);
      p++;
      continue;
    }
    std::string name;
    bool named = false;
    if (*p == '(') {
      int depth = 1;
      const char *name_start = ++p;
      while (*p != '\0') {
        if (*p == '(')
          depth++;
        else if (*p == ')' && --depth == 0)
          break;
        p++;
      }
      if (*p == '\0') return fail(p, reason_unterminated_directive());
      name.assign(name_start, p);
      named = true;
      p++;
    }
    while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') p++;
    std::vector<unsigned int> star_args;
    if (*p == '*') {
      star_args.push_back(T_INT);
      p++;
    } else
      while (c_isdigit(*p)) p++;
    if (*p == '.') {
      p++;
      if (*p == '*') {
        star_args.push_back(T_INT);
        p++;
      } else
        while (c_isdigit(*p)) p++;
    }
    if (*p == 'h' || *p == 'l' || *p == 'L') p++;
    unsigned int type;
    switch (*p) {
      case '\0':
        return fail(p, reason_unterminated_directive());
      case 'd':
      case 'i':
      case 'o':
      case 'u':
      case 'x':
      case 'X':
        type = T_INT;
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
        type = T_FLOAT;
        break;
      case 'c':
        type = T_CHAR;
        break;
      case 'r':
      case 's':
      case 'a':
        type = T_ANY;
        break;
      case '%':
        type = 0;
        break;
      default:
        return fail(p, reason_invalid_specifier(n, *p));
    }
    if (named) {
      if (!star_args.empty())
        return fail(p, format_reason(_("In the directive number %u, a width or precision "
                                       "given by '*' needs unnamed arguments, but the "
                                       "directive has a name."),
                                     n));
      if (unnamed > 0) return mixing(start);
      if (type != 0) spec->named.push_back({name, type});
    } else {
      if (!spec->named.empty()) return mixing(start);
      for (unsigned int t : star_args) spec->numbered.push_back({++unnamed, t});
      if (type != 0) spec->numbered.push_back({++unnamed, type});
    }
    fdi_set(fdi, string, p, FMTDIR_END);
    p++;
  }
  // The same key used with two conversions is fine when one is any object.
  if (!normalize_named_args(spec->named, invalid_reason,
                            [](unsigned int a, unsigned int b) { return a == b; }))
    return false;
  return true;
}

static void *python_parse(const char *string, bool, char *fdi, std::string *invalid_reason) {
  generic_descr *spec = new generic_descr;
  if (!python_parse_into(string, fdi, invalid_reason, spec)) {
    delete spec;
    return nullptr;
  }
  return spec;
}

static bool python_check(void *msgid_descr, void *msgstr_descr, bool equality,
                         formatstring_error_logger_t logger, void *data, const char *pretty_msgid,
                         const char *pretty_msgstr) {
  const generic_descr *a = static_cast<generic_descr *>(msgid_descr);
  const generic_descr *b = static_cast<generic_descr *>(msgstr_descr);
  if (!a->named.empty() && !b->numbered.empty()) {
    report_mismatch(logger, data,
                    _("format specifications in '%s' expect a mapping, those in '%s' expect a "
                      "tuple"),
                    pretty_msgid, pretty_msgstr);
    return true;
  }
  if (!a->numbered.empty() && !b->named.empty()) {
    report_mismatch(logger, data,
                    _("format specifications in '%s' expect a tuple, those in '%s' expect a "
                      "mapping"),
                    pretty_msgid, pretty_msgstr);
    return true;
  }
  if (!a->named.empty() || !b->named.empty())
    return check_named_args(a->named, b->named, equality, logger, data, pretty_msgid, pretty_msgstr,
                            python_compatible);
  // Unnamed arguments come from a tuple: a translation that uses fewer than
  // the original raises "not all arguments converted", so all must be used.
  return check_numbered_args(a->numbered, b->numbered, true, logger, data, pretty_msgid,
                             pretty_msgstr, python_compatible);
}

formatstring_parser formatstring_python = {python_parse, generic_free,
                                           generic_get_number_of_directives, nullptr, python_check};

unsigned int get_python_format_unnamed_arg_count(const char *string) {
  generic_descr spec;
  std::string reason;
  if (!python_parse_into(string, nullptr, &reason, &spec)) return 0;
  return (unsigned int)spec.numbered.size();
}

// ----------------------------------------------------------------------------
// python-brace.

namespace {
struct brace_state {
  const char *string;
  char *fdi;
  std::string *invalid_reason;
  generic_descr *spec;
  unsigned int n = 0;
  unsigned int auto_index = 0;
  bool seen_auto = false;
  bool seen_manual = false;
  bool all_bare = true;
};
}  // namespace

static bool brace_fail(brace_state &st, const char *where, std::string reason) {
  fdi_fail(st.fdi, st.string, where, std::move(reason), st.invalid_reason);
  return false;
}

// Reads a replacement field whose '{' is at *pp; depth 1 for a field of the
// string, 2 for one inside a format specification.  Advances past the '}'.
static bool brace_field(brace_state &st, const char **pp, int depth) {
  const char *start = *pp;
  const char *p = start + 1;
  st.n++;
  unsigned int n = st.n;
  const char *name_start = p;
  if (c_isdigit(*p)) {
    while (c_isdigit(*p)) p++;
  } else if (c_isalpha(*p) || *p == '_' || (unsigned char)*p >= 0x80) {
    while (c_isalnum(*p) || *p == '_' || (unsigned char)*p >= 0x80) p++;
  }
  std::string name(name_start, p);
  if (name.empty()) {
    if (st.seen_manual)
      return brace_fail(st, p,
                        _("The string mixes automatic field numbering and manual "
                          "field specification."));
    st.seen_auto = true;
    name = std::to_string(st.auto_index++);
  } else {
    st.all_bare = false;
    if (c_isdigit(name[0])) {
      if (st.seen_auto)
        return brace_fail(st, p,
                          _("The string mixes automatic field numbering and manual "
                            "field specification."));
      st.seen_manual = true;
      // "{01}" is the same argument as "{1}".
      size_t k = 0;
      while (k + 1 < name.size() && name[k] == '0') k++;
      name.erase(0, k);
    }
  }
  // Attribute and index parts.
  for (;;) {
    if (*p == '.') {
      const char *q = ++p;
      while (c_isalnum(*p) || *p == '_' || (unsigned char)*p >= 0x80) p++;
      if (p == q) {
        if (*p == '\0') return brace_fail(st, p, reason_unterminated_directive());
        return brace_fail(st, p,
                          format_reason(_("In the directive number %u, '.' is not "
                                          "followed by an attribute name."),
                                        n));
      }
      st.all_bare = false;
    } else if (*p == '[') {
      const char *q = ++p;
      while (*p != '\0' && *p != ']' && *p != '{' && *p != '}') p++;
      if (*p != ']' || p == q) {
        if (*p == '\0') return brace_fail(st, p, reason_unterminated_directive());
        return brace_fail(st, p,
                          format_reason(_("In the directive number %u, '[' is not "
                                          "followed by an index and ']'."),
                                        n));
      }
      p++;
      st.all_bare = false;
    } else
      break;
  }
  if (*p == '!') {
    p++;
    if (*p != 'r' && *p != 's' && *p != 'a') {
      if (*p == '\0') return brace_fail(st, p, reason_unterminated_directive());
      return brace_fail(st, p,
                        format_reason(_("In the directive number %u, '!' is not "
                                        "followed by 'r', 's' or 'a'."),
                                      n));
    }
    p++;
    st.all_bare = false;
  }
  if (*p == ':') {
    p++;
    st.all_bare = false;
    for (;;) {
      if (*p == '\0') return brace_fail(st, p, reason_unterminated_directive());
      if (*p == '}') break;
      if (*p == '{') {
        if (depth >= 2)
          return brace_fail(st, p,
                            format_reason(_("In the directive number %u, the format "
                                            "specification nests fields too deeply."),
                                          n));
        if (!brace_field(st, &p, depth + 1)) return false;
        continue;
      }
      p++;
    }
  }
  if (*p != '}') {
    if (*p == '\0') return brace_fail(st, p, reason_unterminated_directive());
    return brace_fail(st, p,
                      format_reason(_("In the directive number %u, the field name is "
                                      "not followed by '!', ':' or '}'."),
                                    n));
  }
  st.spec->named.push_back({name, 0});
  st.spec->directives++;
  fdi_set(st.fdi, st.string, start, FMTDIR_START);
  fdi_set(st.fdi, st.string, p, FMTDIR_END);
  *pp = p + 1;
  return true;
}

static void *python_brace_parse(const char *string, bool, char *fdi, std::string *invalid_reason) {
  generic_descr *spec = new generic_descr;
  brace_state st{string, fdi, invalid_reason, spec};
  const char *p = string;
  bool ok = true;
  while (ok && *p != '\0') {
    if (*p == '{') {
      if (p[1] == '{') {
        p += 2;
        continue;
      }
      ok = brace_field(st, &p, 1);
    } else if (*p == '}') {
      if (p[1] == '}') {
        p += 2;
        continue;
      }
      ok = brace_fail(st, p,
                      format_reason(_("The string contains a lone '}' after directive "
                                      "number %u."),
                                    st.n));
    } else
      p++;
  }
  if (!ok) {
    delete spec;
    return nullptr;
  }
  normalize_named_args(spec->named, nullptr);
  spec->unlikely_intentional = spec->directives > 0 && st.all_bare;
  return spec;
}

formatstring_parser formatstring_python_brace = {
    python_brace_parse, generic_free, generic_get_number_of_directives,
    generic_is_unlikely_intentional, generic_named_check};
