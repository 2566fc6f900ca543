// The checks that the compiler runs over a domain's messages: line ends,
// format directives, plural forms, the header entry, compatibility with
// compilers that know no extensions, and keyboard accelerators.
#include "libtralatosrc/msgl-check.h"

#include <cstdarg>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/xalloc.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/plural-exp.h"
#include "libtralatosrc/read-catalog.h"

// Runs the checks on a domain's messages and reports what fails through the po_xerror function
// pointer, returning the number of errors. check_message_list filters a list down to the messages
// worth checking and hands them on through a message_check_source; check_message_views then checks
// the header and plural forms, works out the plural distribution, and calls check_message_view for
// each message. The checks read borrowed views rather than copies, so the messages must stay alive
// and unchanged meanwhile. po_xerror is shared global state and is swapped out for a moment while
// the distribution is computed.
static void report_at(const message *mp, int severity, const std::string &text) {
  po_xerror(severity, mp, mp->pos.file_name.c_str(), mp->pos.line_number, (size_t)(-1), false,
            text.c_str());
}

static void report_at(const message_check_view &v, int severity, const std::string &text) {
  po_xerror(severity, v.mp, v.file_name, v.line_number, (size_t)(-1), false, text.c_str());
}

// Every pointer and view here refers to the message's own storage, so the result must not outlive
// the message or any change to its strings. A missing plural becomes a null pointer, which is what
// the checks test for.
message_check_view message_check_view_of(const message *mp) {
  message_check_view v;
  v.mp = mp;
  v.msgid = mp->msgid;
  v.has_msgctxt = mp->msgctxt.has_value();
  v.msgid_plural = mp->msgid_plural ? mp->msgid_plural->c_str() : nullptr;
  v.msgstr = mp->msgstr;
  v.is_format = mp->is_format;
  v.range = mp->range;
  v.file_name = mp->pos.file_name.c_str();
  v.line_number = mp->pos.line_number;
  return v;
}

// The header's problems all stand at its one position; as lines of their
// own they are each shown, even where a program prints only the first
// diagnostic per line.
static void report_header_problem(const message *header, int severity, const std::string &text) {
  std::string line = text + "\n";
  po_xerror(severity, header, header->pos.file_name.c_str(), header->pos.line_number, (size_t)(-1),
            true, line.c_str());
}

namespace {
struct logger_data {
  const message_check_view *mp;
  int count = 0;
};
}  // namespace

// Printf-style callback handed to check_msgid_msgstr_format, with a logger_data as its opaque
// argument. The formatted text is allocated by vasprintf and can be freed right after report_at,
// which receives its own std::string copy.
static void message_error_logger(void *data, const char *format, ...) {
  logger_data *ld = static_cast<logger_data *>(data);
  va_list args;
  va_start(args, format);
  char *text = nullptr;
  if (vasprintf(&text, format, args) < 0) xalloc_die();
  va_end(args);
  report_at(*ld->mp, PO_SEVERITY_ERROR, text);
  free(text);
  ld->count++;
}

static bool begins_with_newline(std::string_view s) { return !s.empty() && s.front() == '\n'; }
static bool ends_with_newline(std::string_view s) { return !s.empty() && s.back() == '\n'; }

// The translation forms as views into the message: the checks only read
// them, and copying each one cost more than the checks themselves.  Most
// messages have one or two forms, held without an allocation.
namespace {
// Holds views, not text, so the string given to the constructor must outlive the object.
class form_views {
 public:
  explicit form_views(std::string_view ms) {
    // Each NUL ends a form, and a final NUL does not open another: for "a", NUL, "b", NUL the size
    // is 4, the forms are found at offsets 0 and 2, and the loop stops at 4 with two forms. A last
    // form without its NUL is still taken, two NULs in a row give an empty form, and an empty
    // string gives no forms.
    for (size_t off = 0; off < ms.size();) {
      size_t e = ms.find('\0', off);
      if (e == std::string_view::npos) e = ms.size();
      push(std::string_view(ms.data() + off, e - off));
      off = e + 1;
    }
  }
  size_t size() const { return n_; }
  // Indexes are not checked and must be below size(). The first six forms sit in the inline array,
  // so index 6 reads more_[0].
  std::string_view operator[](size_t i) const {
    return i < inline_size ? inline_[i] : more_[i - inline_size];
  }

 private:
  static constexpr size_t inline_size = 6;
  void push(std::string_view v) {
    if (n_ < inline_size)
      inline_[n_] = v;
    else
      more_.push_back(v);
    n_++;
  }
  std::string_view inline_[inline_size];
  std::vector<std::string_view> more_;
  size_t n_ = 0;
};
}  // namespace

