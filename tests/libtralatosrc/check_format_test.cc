// The comparison of an original's directives with a translation's, per
// kind: the classic translation faults are caught, legitimate reorderings
// are not.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "libtralatosrc/format.h"
#include "libtralatosrc/plural-exp.h"

namespace {

// Collects the reports of the checker across calls. Nothing empties it automatically, so a test
// that looks at its contents must clear it before the check.
std::vector<std::string> logged;
// Has the signature of the checker's logger callback. The context argument is unused; a report
// longer than 1023 characters is truncated, which matters if a test looks for text near its end.
void collecting_logger(void *, const char *format, ...) {
  va_list args;
  va_start(args, format);
  char buf[1024];
  vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  logged.push_back(buf);
}

// One msgid and its translation, checked for one format kind. With report_has left null, the
// wording of the report is not examined.
struct check_case {
  format_index kind;
  const char *msgid;
  const char *msgstr;
  bool fault;
  const char *report_has = nullptr;
};

// Most kinds appear with a harmless change and with a fault. Faults are arguments missing, added
// or of another type; reordering is fine once positions are given, as in "in %2$s: %1$d", while
// plain "%s ... %d" swaps the types of arguments 1 and 2. Some changes are accepted in one
// direction only: for Python %(n)d may become %(n)s, since %s takes any value, but not the
// reverse. In the same way {0,number} may become {0} in Java.
const check_case single_cases[] = {
    {format_c, "%d files in %s", "%d Dateien in %s", false},
    {format_c, "%d files in %s", "%d Dateien", true, "argument 2, as in 'msgid', doesn't exist"},
    {format_c, "%d files in %s", "%d Dateien in %s %s", true,
     "argument 3 doesn't exist in 'msgid'"},
    {format_c, "%d files in %s", "%s Dateien in %d", true, "are not the same"},
    {format_c, "%1$d files in %2$s", "in %2$s: %1$d Dateien", false},
    {format_c, "%d files in %s", "in %2$s: %1$d Dateien", false},
    {format_c, "%ld bytes", "%d Bytes", true, "are not the same"},
    {format_c, "%<PRId64> bytes", "%<PRId64> Bytes", false},
    {format_c, "%<PRId64> bytes", "%lld Bytes", true},
    {format_c, "%s", "50%", true, "not a valid C format string"},
    {format_c, "%u%%", "%d %%", false},
    // The C library takes a position on %m, which consumes no argument.
    {format_c, "%1$s: %2$s: %m", "%2$s (%1$s): %7$m", false},
    {format_c, "%1$s: %m", "%2$s: %7$m", true},
    {format_objc, "%@ and %d", "%d und %@", true},
    {format_objc, "%1$@ and %2$d", "%2$d und %1$@", false},
    {format_sh, "$USER in $HOME", "$HOME von ${USER}", false},
    {format_sh, "$USER in $HOME", "$HOME", true},
    {format_sh, "$USER", "$USER $PATH", true, "'PATH' doesn't exist"},
    {format_python, "%(n)d of %(total)d", "%(total)d: %(n)d", false},
    {format_python, "%(n)d of %(total)d", "%(n)d", true},
    {format_python, "%(n)d", "%(n)s", false},
    {format_python, "%(n)s", "%(n)d", true},
    {format_python, "%s and %s", "%s", true},
    {format_python, "%(n)s", "%s", true, "mapping"},
    {format_python_brace, "{name} has {n}", "{n}: {name}", false},
    {format_python_brace, "{name} has {n}", "{n}: {nom}", true},
    {format_lisp, "~A has ~D item~:P", "~A hat ~D Teil~:P", false},
    {format_lisp, "~A has ~D item~:P", "~D hat ~A", true, "argument 1"},
    {format_lisp, "~A and ~A", "~A", true},
    {format_lisp, "~:[no~;yes~] ~A", "~A ~:[nein~;ja~]", true},
    {format_scheme, "~a: ~d", "~a: ~d", false},
    {format_qlisp, "%s: %d", "%2$d: %1$s", false},
    {format_librep, "%s: %d", "%d: %s", true},
    {format_smalltalk, "%1 of %2", "%2 von %1", false},
    {format_smalltalk, "%1 of %2", "%1 von %3", true},
    {format_java, "{0} of {1}", "{1} von {0}", false},
    {format_java, "{0} of {1}", "{0} von {2}", true, "argument 2 doesn't exist"},
    {format_java, "{0,number} files", "{0} Dateien", false},
    {format_java, "{0,date} files", "{0,number} Dateien", true},
    {format_csharp, "{0} of {1:N2}", "{1,5} von {0}", false},
    {format_csharp, "{0} of {1}", "{0} von", true, "argument 1, as in 'msgid'"},
    {format_awk, "%s: %d", "%s: %d", false},
    {format_awk, "%s: %d", "%d: %s", true},
    {format_pascal, "%s has %d", "%1:d hat %0:s", false},
    {format_pascal, "%s has %d", "%d hat %s", true},
    {format_ycp, "%1 of %2", "%2 von %1", false},
    {format_ycp, "%1 of %2", "%1", true},
    {format_tcl, "%s is %d", "%2$d ist %1$s", false},
    {format_tcl, "%s is %d", "%s ist %s", true},
    {format_perl, "%s is %d", "%2$d ist %1$s", false},
    {format_perl_brace, "{name} is {age}", "{age}: {name}", false},
    {format_perl_brace, "{name} is {age}", "{name} ist {alter}", true},
    {format_php, "%s is %d", "%2$d ist %1$s", false},
    {format_php, "%s is %d", "%d ist %s", true},
    {format_zorc_internal, "%qs is %<%D%>", "%<%D%> ist %qs", true},
    {format_zorc_internal, "%1$qs is %2$D", "%2$D ist %1$qs", false},
    {format_zorf_internal, "%s at %L", "%s bei %L", false},
    {format_zorf_internal, "%s at %L", "%s", true},
    {format_qt, "%1 of %2", "%2 von %1", false},
    {format_qt, "%1 of %2", "%1", true},
    {format_qt, "%1", "%1 %2", true},
    {format_kde, "%1 of %2", "%2 von %1", false},
    {format_kde, "%1 of %2", "%2", true},
    {format_boost, "%1% of %2%", "%2% von %1%", false},
    {format_boost, "%1% of %2%", "%1%", true},
    {format_lua, "%s: %d", "%s: %d", false},
    {format_lua, "%s: %d", "%s", true},
    {format_javascript, "%s: %d", "%s: %d", false},
    {format_javascript, "%1$s: %2$d", "%2$d: %1$s", false},
    {format_javascript, "%s: %d", "%d: %s", true},
};

TEST(CheckFormat, SingularMessages) {
  for (const check_case &c : single_cases) {
    SCOPED_TRACE(std::string(format_language[c.kind]) + ": \"" + c.msgid + "\" -> \"" + c.msgstr +
                 "\"");
    logged.clear();
    std::string msgstr(c.msgstr);
    // The length passed includes the terminating NUL, because a msgstr is a run of NUL-terminated
    // forms. The null msgid_plural and the null distribution make this a message without plural.
    int problems =
        check_msgid_msgstr_format_i(c.msgid, nullptr, msgstr.c_str(), msgstr.size() + 1, c.kind,
                                    argument_range(), nullptr, collecting_logger, nullptr);
    // The returned count and the log are checked separately, so a fault that is counted but not
    // reported fails too, and so does the opposite.
    EXPECT_EQ(problems > 0, c.fault);
    EXPECT_EQ(!logged.empty(), c.fault);
    if (c.report_has != nullptr) {
      bool found = false;
      // The expected text may be in any of the reports, not just the first.
      for (const std::string &l : logged) found |= l.find(c.report_has) != std::string::npos;
      EXPECT_TRUE(found) << (logged.empty() ? "" : logged[0]);
    }
  }
}

// "100%" ends in an incomplete directive, so there is nothing to compare against. The result is 0
// even though the translation has a %s that the original lacks.
TEST(CheckFormat, InvalidOriginalIsNotChecked) {
  std::string msgstr = "%s";
  EXPECT_EQ(
      check_msgid_msgstr_format_i("100%", nullptr, msgstr.c_str(), msgstr.size() + 1, format_c,
                                  argument_range(), nullptr, collecting_logger, nullptr),
      0);
}

TEST(CheckFormat, PluralFormsFollowTheDistribution) {
  // Russian-like: form 0 for 1, 21, 31...; form 1 for 2-4, 22-24...; form 2
  // for the rest.  Every form is used often, so every form needs %d.
  const plural_expression *ru;
  unsigned long n;
  // Parses the header line into an expression and stores the number of forms in n.
  // check_plural_eval then fills the distribution from both, so it has to run before any check
  // that uses the distribution.
  extract_plural_expression(
      "Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
      "(n%100<10 || n%100>=20) ? 1 : 2);\n",
      &ru, &n);
  plural_distribution dist;
  ASSERT_EQ(check_plural_eval(ru, n, nullptr, &dist), 0);
  // The first operand is made a std::string so that + appends; adding '\0' to a bare literal would
  // be pointer arithmetic. forms.size() then counts the three NULs, and the checker receives all
  // three forms.
  std::string forms = std::string("%d fayl") + '\0' + "%d fayla" + '\0' + "faylov" + '\0';
  logged.clear();
  // Forms 0 and 1 contain %d; "faylov" does not and accounts for the single fault, which the
  // report below must attribute to msgstr[2].
  EXPECT_EQ(
      check_msgid_msgstr_format_i("one file", "%d files", forms.data(), forms.size(), format_c,
                                  argument_range(), &dist, collecting_logger, nullptr),
      1);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("msgstr[2]"), std::string::npos) << logged[0];

