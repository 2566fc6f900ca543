// Java format strings (java.text.MessageFormat):
//   {INDEX}, {INDEX,TYPE}, {INDEX,TYPE,STYLE}
//   INDEX a decimal argument index from 0 (blanks around it allowed); TYPE
//   number, date, time or choice (blanks allowed, any letter case); STYLE
//   for number: integer, currency, percent or a decimal pattern; for date and
//   time: short, medium, long, full or a date pattern; for choice: a choice
//   pattern "LIMIT#TEXT|LIMIT<TEXT|...", whose texts are message patterns
//   of their own and may use arguments too.  Braces inside STYLE must be
//   balanced.
//   Quoting: "''" is an apostrophe; text between single quotes is literal,
//   braces included.  An unquoted '{' must open a directive; a lone '}' is
//   plain text.
// MessageFormat ignores arguments that no directive uses, and prints
// "{N}" for a missing one: a translation may leave out arguments only in a
// plural form chosen for a single count, and may not use one that the
// original lacks.  A directive without TYPE prints any argument, so it may
// stand in a translation for any directive of the original.
#include <string>
#include <vector>

#include "lib/c-ctype.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/format-private.h"

namespace {
enum { T_NONE = 1, T_NUMBER, T_DATE };
}

static bool java_compatible(unsigned int msgid_type, unsigned int msgstr_type) {
  return msgid_type == msgstr_type || msgstr_type == T_NONE;
}

static std::string trim(const std::string &s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) a++;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) b--;
  return s.substr(a, b - a);
}

static std::string lower(std::string s) {
  for (char &c : s) c = c_tolower(c);
  return s;
}

// Splits a choice pattern into the texts of its choices, undoing the choice
// format's own quoting.  Returns false when a limit is not a number.
static bool choice_texts(const std::string &pattern, std::vector<std::string> *texts) {
  size_t i = 0;
  const size_t len = pattern.size();
  while (i <= len) {
    // The limit: a number, or the infinity sign, up to '#', '<' or the
    // less-or-equal sign.
    std::string limit;
    bool quoted = false;
    while (i < len) {
      char c = pattern[i];
      if (c == '\'') {
        if (i + 1 < len && pattern[i + 1] == '\'') {
          limit += '\'';
          i += 2;
          continue;
        }
        quoted = !quoted;
        i++;
        continue;
      }
      if (!quoted && (c == '#' || c == '<')) break;
      if (!quoted && (unsigned char)c == 0xE2 && i + 2 < len &&
          (unsigned char)pattern[i + 1] == 0x89 && (unsigned char)pattern[i + 2] == 0xA4) {
        // U+2264 LESS-THAN OR EQUAL TO in UTF-8.
        i += 2;
        break;
      }
      limit += c;
      i++;
    }
    if (i >= len) return trim(limit).empty() && texts->size() > 0 ? true : false;
    i++;
    std::string t = trim(limit);
    if (t.empty()) return false;
    {
      size_t k = 0;
      if (t[k] == '-' || t[k] == '+') k++;
      bool infinity = t.compare(k, std::string::npos, "\xE2\x88\x9E") == 0;
      bool digits = false;
      for (; k < t.size() && !infinity; k++) {
        if (c_isdigit(t[k]))
          digits = true;
        else if (t[k] != '.' && t[k] != 'E' && t[k] != 'e' && t[k] != '-' && t[k] != '+')
          return false;
      }
      if (!digits && !infinity) return false;
    }
    std::string text;
    quoted = false;
    while (i < len) {
      char c = pattern[i];
      if (c == '\'') {
        if (i + 1 < len && pattern[i + 1] == '\'') {
          text += '\'';
          i += 2;
          continue;
        }
        quoted = !quoted;
        i++;
        continue;
      }
      if (!quoted && c == '|') break;
      text += c;
      i++;
    }
    texts->push_back(text);
    if (i >= len) return true;
    i++;
  }
  return true;
}

namespace {
struct java_state {
  generic_descr *spec;
  std::string *invalid_reason;
  unsigned int n = 0;
};
}  // namespace