// Compares the msgid with the plural and with each translation form, first for a leading and then
// for a trailing newline. With msgid "Done\n" and msgstr "Fertig", the first pass finds no newline
// in either and agrees; the second finds one in the msgid alone and reports one error. A form
// wrong at both ends counts twice.
static int check_newlines_of(const message_check_view &mp, const form_views &forms) {
  int errors = 0;
  std::string_view msgid = mp.msgid;
  if (msgid.empty()) return 0;
  bool has_plural = mp.msgid_plural != nullptr;
  for (int end = 0; end < 2; end++) {
    // Picks the test for this pass; the value it gives for the msgid is the reference that
    // everything else has to match.
    auto test = end ? ends_with_newline : begins_with_newline;
    bool ref = test(msgid);
    if (has_plural && test(mp.msgid_plural) != ref) {
      report_at(mp, PO_SEVERITY_ERROR,
                xstringprintf(end ? _("'msgid' and 'msgid_plural' entries do not both end with "
                                      "'\\n'")
                                  : _("'msgid' and 'msgid_plural' entries do not both begin "
                                      "with '\\n'")));
      errors++;
    }
    for (size_t j = 0; j < forms.size(); j++) {
      // An empty form is an untranslated one: nothing of it is shown.
      if (forms[j].empty() || test(forms[j]) == ref) continue;
      if (has_plural)
        report_at(mp, PO_SEVERITY_ERROR,
                  xstringprintf(end ? _("'msgid' and 'msgstr[%u]' entries do not both end with "
                                        "'\\n'")
                                    : _("'msgid' and 'msgstr[%u]' entries do not both begin "
                                        "with '\\n'"),
                                (unsigned int)j));
      else
        report_at(mp, PO_SEVERITY_ERROR,
                  xstringprintf(end ? _("'msgid' and 'msgstr' entries do not both end with "
                                        "'\\n'")
                                    : _("'msgid' and 'msgstr' entries do not both begin with "
                                        "'\\n'")));
      errors++;
    }
  }
  return errors;
}

// Accelerator marks in s: the mark character followed by something other
// than itself (a doubled mark stands for the character).
static unsigned int count_accelerators(std::string_view s, char mark) {
  unsigned int count = 0;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] != mark) continue;
    if (i + 1 < s.size() && s[i + 1] == mark) {
      i++;
      continue;
    }
    if (i + 1 < s.size()) count++;
  }
  return count;
}

int check_message(const message *mp, const plural_distribution *distribution, int check_newlines,
                  int check_format_strings, int check_compatibility, int check_accelerators,
                  char accelerator_char) {
  // The header entry has checks of its own in check_header_entry, so it yields no errors here,
  // whichever flags are set.
  if (mp->is_header()) return 0;
  return check_message_view(message_check_view_of(mp), distribution, check_newlines,
                            check_format_strings, check_compatibility, check_accelerators,
                            accelerator_char);
}

int check_message_view(const message_check_view &mp, const plural_distribution *distribution,
                       int check_newlines, int check_format_strings, int check_compatibility,
                       int check_accelerators, char accelerator_char) {
  int errors = 0;
  form_views forms(mp.msgstr);
  if (check_newlines) errors += check_newlines_of(mp, forms);
  if (check_compatibility) {
    if (mp.msgid_plural) {
      report_at(mp, PO_SEVERITY_ERROR, _("plural handling is a KVO tralato extension"));
      errors++;
    }
    if (mp.has_msgctxt) {
      report_at(mp, PO_SEVERITY_ERROR, _("message context is a KVO tralato extension"));
      errors++;
    }
  }
  if (check_format_strings) {
    // One error per translation form and kind that does not fit, however
    // many mismatches it shows: they are all reported at the same line.
    logger_data ld{&mp};
    // The msgid is passed as a bare pointer without a length, so a caller that builds its own
    // views has to keep the promised NUL behind it. The msgstr goes with its size because it may
    // hold several forms.
    errors += check_msgid_msgstr_format(mp.msgid.data(), mp.msgid_plural, mp.msgstr.data(),
                                        mp.msgstr.size(), mp.is_format, mp.range, distribution,
                                        message_error_logger, &ld);
  }
  // Applies when the msgid has exactly one mark; with none or several, no translation is checked.
  // "Save && &Exit" counts as one, so each non-empty form must then have exactly one as well. The
  // plural msgid is not consulted.
  if (check_accelerators && count_accelerators(mp.msgid, accelerator_char) == 1) {
    for (size_t j = 0; j < forms.size(); j++) {
      if (forms[j].empty()) continue;
      unsigned int n = count_accelerators(forms[j], accelerator_char);
      if (n == 0) {
        report_at(
            mp, PO_SEVERITY_ERROR,
            xstringprintf(_("msgstr lacks the keyboard accelerator mark '%c'"), accelerator_char));
        errors++;
      } else if (n > 1) {
        report_at(mp, PO_SEVERITY_ERROR,
                  xstringprintf(_("msgstr has too many keyboard accelerator marks '%c'"),
                                accelerator_char));
        errors++;
      }
    }
  }
  return errors;
}