  // German: form 0 is only for 1 and may leave the number out.
  const plural_expression *de;
  extract_plural_expression("Plural-Forms: nplurals=2; plural=(n != 1);\n", &de, &n);
  plural_distribution ddist;
  ASSERT_EQ(check_plural_eval(de, n, nullptr, &ddist), 0);
  std::string de_forms = std::string("eine Datei") + '\0' + "%d Dateien" + '\0';
  EXPECT_EQ(
      check_msgid_msgstr_format_i("one file", "%d files", de_forms.data(), de_forms.size(),
                                  format_c, argument_range(), &ddist, collecting_logger, nullptr),
      0);
  // But not the form used for many counts.
  std::string bad = std::string("%d Datei") + '\0' + "Dateien" + '\0';
  // The roles are reversed here: form 0 has its %d and passes, but form 1 serves 0, 2, 3 and so
  // on, and without the number those counts could not be told apart.
  EXPECT_EQ(check_msgid_msgstr_format_i("one file", "%d files", bad.data(), bad.size(), format_c,
                                        argument_range(), &ddist, collecting_logger, nullptr),
            1);
  // With a range that holds the count 1 once, the rule is the same; with a
  // range of counts that never select form 0 twice either.
  argument_range r{0, 5};
  EXPECT_EQ(check_msgid_msgstr_format_i("one file", "%d files", de_forms.data(), de_forms.size(),
                                        format_c, r, &ddist, collecting_logger, nullptr),
            0);
  // An extra directive is a fault in any form.
  std::string extra = std::string("eine Datei %s") + '\0' + "%d Dateien" + '\0';
  EXPECT_EQ(
      check_msgid_msgstr_format_i("one file", "%d files", extra.data(), extra.size(), format_c,
                                  argument_range(), &ddist, collecting_logger, nullptr),
      1);
}

