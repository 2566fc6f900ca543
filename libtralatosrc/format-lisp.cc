// FORMAT strings of Common Lisp (lisp) and of Guile Scheme (scheme).
//
// A directive is '~', then parameters separated by ',' (each a signed
// decimal number, a quote followed by a character, 'v' taking the value
// from an argument, '#' the number of arguments left, or nothing), then the
// modifiers ':' and '@', then the directive character (either case).
//
// lisp (CLtL2 / ANSI):
//   A S W      print any object             C   a character
//   D B O X R  an integer (R with a radix; ~R without parameters prints
//              words or roman numerals, still one integer)
//   F E G $    a real number                P   plural: consumes an object;
//                                               ~:P reuses the previous one
//   % & | ~ T _ I and newline: no argument
//   * jump (~n* forward, ~n:* back, ~n@* to argument n)
//   ? indirection (a format string and a list; ~@? takes the rest)
//   /NAME/ call a function with one argument
//   ~( ~) case conversion   ~< ~; ~> justification
//   ~[ ~; ~:; ~] conditional (~[ an integer index or its parameter, ~:[ a
//              boolean, ~@[ tests an argument and uses it when true)
//   ~{ ~} iteration over a list (~:{ a list of lists, ~@{ the rest)
//   ~^ escape upwards
//
// scheme (Guile's format): A S Y (any object, Y pretty-printed), D X O B R
// (integers), C (character), F E G $ (reals), I (a complex number), H (a
// number in the locale's style), P (plural, as in Lisp), K (= ?), * ? [ ; ]
// { } ( ) ^, and without argument ~ % & | T _ ! Q and newline.
//
// FORMAT takes its arguments in order (jumps aside), so the description of a
// string is the sequence in which its directives consume arguments and open
// and close conditionals, iterations and jumps.  A translation must consume
// them in the same way; in a plural form chosen for a single count it may
// stop early, since FORMAT ignores arguments left over.
#include <vector>

#include "lib/c-ctype.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/format-private.h"

namespace {

enum token : int {
  // Arguments consumed.
  A_OBJECT = 1,
  A_CHAR,
  A_INTEGER,
  A_REAL,
  A_LIST,
  A_STRING,
  A_INT_OR_NIL,
  A_BOOLEAN,
  A_NUMBER,
  A_COMPLEX,
  A_LAST = A_COMPLEX,
  // Structure.
  S_COND_OPEN = 100,  // + 0 plain, 1 ':', 2 '@', 3 with a constant index
  S_CLAUSE = 110,
  S_DEFAULT_CLAUSE,
  S_COND_CLOSE,
  S_ITER_OPEN = 120,  // + 0 list, 1 ':', 2 '@', 3 ':@'
  S_ITER_CLOSE = 125,
  S_ITER_CLOSE_COLON,
  S_JUMP = 130,  // + 0 forward, 1 back, 2 absolute; then S_JUMP_ARG + count
  S_ESCAPE = 140,
  S_ESCAPE_COLON,
  S_INDIRECT_REST = 151,
  S_JUMP_ARG = 1000  // + count (a 'v' or '#' count is S_JUMP_ARG - 1)
};

struct lisp_descr {
  unsigned int directives = 0;
  std::vector<int> tokens;
};

enum class dialect { lisp, scheme };

constexpr size_t max_nesting = 100;

}  // namespace

