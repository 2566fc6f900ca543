// The format strings of Qt and KDE.
//
// qt (QString::arg): a place marker is '%' followed by one or two digits
// giving 1 to 99, optionally with 'L' between ("%L1": localized number).
// Every other '%' is plain text.  arg() replaces the lowest-numbered marker
// left in the string, so a translation that leaves out a marker shifts every
// later argument: original and translation must use the same numbers, in
// any order.
//
// qt-plural (QObject::tr with a count): "%n" or "%Ln" is the count; every
// other '%' is plain text.  A plural form chosen for a single count may
// leave it out.
//
// kde (ki18n): '%' followed by digits is argument N (1 and up); "%n" stands
// for the count of a plural message.  An original may not skip a number;
// a translation may leave out arguments only in a plural form chosen for a
// single count.
#include "lib/c-ctype.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/format-private.h"

static void *qt_parse(const char *string, bool, char *fdi, std::string *invalid_reason) {
  generic_descr *spec = new generic_descr;
  for (const char *p = string; *p != '\0';) {
    if (*p != '%') {
      p++;
      continue;
    }
    const char *start = p++;
    if (*p == 'L') p++;
    if (c_isdigit(*p)) {
      unsigned int number = (unsigned int)(*p - '0');
      p++;
      if (c_isdigit(*p)) {
        number = number * 10 + (unsigned int)(*p - '0');
        p++;
      }
      if (number == 0) continue;  // "%0" is no marker
      spec->numbered.push_back({number, 0});
      spec->directives++;
      fdi_set(fdi, string, start, FMTDIR_START);
      fdi_set(fdi, string, p - 1, FMTDIR_END);
    } else
      p = start + 1;
  }
  normalize_numbered_args(spec->numbered, false, invalid_reason);
  return spec;
}

static bool qt_check(void *msgid_descr, void *msgstr_descr, bool,
                     formatstring_error_logger_t logger, void *data, const char *pretty_msgid,
                     const char *pretty_msgstr) {
  const generic_descr *a = static_cast<generic_descr *>(msgid_descr);
  const generic_descr *b = static_cast<generic_descr *>(msgstr_descr);
  return check_numbered_args(a->numbered, b->numbered, true, logger, data, pretty_msgid,
                             pretty_msgstr);
}

formatstring_parser formatstring_qt = {qt_parse, generic_free, generic_get_number_of_directives,
                                       nullptr, qt_check};

// Finds "%n" / "%Ln" at p (a '%'); returns its length or 0.
static size_t count_marker_at(const char *p) {
  if (p[1] == 'n') return 2;
  if (p[1] == 'L' && p[2] == 'n') return 3;
  return 0;
}

static void *qt_plural_parse(const char *string, bool, char *fdi, std::string *) {
  generic_descr *spec = new generic_descr;
  for (const char *p = string; *p != '\0'; p++) {
    if (*p != '%') continue;
    size_t len = count_marker_at(p);
    if (len == 0) continue;
    spec->directives++;
    spec->extra = 1;
    fdi_set(fdi, string, p, FMTDIR_START);
    fdi_set(fdi, string, p + len - 1, FMTDIR_END);
    p += len - 1;
  }
  return spec;
}

// The count marker: present in the original, missing in a form that must
// show it, or present in a translation of an original without one.
static bool check_count_marker(const generic_descr *a, const generic_descr *b, bool equality,
                               formatstring_error_logger_t logger, void *data,
                               const char *pretty_msgid, const char *pretty_msgstr) {
  if (a->extra && !b->extra && equality) {
    report_mismatch(logger, data, _("'%s' does not contain the count marker %%n, unlike '%s'"),
                    pretty_msgstr, pretty_msgid);
    return true;
  }
  if (!a->extra && b->extra) {
    report_mismatch(logger, data, _("'%s' contains the count marker %%n, but '%s' does not"),
                    pretty_msgstr, pretty_msgid);
    return true;
  }
  return false;
}

static bool qt_plural_check(void *msgid_descr, void *msgstr_descr, bool equality,
                            formatstring_error_logger_t logger, void *data,
                            const char *pretty_msgid, const char *pretty_msgstr) {
  return check_count_marker(static_cast<generic_descr *>(msgid_descr),
                            static_cast<generic_descr *>(msgstr_descr), equality, logger, data,
                            pretty_msgid, pretty_msgstr);
}

formatstring_parser formatstring_qt_plural = {
    qt_plural_parse, generic_free, generic_get_number_of_directives, nullptr, qt_plural_check};

static void *kde_parse(const char *string, bool translated, char *fdi,
                       std::string *invalid_reason) {
  generic_descr *spec = new generic_descr;
  for (const char *p = string; *p != '\0';) {
    if (*p != '%') {
      p++;
      continue;
    }
    const char *start = p++;
    if (*p == 'n') {
      spec->directives++;
      spec->extra = 1;
      fdi_set(fdi, string, start, FMTDIR_START);
      fdi_set(fdi, string, p, FMTDIR_END);
      p++;
      continue;
    }
    if (!c_isdigit(*p)) continue;
    unsigned int number;
    p = read_format_number(p, &number);
    if (number == 0) continue;
    if (number > FORMAT_ARG_NUMBER_MAX) {
      if (invalid_reason)
        *invalid_reason =
            format_reason(_("In the directive number %u, the argument number is too large."),
                          spec->directives + 1);
      fdi_set(fdi, string, start, FMTDIR_ERROR);
      delete spec;
      return nullptr;
    }
    spec->numbered.push_back({number, 0});
    spec->directives++;
    fdi_set(fdi, string, start, FMTDIR_START);
    fdi_set(fdi, string, p - 1, FMTDIR_END);
  }
  // Only an original must use its numbers without a hole; a translation's
  // hole is a left-out argument, judged by the check.
  if (!normalize_numbered_args(spec->numbered, !translated, invalid_reason)) {
    delete spec;
    return nullptr;
  }
  return spec;
}

static bool kde_check(void *msgid_descr, void *msgstr_descr, bool equality,
                      formatstring_error_logger_t logger, void *data, const char *pretty_msgid,
                      const char *pretty_msgstr) {
  const generic_descr *a = static_cast<generic_descr *>(msgid_descr);
  const generic_descr *b = static_cast<generic_descr *>(msgstr_descr);
  bool err = check_numbered_args(a->numbered, b->numbered, equality, logger, data, pretty_msgid,
                                 pretty_msgstr);
  if (check_count_marker(a, b, equality, logger, data, pretty_msgid, pretty_msgstr)) err = true;
  return err;
}

formatstring_parser formatstring_kde = {kde_parse, generic_free, generic_get_number_of_directives,
                                        nullptr, kde_check};
