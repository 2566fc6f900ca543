// The table of format-string parsers, the comparison helpers they share,
// and the check of a message's translations against its original.
#include "libtralatosrc/format.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "lib/xalloc.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/format-private.h"

// Each kind's syntax is described where its parser is.  Only the brace
// kinds have an "unlikely to be intentional" test (python-brace: nothing but
// bare "{}"; perl-brace: braces besides the directives), because braces are
// common in prose, code and data; for the other kinds a string that parses
// with at least one directive is taken as a format string.
#define TRALATO_FORMAT_PARSER(id, name, pretty) &formatstring_##id,
// Entries follow the order of TRALATO_FORMAT_KINDS, the same list that declares the parsers in
// format.h, so a kind added there needs a formatstring_ object with its id or the program does not
// link.
formatstring_parser *const formatstring_parsers[NFORMATS] = {
    TRALATO_FORMAT_KINDS(TRALATO_FORMAT_PARSER)};
#undef TRALATO_FORMAT_PARSER

// ----------------------------------------------------------------------------
// Shared helpers.

std::string format_reason(const char *format, ...) {
  va_list args;
  va_start(args, format);
  char *text = nullptr;
  if (vasprintf(&text, format, args) < 0) xalloc_die();
  va_end(args);
  std::string s(text);
  free(text);
  return s;
}

std::string reason_unterminated_directive() {
  return _("The string ends in the middle of a directive.");
}

std::string reason_invalid_specifier(unsigned int n, char c) {
  unsigned char uc = (unsigned char)c;
  // The character is shown only when it is printable ASCII. A byte such as 0xC3, the first half of
  // a UTF-8 letter, would put broken text into the message, so it gets the wording without the
  // character.
  if (uc >= 0x20 && uc < 0x7f)
    return format_reason(_("In the directive number %u, the character '%c' is not a valid "
                           "conversion specifier."),
                         n, c);
  return format_reason(_("The character that terminates the directive number %u is not a "
                         "valid conversion specifier."),
                       n);
}

void report_mismatch(formatstring_error_logger_t error_logger, void *data, const char *format,
                     ...) {
  // A null logger only silences the text: the check functions set their error result apart from
  // this call, so their outcome is the same.
  if (error_logger == nullptr) return;
  va_list args;
  va_start(args, format);
  char *text = nullptr;
  if (vasprintf(&text, format, args) < 0) xalloc_die();
  va_end(args);
  // The logger takes variable arguments and not a va_list, so the text is formatted first. It goes
  // through "%s" because names or reasons inside it may hold percent signs, which must not be read
  // as directives again.
  error_logger(data, "%s", text);
  free(text);
}

bool types_equal(unsigned int a, unsigned int b) { return a == b; }

void generic_free(void *descr) { delete static_cast<generic_descr *>(descr); }

int generic_get_number_of_directives(void *descr) {
  return (int)static_cast<generic_descr *>(descr)->directives;
}

bool generic_is_unlikely_intentional(void *descr) {
  return static_cast<generic_descr *>(descr)->unlikely_intentional;
}

// Nothing but the two named lists is compared. check_named_args walks them in step, so the parser
// must have left them sorted and without duplicates, as normalize_named_args does.
bool generic_named_check(void *msgid_descr, void *msgstr_descr, bool equality,
                         formatstring_error_logger_t error_logger, void *error_logger_data,
                         const char *pretty_msgid, const char *pretty_msgstr) {
  const generic_descr *a = static_cast<generic_descr *>(msgid_descr);
  const generic_descr *b = static_cast<generic_descr *>(msgstr_descr);
  return check_named_args(a->named, b->named, equality, error_logger, error_logger_data,
                          pretty_msgid, pretty_msgstr);
}

// Reads decimal digits from p and returns the position after them. Without a digit, p comes back
// unchanged and *value is 0, so a caller tells a missing number from a written 0 by the pointer.
const char *read_format_number(const char *p, unsigned int *value) {
  unsigned int v = 0;
  while (*p >= '0' && *p <= '9') {
    // Once v is above the limit, further digits are skipped without being added, so a long run of
    // digits ends as FORMAT_ARG_NUMBER_MAX + 1, the mark for too large, and does not wrap round to
    // a small number.
    if (v <= FORMAT_ARG_NUMBER_MAX) v = v * 10 + (unsigned int)(*p - '0');
    p++;
  }
  *value = v > FORMAT_ARG_NUMBER_MAX ? FORMAT_ARG_NUMBER_MAX + 1 : v;
  return p;
}