// A form that the formula picks for a few counts only may leave directives
// out; never add one, change a type or skip a numbered one.
struct plural_case {
  const char *formula;
  unsigned long form;  // the form given the translation; the others are full
  // An empty range, written {} in the table, places no limit on the counts.
  argument_range range;
  const char *translation;
  bool fault;
};

// The plural msgid of these cases: argument 1 is a number, argument 2 a string. The next line is a
// correct translation that fills the forms not under test.
const char *const segments = "%u segments (the largest is %s).";
const char *const full = "%u segments (le plus grand est %s).";
const char *const words = "un segment.";
// Leaves out argument 2, the last one. That is acceptable in a lenient form, because what remains
// is still a prefix of the original's arguments.
const char *const number_only = "dans %u segment.";
// The unnumbered %s consumes argument 1, which the original prints with %u. Dropping the number in
// this way is therefore a type error and not merely an omission, and it stays a fault even in a
// lenient form.
const char *const string_first = "un segment (le plus grand est %s).";
const char *const extra = "%u segment %s %s.";
// Uses both arguments by position, so it has to pass in lenient and strict forms alike.
const char *const reordered = "(%2$s) %1$u segments.";
const char *const fr = "nplurals=2; plural=(n > 1);";
const char *const de = "nplurals=2; plural=(n != 1);";
const char *const one = "nplurals=1; plural=0;";
// Forms 0 and 1 are picked by one count each, form 2 by 3 to 6, form 3 by 7 to 10, and form 4 by
// the rest, 0 included.
const char *const ga =
    "nplurals=5; plural=n==1 ? 0 : n==2 ? 1 : (n>2 && n<7) ? 2 : (n>6 && n<11) ? 3 : 4;";