const char language_team_placeholder[] = "LANGUAGE <team@tralato.invalid>";
const char foreign_language_team_placeholder[] = "LANGUAGE <LL@li.org>";

int check_header_entry(const message *header) {
  struct required {
    const char *field;
    const char *initial;  // the value a template carries, or null
  };
  static const required fields[] = {
      {"Project-Id-Version", "PACKAGE VERSION"},
      {"PO-Revision-Date", "YEAR-MO-DA HO:MI+ZONE"},
      {"Last-Translator", "FULL NAME <EMAIL@ADDRESS>"},
      {"Language-Team", language_team_placeholder},
      {"MIME-Version", nullptr},
      {"Content-Type", "text/plain; charset=CHARSET"},
      {"Content-Transfer-Encoding", "ENCODING"},
  };
  int errors = 0;
  // A field yields at most one error: when it is missing the loop moves on, and otherwise its
  // trimmed value is compared with the template's. MIME-Version has no initial value, so just its
  // presence is checked.
  for (const required &r : fields) {
    std::optional<std::string> value = message_header_field(header, r.field);
    if (!value) {
      report_header_problem(header, PO_SEVERITY_ERROR,
                            xstringprintf(_("header field '%s' missing in header"), r.field));
      errors++;
      continue;
    }
    // Blanks around the value are dropped so that they do not hide a placeholder from the exact
    // comparison below. A carriage return is removed at the end, where a CRLF line would leave it.
    std::string v = *value;
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.pop_back();
    size_t lead = 0;
    while (lead < v.size() && (v[lead] == ' ' || v[lead] == '\t')) lead++;
    v.erase(0, lead);
    bool initial = r.initial != nullptr && v == r.initial;
    if (strcmp(r.field, "Language-Team") == 0 && v == foreign_language_team_placeholder)
      initial = true;
    // A charset left as the template's placeholder makes conversion fail.
    if (strcmp(r.field, "Content-Type") == 0 && v.find("charset=CHARSET") != std::string::npos)
      initial = true;
    if (initial) {
      report_header_problem(
          header, PO_SEVERITY_ERROR,
          xstringprintf(_("header field '%s' still has the initial default value"), r.field));
      errors++;
    }
  }
  // Older catalogs lack the Language field; the programs then guess the
  // language from the file name.
  std::optional<std::string> language = message_header_field(header, "Language");
  if (!language)
    report_header_problem(header, PO_SEVERITY_WARNING,
                          xstringprintf(_("header field '%s' missing in header"), "Language"));
  return errors;
}

// Takes the place of po_xerror while check_message_views evaluates the plural expression, dropping
// whatever is reported.
static void silent_xerror(int, const message *, const char *, size_t, size_t, int, const char *) {}

// Plural forms of every plural message against the header's nplurals.
static int check_plural_forms(const message *header, const message_check_source &checked) {
  // Keeps the first plural message for two uses: it shows whether a plural header is needed at
  // all, and it lends its position to the error when there is no header entry.
  std::optional<message_check_view> first_plural;
  for (size_t i = 0; i < checked.count(); i++) {
    message_check_view v = checked.at(i);
    if (v.msgid_plural) {
      first_plural = v;
      break;
    }
  }
  std::optional<std::string> value;
  if (header != nullptr) value = message_header_field(header, "Plural-Forms");
  // A missing Plural-Forms field is fine as long as no checked message has a plural. Otherwise it
  // is one error for the whole domain, however many plural messages there are, since without
  // nplurals there is nothing to compare them with.
  if (!value) {
    if (!first_plural) return 0;
    report_at(header != nullptr ? message_check_view_of(header) : *first_plural, PO_SEVERITY_ERROR,
              _("message catalog has plural form translations, but lacks a header entry with "
                "\"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\""));
    return 1;
  }
  plural_expression *expr = nullptr;
  unsigned long nplurals = 0;
  // From here on header is not null, since value could not have been set without it. An unparsable
  // field ends the check with one error, as nplurals cannot be relied on.
  if (!parse_plural_forms(value->c_str(), &expr, &nplurals)) {
    report_at(header, PO_SEVERITY_ERROR,
              xstringprintf(_("invalid Plural-Forms value \"%s\": it needs \"nplurals=INTEGER; "
                              "plural=EXPRESSION;\" with a count from 1 to 1000 and a valid "
                              "expression"),
                            value->c_str()));
    return 1;
  }
  int errors = check_plural_eval(expr, nplurals, header, nullptr);
  // The expression is needed just for the evaluation; the loop below uses nothing but nplurals.
  free_plural_expression(expr);
  for (size_t i = 0; i < checked.count(); i++) {
    message_check_view mp = checked.at(i);
    if (!mp.msgid_plural) continue;
    form_views forms(mp.msgstr);
    bool untranslated = true;
    for (size_t j = 0; j < forms.size(); j++)
      if (!forms[j].empty()) untranslated = false;
    // With nplurals = 3, a message with two forms gets the "only" wording and one with four gets
    // the other. A message whose forms are all empty is skipped as untranslated, but once one form
    // has text the empty ones count too: "a" followed by an empty form is two forms.
    if (untranslated || forms.size() == nplurals) continue;
    unsigned long count = (unsigned long)forms.size();
    if (count < nplurals)
      report_at(mp, PO_SEVERITY_ERROR,
                xstringprintf(libmoro_ntralato("this message has only %lu plural form, but the "
                                               "header says nplurals = %lu",
                                               "this message has only %lu plural forms, but the "
                                               "header says nplurals = %lu",
                                               count),
                              count, nplurals));
    else
      report_at(mp, PO_SEVERITY_ERROR,
                xstringprintf(libmoro_ntralato("this message has %lu plural form, but the "
                                               "header says nplurals = %lu",
                                               "this message has %lu plural forms, but the "
                                               "header says nplurals = %lu",
                                               count),
                              count, nplurals));
    errors++;
  }
  return errors;
}