// Parses one message pattern; choice texts found in it are appended to
// pending, to be parsed in turn (so nesting costs no recursion).  fdi and
// base apply only to the string itself, not to nested texts.
static bool java_pattern(java_state &st, const char *string, char *fdi,
                         std::vector<std::string> *pending) {
  const char *p = string;
  bool quoted = false;
  auto fail = [&](const char *where, std::string reason) {
    fdi_fail(fdi, string, where, std::move(reason), st.invalid_reason);
    return false;
  };
  while (*p != '\0') {
    if (*p == '\'') {
      if (p[1] == '\'') {
        p += 2;
        continue;
      }
      quoted = !quoted;
      p++;
      continue;
    }
    if (quoted || *p != '{') {
      p++;
      continue;
    }
    const char *start = p++;
    st.n++;
    unsigned int n = st.n;
    // Collect the element's text up to its closing brace, keeping the
    // quotes inside the style.
    std::string segment[3];
    int part = 0;
    int depth = 0;
    bool q = false;
    while (*p != '\0') {
      char c = *p;
      if (c == '\'') {
        q = !q;
        segment[part] += c;
        p++;
        continue;
      }
      if (!q) {
        if (c == ',' && part < 2) {
          part++;
          p++;
          continue;
        }
        if (c == '{') {
          depth++;
        } else if (c == '}') {
          if (depth == 0) break;
          depth--;
        }
      }
      segment[part] += c;
      p++;
    }
    if (*p == '\0')
      return fail(p, _("The string ends in the middle of a directive: found '{' without "
                       "matching '}'."));
    std::string index = trim(segment[0]);
    if (index.empty() || index.find_first_not_of("0123456789") != std::string::npos)
      return fail(start, format_reason(_("In the directive number %u, the argument number is "
                                         "not a non-negative integer."),
                                       n));
    if (index.size() > 6)
      return fail(start, format_reason(_("In the directive number %u, the argument number is "
                                         "too large."),
                                       n));
    unsigned int number = (unsigned int)std::stoul(index) + 1;
    unsigned int type = T_NONE;
    if (part >= 1) {
      std::string t = lower(trim(segment[1]));
      std::string style = trim(segment[2]);
      if (t == "number") {
        type = T_NUMBER;
      } else if (t == "date" || t == "time") {
        type = T_DATE;
      } else if (t == "choice") {
        // A choice selects by a number.
        type = T_NUMBER;
        std::vector<std::string> texts;
        if (part < 2 || !choice_texts(style, &texts))
          return fail(start, format_reason(_("In the directive number %u, the choice "
                                             "pattern is invalid."),
                                           n));
        for (std::string &text : texts)
          if (text.find('{') != std::string::npos) pending->push_back(std::move(text));
      } else {
        return fail(start, format_reason(_("In the directive number %u, the format type '%s' "
                                           "is not one of number, date, time and choice."),
                                         n, trim(segment[1]).c_str()));
      }
    }
    st.spec->numbered.push_back({number, type});
    st.spec->directives++;
    fdi_set(fdi, string, start, FMTDIR_START);
    fdi_set(fdi, string, p, FMTDIR_END);
    p++;
  }
  return true;
}

static void *java_parse(const char *string, bool, char *fdi, std::string *invalid_reason) {
  generic_descr *spec = new generic_descr;
  java_state st{spec, invalid_reason};
  std::vector<std::string> pending;
  bool ok = java_pattern(st, string, fdi, &pending);
  // Nested choice texts, breadth first; a bound on their number keeps a
  // hostile string from growing the work without end.
  size_t done = 0;
  size_t bytes = 0;
  while (ok && done < pending.size()) {
    bytes += pending[done].size();
    if (done > 10000 || bytes > ((size_t)16 << 20)) {
      if (invalid_reason) *invalid_reason = _("The string nests choices too deeply.");
      ok = false;
      break;
    }
    std::string text = pending[done++];
    ok = java_pattern(st, text.c_str(), nullptr, &pending);
  }
  if (ok)
    ok = normalize_numbered_args(
        spec->numbered, false, invalid_reason,
        [](unsigned int a, unsigned int b) { return a == b || a == T_NONE || b == T_NONE; });
  if (!ok) {
    delete spec;
    return nullptr;
  }
  return spec;
}

static bool java_check(void *msgid_descr, void *msgstr_descr, bool equality,
                       formatstring_error_logger_t logger, void *data, const char *pretty_msgid,
                       const char *pretty_msgstr) {
  const generic_descr *a = static_cast<generic_descr *>(msgid_descr);
  const generic_descr *b = static_cast<generic_descr *>(msgstr_descr);
  std::vector<numbered_arg> a0 = a->numbered, b0 = b->numbered;
  // Reported with the 0-based index the language uses.
  for (numbered_arg &x : a0) x.number--;
  for (numbered_arg &x : b0) x.number--;
  return check_numbered_args(a0, b0, equality, logger, data, pretty_msgid, pretty_msgstr,
                             java_compatible);
}

formatstring_parser formatstring_java = {java_parse, generic_free, generic_get_number_of_directives,
                                         nullptr, java_check};