// Sorts the arguments by number and merges repeated ones, so that arguments 2, 1, 2 become 1, 2;
// check_numbered_args relies on this form. On failure args is left sorted but unmerged.
// invalid_reason may be null when the caller needs no text.
bool normalize_numbered_args(std::vector<numbered_arg> &args, bool check_gaps,
                             std::string *invalid_reason, type_compatible_fn same) {
  // The sort is stable so that, among equal numbers, the use written first in the string stays
  // first. Its type is the one kept, and later uses are compared with it.
  std::stable_sort(args.begin(), args.end(), [](const numbered_arg &a, const numbered_arg &b) {
    return a.number < b.number;
  });
  std::vector<numbered_arg> out;
  out.reserve(args.size());
  for (const numbered_arg &a : args) {
    if (!out.empty() && out.back().number == a.number) {
      if (!same(out.back().type, a.type)) {
        if (invalid_reason)
          *invalid_reason = format_reason(
              _("The string refers to argument number %u in incompatible ways."), a.number);
        return false;
      }
      continue;
    }
    out.push_back(a);
  }
  if (check_gaps) {
    // After merging, the numbers must run 1, 2, 3 without a hole. For 1 and 3, expected is 2 when
    // 3 is reached, so the reason names argument 3 as used and argument 2 as ignored.
    unsigned int expected = 1;
    for (const numbered_arg &a : out) {
      if (a.number != expected) {
        if (invalid_reason)
          *invalid_reason = format_reason(
              _("The string refers to argument number %u but ignores argument number %u."),
              a.number, expected);
        return false;
      }
      expected++;
    }
  }
  args.swap(out);
  return true;
}

// The same merge for names, with no test for gaps since names have no sequence. Names are moved
// out of args as the loop goes, so after a failure its content must not be used.
bool normalize_named_args(std::vector<named_arg> &args, std::string *invalid_reason,
                          type_compatible_fn same) {
  std::stable_sort(args.begin(), args.end(),
                   [](const named_arg &a, const named_arg &b) { return a.name < b.name; });
  std::vector<named_arg> out;
  out.reserve(args.size());
  for (named_arg &a : args) {
    if (!out.empty() && out.back().name == a.name) {
      if (!same(out.back().type, a.type)) {
        if (invalid_reason)
          *invalid_reason =
              format_reason(_("The string refers to the argument named '%s' in incompatible ways."),
                            a.name.c_str());
        return false;
      }
      continue;
    }
    out.push_back(std::move(a));
  }
  args.swap(out);
  return true;
}

// Walks both lists in step like a merge, which needs them sorted by number and free of duplicates.
// With 1, 2 in the original and 1, 3 in the translation, 1 is compared by type, 2 is reported only
// under must_use_all, and 3 is reported in either case. Returns true when something did not fit.
bool check_numbered_args(const std::vector<numbered_arg> &a, const std::vector<numbered_arg> &b,
                         bool must_use_all, formatstring_error_logger_t logger, void *data,
                         const char *pretty_msgid, const char *pretty_msgstr,
                         type_compatible_fn compatible) {
  bool err = false;
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (j == b.size() || (i < a.size() && a[i].number < b[j].number)) {
      if (must_use_all) {
        report_mismatch(logger, data,
                        _("a format specification for argument %u, as in '%s', doesn't exist "
                          "in '%s'"),
                        a[i].number, pretty_msgid, pretty_msgstr);
        err = true;
      }
      i++;
    } else if (i == a.size() || b[j].number < a[i].number) {
      // An extra argument is an error whatever must_use_all says, because the program passes only
      // the arguments that the original asks for.
      report_mismatch(logger, data,
                      _("a format specification for argument %u doesn't exist in '%s'"),
                      b[j].number, pretty_msgid);
      err = true;
      j++;
    } else {
      if (!compatible(a[i].type, b[j].type)) {
        report_mismatch(logger, data,
                        _("format specifications in '%s' and '%s' for argument %u are not "
                          "the same"),
                        pretty_msgid, pretty_msgstr, a[i].number);
        err = true;
      }
      i++;
      j++;
    }
  }
  return err;
}

// The counterpart of check_numbered_args for names. The comparison with < must match the order
// used by normalize_named_args, or equal names could pass each other and be reported as missing on
// both sides.
bool check_named_args(const std::vector<named_arg> &a, const std::vector<named_arg> &b,
                      bool must_use_all, formatstring_error_logger_t logger, void *data,
                      const char *pretty_msgid, const char *pretty_msgstr,
                      type_compatible_fn compatible) {
  bool err = false;
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (j == b.size() || (i < a.size() && a[i].name < b[j].name)) {
      if (must_use_all) {
        report_mismatch(logger, data,
                        _("a format specification for argument '%s', as in '%s', doesn't "
                          "exist in '%s'"),
                        a[i].name.c_str(), pretty_msgid, pretty_msgstr);
        err = true;
      }
      i++;
    } else if (i == a.size() || b[j].name < a[i].name) {
      report_mismatch(logger, data,
                      _("a format specification for argument '%s' doesn't exist in '%s'"),
                      b[j].name.c_str(), pretty_msgid);
      err = true;
      j++;
    } else {
      if (!compatible(a[i].type, b[j].type)) {
        report_mismatch(logger, data,
                        _("format specifications in '%s' and '%s' for argument '%s' are not "
                          "the same"),
                        pretty_msgid, pretty_msgstr, a[i].name.c_str());
        err = true;
      }
      i++;
      j++;
    }
  }
  return err;
}