// Obsolete messages are dropped first, so an obsolete header is not used. The first live header is
// kept apart for the header checks, and any later one is neither checked nor added to the list.
int check_message_list(message_list *mlp, int ignore_untranslated_messages,
                       int ignore_fuzzy_messages, int check_newlines, int check_format_strings,
                       int check_header, int check_compatibility, int check_accelerators,
                       char accelerator_char) {
  const message *header = nullptr;
  std::vector<const message *> checked;
  checked.reserve(mlp->items.size());
  for (const message *mp : mlp->items) {
    if (mp->obsolete) continue;
    if (mp->is_header()) {
      if (header == nullptr) header = mp;
      continue;
    }
    // Looks at the first form alone: a plural message whose msgstr starts with a NUL counts as
    // untranslated, even if a later form has text.
    if (ignore_untranslated_messages && (mp->msgstr.empty() || mp->msgstr[0] == '\0')) continue;
    if (ignore_fuzzy_messages && mp->is_fuzzy) continue;
    checked.push_back(mp);
  }

  // Adapts the filtered vector to the interface that check_message_views reads. It borrows the
  // vector, which lives until this function returns, and makes each view on demand.
  struct list_source : message_check_source {
    const std::vector<const message *> *messages;
    size_t count() const override { return messages->size(); }
    message_check_view at(size_t i) const override { return message_check_view_of((*messages)[i]); }
  } source;
  source.messages = &checked;
  return check_message_views(header, source, check_newlines, check_format_strings, check_header,
                             check_compatibility, check_accelerators, accelerator_char);
}

// The header and plural checks run before those of the messages, so their reports come first.
// Without check_header a null header passes unremarked.
int check_message_views(const message *header, const message_check_source &checked,
                        int check_newlines, int check_format_strings, int check_header,
                        int check_compatibility, int check_accelerators, char accelerator_char) {
  int errors = 0;
  if (check_header) {
    if (header != nullptr) errors += check_header_entry(header);
    errors += check_plural_forms(header, checked);
  }

  // Which forms are chosen for a few counts only, for the format checks.
  plural_distribution distribution;
  bool have_distribution = false;
  if (check_format_strings) {
    const plural_expression *expr;
    unsigned long nplurals;
    extract_plural_expression(header != nullptr ? header->msgstr.c_str() : nullptr, &expr,
                              &nplurals);
    // The reports of this evaluation are suppressed because check_plural_forms already gives them
    // when check_header is set; here just the outcome matters. The old handler must be put back
    // before the loop below, or every message error would be counted but not shown.
    auto saved = po_xerror;
    po_xerror = silent_xerror;
    // A distribution is used only if the evaluation found no errors. Otherwise the messages are
    // checked with a null one, so that a half-filled distribution does not steer the format
    // checks.
    have_distribution = check_plural_eval(expr, nplurals, header, &distribution) == 0;
    po_xerror = saved;
  }

  for (size_t i = 0; i < checked.count(); i++)
    errors += check_message_view(checked.at(i), have_distribution ? &distribution : nullptr,
                                 check_newlines, check_format_strings, check_compatibility,
                                 check_accelerators, accelerator_char);
  return errors;
}