static bool lisp_parse_into(const char *string, char *fdi, std::string *invalid_reason,
                            lisp_descr *spec, dialect dia) {
  std::vector<char> open;  // the closers expected, innermost last
  bool args_seen = false;  // some directive before consumed an argument
  unsigned int n = 0;
  auto fail = [&](const char *where, std::string reason) {
    fdi_fail(fdi, string, where, std::move(reason), invalid_reason);
    return false;
  };
  const char *p = string;
  while (*p != '\0') {
    if (*p != '~') {
      p++;
      continue;
    }
    const char *start = p++;
    n++;
    spec->directives++;
    fdi_set(fdi, string, start, FMTDIR_START);
    // Parameters.
    std::vector<long> params;  // -1: none, -2: from an argument or '#'
    for (;;) {
      long value = -1;
      if (*p == '+' || *p == '-' || c_isdigit(*p)) {
        const char *q = p;
        if (*q == '+' || *q == '-') q++;
        if (!c_isdigit(*q)) {
          if (*q == '\0') return fail(q, reason_unterminated_directive());
          return fail(q, format_reason(_("In the directive number %u, a sign is not followed "
                                         "by digits."),
                                       n));
        }
        long v = 0;
        while (c_isdigit(*q)) {
          if (v < 1000000) v = v * 10 + (*q - '0');
          q++;
        }
        value = *p == '-' ? 0 : v;
        p = q;
      } else if (*p == '\'') {
        if (p[1] == '\0') return fail(p, reason_unterminated_directive());
        p += 2;
        value = 0;
      } else if (*p == 'v' || *p == 'V') {
        spec->tokens.push_back(A_INT_OR_NIL);
        args_seen = true;
        value = -2;
        p++;
      } else if (*p == '#') {
        value = -2;
        p++;
      }
      params.push_back(value);
      if (*p == ',') {
        p++;
        continue;
      }
      break;
    }
    bool colon = false, at = false;
    while (*p == ':' || *p == '@') {
      if (*p == ':')
        colon = true;
      else
        at = true;
      p++;
    }
    if (*p == '\0') return fail(p, reason_unterminated_directive());
    char c = c_toupper(*p);
    const char *dir = p;
    p++;
    auto arg = [&](int t) {
      spec->tokens.push_back(t);
      if (t >= A_OBJECT && t <= A_LAST) args_seen = true;
    };
    bool known = true;
    switch (c) {
      case 'A':
      case 'S':
        arg(A_OBJECT);
        break;
      case 'C':
        arg(A_CHAR);
        break;
      case 'D':
      case 'B':
      case 'O':
      case 'X':
      case 'R':
        arg(A_INTEGER);
        break;
      case 'F':
      case 'E':
      case 'G':
      case '$':
        arg(A_REAL);
        break;
      case 'P':
        // ~:P and ~:@P print after the previous argument again: nothing is
        // consumed, but there must be one.
        if (colon) {
          if (!args_seen)
            return fail(dir, format_reason(_("In the directive number %u, '~:P' refers to the "
                                             "argument before the first one."),
                                           n));
        } else
          arg(A_OBJECT);
        break;
      case '%':
      case '&':
      case '|':
      case '~':
      case 'T':
      case '\n':
      case '_':
        break;
      case '*': {
        arg(S_JUMP + (at ? 2 : colon ? 1 : 0));
        long count = params.empty() ? -1 : params[0];
        if (count == -1) count = at ? 0 : 1;
        arg(count < 0 ? S_JUMP_ARG - 1 : S_JUMP_ARG + (int)(count > 100000 ? 100000 : count));
        break;
      }
      case '?':
        if (at) {
          arg(A_STRING);
          arg(S_INDIRECT_REST);
        } else {
          arg(A_STRING);
          arg(A_LIST);
        }
        break;
      case '(':
        open.push_back(')');
        break;
      case ')':
        if (open.empty() || open.back() != ')')
          return fail(dir, format_reason(_("In the directive number %u, '~)' does not match "
                                           "an earlier '~('."),
                                         n));
        open.pop_back();
        break;
      case '[':
        open.push_back(']');
        if (!params.empty() && params[0] != -1 && !colon && !at)
          arg(S_COND_OPEN + 3);
        else {
          if (at && colon)
            return fail(dir, format_reason(_("In the directive number %u, '~[' has both the "
                                             "':' and the '@' modifier."),
                                           n));
          arg(S_COND_OPEN + (colon ? 1 : at ? 2 : 0));
          arg(colon ? A_BOOLEAN : at ? A_OBJECT : A_INTEGER);
        }
        break;
      case ';':
        if (open.empty() || (open.back() != ']' && open.back() != '>'))
          return fail(dir, format_reason(_("In the directive number %u, '~;' stands outside "
                                           "'~[...~]'%s."),
                                         n, dia == dialect::lisp ? _(" and '~<...~>'") : ""));
        if (open.back() == ']') arg(colon ? S_DEFAULT_CLAUSE : S_CLAUSE);
        break;
      case ']':
        if (open.empty() || open.back() != ']')
          return fail(dir, format_reason(_("In the directive number %u, '~]' does not match "
                                           "an earlier '~['."),
                                         n));
        open.pop_back();
        arg(S_COND_CLOSE);
        break;
      case '{':
        open.push_back('}');
        arg(S_ITER_OPEN + (colon && at ? 3 : at ? 2 : colon ? 1 : 0));
        if (!at) arg(A_LIST);
        break;
      case '}':
        if (open.empty() || open.back() != '}')
          return fail(dir, format_reason(_("In the directive number %u, '~}' does not match "
                                           "an earlier '~{'."),
                                         n));
        open.pop_back();
        arg(colon ? S_ITER_CLOSE_COLON : S_ITER_CLOSE);
        break;
      case '^':
        arg(colon ? S_ESCAPE_COLON : S_ESCAPE);
        break;
      default:
        known = false;
        break;
    }
    if (!known) {
      // The directives of one dialect only.
      if (dia == dialect::lisp) {
        switch (c) {
          case 'W':
            arg(A_OBJECT);
            known = true;
            break;
          case 'I':
            known = true;
            break;
          case '<':
            open.push_back('>');
            known = true;
            break;
          case '>':
            if (open.empty() || open.back() != '>')
              return fail(dir, format_reason(_("In the directive number %u, '~>' does not "
                                               "match an earlier '~<'."),
                                             n));
            open.pop_back();
            known = true;
            break;
          case '/': {
            const char *q = p;
            while (*q != '\0' && *q != '/') q++;
            if (*q == '\0') return fail(q, reason_unterminated_directive());
            p = q + 1;
            dir = q;
            arg(A_OBJECT);
            known = true;
            break;
          }
          default:
            break;
        }
      } else {
        switch (c) {
          case 'Y':
            arg(A_OBJECT);
            known = true;
            break;
          case 'I':
            arg(A_COMPLEX);
            known = true;
            break;
          case 'H':
            arg(A_NUMBER);
            known = true;
            break;
          case 'K':
            if (at) {
              arg(A_STRING);
              arg(S_INDIRECT_REST);
            } else {
              arg(A_STRING);
              arg(A_LIST);
            }
            known = true;
            break;
          case '!':
          case 'Q':
            known = true;
            break;
          default:
            break;
        }
      }
    }
    if (!known) return fail(dir, reason_invalid_specifier(n, *dir));
    if (open.size() > max_nesting)
      return fail(dir, format_reason(_("In the directive number %u, the directives nest too "
                                       "deeply."),
                                     n));
    fdi_set(fdi, string, dir, FMTDIR_END);
    if (c == '\n' && !colon) {
      // "~" before a newline also swallows the blanks that begin the next line.
      while (*p == ' ' || *p == '\t') p++;
    }
  }
  if (!open.empty())
    return fail(p, format_reason(_("The string ends in the middle of a directive: found "
                                   "'~%c' without matching '~%c'."),
                                 open.back() == ')'   ? '('
                                 : open.back() == ']' ? '['
                                 : open.back() == '}' ? '{'
                                                      : '<',
                                 open.back()));
  return true;
}