void silent_error_logger(void *, const char *, ...) {}

// ----------------------------------------------------------------------------
// Checking a message.

// Whether form j must use every argument: a form chosen for many values of
// n (or, with a range, for many values in it) has to show the number; a
// form chosen for a few values only may leave directives out, though it
// may never add one or give one another type.
static bool form_needs_all_args(const plural_distribution *distribution, argument_range range,
                                size_t j) {
  if (distribution == nullptr || distribution->often.empty()) return true;
  if (has_range_p(range) && distribution->histogram != nullptr)
    return distribution->histogram(distribution, range.min, range.max, j);
  // A form beyond the table gets the strict answer, as does a missing distribution above. With
  // often = {0, 1}, form 0 may omit directives, form 1 may not, and form 2 is treated like form 1.
  if (j >= distribution->often.size()) return true;
  return distribution->often[j] != 0;
}

int check_msgid_msgstr_format_i(const char *msgid, const char *msgid_plural, const char *msgstr,
                                size_t msgstr_len, size_t i, argument_range range,
                                const plural_distribution *distribution,
                                formatstring_error_logger_t error_logger, void *error_logger_data) {
  if (i >= (size_t)NFORMATS) return 0;
  formatstring_parser *parser = formatstring_parsers[i];
  std::string reason;
  // An original that is not a valid format string cannot be checked against.
  void *msgid_descr =
      parser->parse(msgid_plural != nullptr ? msgid_plural : msgid, false, nullptr, &reason);
  if (msgid_descr == nullptr) return 0;

  // Counts forms that fail, not single mismatches: a form with three wrong arguments logs three
  // reports but adds one here.
  int seen_errors = 0;
  const char *pretty_msgid = msgid_plural != nullptr ? "msgid_plural" : "msgid";
  const char *end = msgstr + msgstr_len;
  unsigned int j = 0;
  // The msgstr "a\0b\0" of four bytes gives forms 0 and 1; the closing NUL brings p to end, so no
  // empty third form follows. j also advances on continue, which keeps the number in msgstr[%u]
  // right after a skipped form.
  for (const char *p = msgstr; p < end; j++) {
    // Each form is NUL-terminated; a missing final NUL ends at msgstr_len.
    const char *nul = static_cast<const char *>(memchr(p, '\0', end - p));
    std::string form(p, nul != nullptr ? nul : end);
    p = nul != nullptr ? nul + 1 : end;
    char pretty_msgstr[40];
    if (msgid_plural != nullptr)
      snprintf(pretty_msgstr, sizeof pretty_msgstr, "msgstr[%u]", j);
    else
      snprintf(pretty_msgstr, sizeof pretty_msgstr, "msgstr");
    // An untranslated form shows nothing at run time.
    if (form.empty()) continue;
    reason.clear();
    void *msgstr_descr = parser->parse(form.c_str(), true, nullptr, &reason);
    if (msgstr_descr == nullptr) {
      report_mismatch(error_logger, error_logger_data,
                      _("'%s' is not a valid %s format string, unlike '%s'. Reason: %s"),
                      pretty_msgstr, format_language_pretty[i], pretty_msgid, reason.c_str());
      seen_errors++;
      continue;
    }
    bool equality = msgid_plural == nullptr || form_needs_all_args(distribution, range, j);
    if (parser->check(msgid_descr, msgstr_descr, equality, error_logger, error_logger_data,
                      pretty_msgid, pretty_msgstr))
      seen_errors++;
    parser->free(msgstr_descr);
  }
  parser->free(msgid_descr);
  return seen_errors;
}

int check_msgid_msgstr_format(const char *msgid, const char *msgid_plural, const char *msgstr,
                              size_t msgstr_len, const format_flag is_format[NFORMATS],
                              argument_range range, const plural_distribution *distribution,
                              formatstring_error_logger_t error_logger, void *error_logger_data) {
  int seen_errors = 0;
  // Kinds are checked independently, so with a message marked for two kinds the same form can
  // count twice in the sum.
  for (size_t i = 0; i < (size_t)NFORMATS; i++)
    if (possible_format_p(is_format[i]))
      seen_errors += check_msgid_msgstr_format_i(msgid, msgid_plural, msgstr, msgstr_len, i, range,
                                                 distribution, error_logger, error_logger_data);
  return seen_errors;
}