const char *const ru =
    "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) "
    "? 1 : 2);";

// The range rows can be traced by hand. For ru with 0 to 5, form 0 is picked by 1 alone, so it
// becomes lenient although it is strict without a range. For fr form 1, the range 1 to 2 leaves
// just the count 2, but 0 to 10 leaves the nine counts 2 to 10 and the form is strict again. The
// row "%2$s." is the gap: it uses argument 2 and skips argument 1.
const plural_case plural_cases[] = {
    // Form 0 of "n > 1" covers 0 and 1, of "n != 1" only 1: lenient.
    {fr, 0, {}, number_only, false},
    {fr, 0, {}, words, false},
    {de, 0, {}, number_only, false},
    {de, 0, {}, words, false},
    {ga, 0, {}, words, false},
    {ga, 1, {}, words, false},
    // Lenient is still no licence for more, another type or a gap.
    {fr, 0, {}, extra, true},
    {fr, 0, {}, string_first, true},
    {de, 0, {}, "%2$s.", true},
    {fr, 0, {}, reordered, false},
    // Forms picked for many counts, and a catalog with one form: strict.
    {fr, 1, {}, number_only, true},
    {de, 1, {}, words, true},
    {one, 0, {}, number_only, true},
    {ga, 2, {}, number_only, true},  // 3 to 6
    {ru, 0, {}, number_only, true},  // 1, 21, 31, ...
    {ru, 2, {}, reordered, false},
    // A range narrows what "few" counts.
    {ru, 0, {0, 5}, number_only, false},
    {fr, 1, {1, 2}, words, false},
    {fr, 1, {0, 10}, words, true},
    {de, 0, {0, 100}, words, false},
};

// Builds a complete msgstr for each row, with the translation under test in one form and the
// correct text in the others. The distribution is computed anew from the row's formula, since it
// decides which forms are lenient.
TEST(CheckFormat, FormsForFewCountsAreCheckedLeniently) {
  for (const plural_case &c : plural_cases) {
    SCOPED_TRACE(std::string(c.formula) + " form " + std::to_string(c.form) + " range " +
                 std::to_string(c.range.min) + ".." + std::to_string(c.range.max) + ": \"" +
                 c.translation + "\"");
    const plural_expression *expr;
    unsigned long nplurals;
    extract_plural_expression((std::string("Plural-Forms: ") + c.formula + "\n").c_str(), &expr,
                              &nplurals);
    plural_distribution dist;
    ASSERT_EQ(check_plural_eval(expr, nplurals, nullptr, &dist), 0);
    std::string forms;
    // The number of forms comes from the parsed header and not from the table, so the msgstr
    // always has as many forms as the formula declares.
    for (unsigned long j = 0; j < nplurals; j++)
      forms += std::string(j == c.form ? c.translation : full) + '\0';
    logged.clear();
    int problems = check_msgid_msgstr_format_i("%u segment (the largest is %s).", segments,
                                               forms.data(), forms.size(), format_c, c.range, &dist,
                                               collecting_logger, nullptr);
    // An exact count, not just "some fault": a 2 would mean that one of the correct forms was
    // reported as well.
    EXPECT_EQ(problems, c.fault ? 1 : 0);  // the full forms never count
  }
}

// Kinds marked yes or possible are both checked, and their faults are added up. "%d" is a valid
// string for C and for Python but clashes with the %s of the original, one fault for each. A check
// for sh would add another for the lost $HOME, so the total of 2 also shows that format_no is
// respected.
TEST(CheckFormat, AllPossibleKindsAreChecked) {
  format_flag flags[NFORMATS] = {};
  flags[format_c] = format_yes;
  flags[format_python] = format_possible;
  flags[format_sh] = format_no;
  std::string msgstr = "%d";  // fine for c, fine for python, not checked for sh
  logged.clear();
  EXPECT_EQ(check_msgid_msgstr_format("%s $HOME", nullptr, msgstr.c_str(), msgstr.size() + 1, flags,
                                      argument_range(), nullptr, collecting_logger, nullptr),
            2);
}

}  // namespace