static void *lisp_parse_dialect(const char *string, char *fdi, std::string *invalid_reason,
                                dialect dia) {
  lisp_descr *spec = new lisp_descr;
  if (!lisp_parse_into(string, fdi, invalid_reason, spec, dia)) {
    delete spec;
    return nullptr;
  }
  return spec;
}

static void *lisp_parse(const char *string, bool, char *fdi, std::string *invalid_reason) {
  return lisp_parse_dialect(string, fdi, invalid_reason, dialect::lisp);
}
static void *scheme_parse(const char *string, bool, char *fdi, std::string *invalid_reason) {
  return lisp_parse_dialect(string, fdi, invalid_reason, dialect::scheme);
}

static void lisp_free(void *descr) { delete static_cast<lisp_descr *>(descr); }
static int lisp_get_number_of_directives(void *descr) {
  return (int)static_cast<lisp_descr *>(descr)->directives;
}

static bool lisp_check(void *msgid_descr, void *msgstr_descr, bool equality,
                       formatstring_error_logger_t logger, void *data, const char *pretty_msgid,
                       const char *pretty_msgstr) {
  const std::vector<int> &a = static_cast<lisp_descr *>(msgid_descr)->tokens;
  const std::vector<int> &b = static_cast<lisp_descr *>(msgstr_descr)->tokens;
  size_t i = 0;
  unsigned int argno = 0;
  bool linear = true;  // arguments so far taken one after the other
  while (i < a.size() && i < b.size() && a[i] == b[i]) {
    if (a[i] >= A_OBJECT && a[i] <= A_LAST)
      argno++;
    else
      linear = false;
    i++;
  }
  if (i == a.size() && i == b.size()) return false;
  if (i == b.size() && !equality) return false;  // stops early
  if (linear) {
    if (i == b.size())
      report_mismatch(logger, data,
                      _("a format specification for argument %u, as in '%s', doesn't exist "
                        "in '%s'"),
                      argno + 1, pretty_msgid, pretty_msgstr);
    else if (i == a.size())
      report_mismatch(logger, data,
                      _("a format specification for argument %u doesn't exist in '%s'"), argno + 1,
                      pretty_msgid);
    else
      report_mismatch(logger, data,
                      _("format specifications in '%s' and '%s' for argument %u are not the "
                        "same"),
                      pretty_msgid, pretty_msgstr, argno + 1);
  } else
    report_mismatch(logger, data,
                    _("the directives in '%s' and '%s' do not use the arguments in the same "
                      "way"),
                    pretty_msgid, pretty_msgstr);
  return true;
}

formatstring_parser formatstring_lisp = {lisp_parse, lisp_free, lisp_get_number_of_directives,
                                         nullptr, lisp_check};
formatstring_parser formatstring_scheme = {scheme_parse, lisp_free, lisp_get_number_of_directives,
                                           nullptr, lisp_check};
