// The checks a domain goes through before it is compiled: each problem is
// reported at its message's position and counted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libtralatosrc/format.h"
#include "libtralatosrc/msgl-check.h"
#include "libtralatosrc/read-catalog.h"

namespace {

// Builds small catalogs in memory, runs check_message_list over them and compares the count it
// returns with the reports that arrive. The fixture points the global po_xerror at capture, which
// turns a position into text such as "de.po:10" and appends to the shared vector reports; SetUp
// clears that vector and TearDown puts the old handler back. Tests give their messages different
// line numbers, so a position tells which message a report belongs to.
struct report {
  int severity;
  std::string where;
  std::string text;
};
std::vector<report> reports;

// A null filename becomes an empty string, since std::string can't be built from null. The line
// number (size_t)-1 means there is none, and no colon is added.
void capture(int severity, const message *, const char *filename, size_t lineno, size_t, int,
             const char *text) {
  std::string where = filename ? filename : "";
  if (lineno != (size_t)-1) where += ":" + std::to_string(lineno);
  reports.push_back({severity, where, text});
}

const char good_header[] =
    "Project-Id-Version: demo 1.0\n"
    "PO-Revision-Date: 2024-01-01 10:00+0100\n"
    "Last-Translator: A Translator <a@example.org>\n"
    "Language-Team: German <de@example.org>\n"
    "Language: de\n"
    "MIME-Version: 1.0\n"
    "Content-Type: text/plain; charset=UTF-8\n"
    "Content-Transfer-Encoding: 8bit\n"
    "Plural-Forms: nplurals=2; plural=(n != 1);\n";

class CheckMessageList : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = po_xerror;
    po_xerror = capture;
    reports.clear();
    mlp = message_list_alloc(false);
  }
  void TearDown() override {
    po_xerror = saved;
    message_list_free(mlp, 0);
  }
  // The translation is a std::string rather than a C string because forms() puts NUL bytes inside
  // it. fmt takes effect only together with is_format. The returned pointer lets a test set
  // further flags once the message is in the list.
  message *add(const char *msgid, const char *msgid_plural, const std::string &msgstr, size_t line,
               format_index fmt = format_c, bool is_format = false) {
    source_position pos{"de.po", line};
    message *mp = message_alloc(
        std::nullopt, msgid, msgid_plural ? std::optional<std::string>(msgid_plural) : std::nullopt,
        msgstr, pos);
    if (is_format) mp->is_format[fmt] = format_yes;
    message_list_append(mlp, mp);
    return mp;
  }
  void add_header(const char *text) { add("", nullptr, std::string(text), 1); }
  int run(bool formats = true, bool header = true, bool compat = false, bool accel = false) {
    return check_message_list(mlp, false, false, true, formats, header, compat, accel, '&');
  }
  // The position must match exactly, the text only in part. An empty text_part matches any report
  // at that position, so a test can assert that a message drew none.
  bool reported(const char *where, const char *text_part) {
    for (const report &r : reports)
      if (r.where == where && r.text.find(text_part) != std::string::npos) return true;
    return false;
  }
  std::string all() {
    std::string s;
    for (const report &r : reports) s += r.where + ": " + r.text + "\n";
    return s;
  }
  void (*saved)(int, const message *, const char *, size_t, size_t, int, const char *);
  message_list *mlp;
};

// Plural forms lie one after the other with a NUL after each, so {"eins", "viele"} gives "eins",
// NUL, "viele", NUL. The NUL is added as a char because appending the literal "\0" would add
// nothing.
std::string forms(std::initializer_list<const char *> list) {
  std::string s;
  for (const char *f : list) {
    s += f;
    s += '\0';
  }
  return s;
}

TEST_F(CheckMessageList, CleanCatalogPasses) {
  add_header(good_header);
  add("%d of %s", nullptr, forms({"%d von %s"}), 10, format_c, true);
  add("%1$s to %2$s", nullptr, forms({"%2$s nach %1$s"}), 12, format_c, true);
  add("one file\n", "%d files\n", forms({"eine Datei\n", "%d Dateien\n"}), 14, format_c, true);
  add("Untranslated", nullptr, forms({""}), 16);
  // Compatibility checking stays off because it would report the plural message at de.po:14.
  EXPECT_EQ(run(true, true, false, true), 0) << all();
  EXPECT_TRUE(reports.empty()) << all();
}

TEST_F(CheckMessageList, ClassicFaultsAreReportedAtTheirMessages) {
  add_header(good_header);
  add("%d of %s", nullptr, forms({"%d von"}), 10, format_c, true);
  add("%s", nullptr, forms({"%s %s"}), 12, format_c, true);
  add("Line\n", nullptr, forms({"Zeile"}), 14);
  add("\nLine", nullptr, forms({"Zeile"}), 16);
  add("one file", "%d files", forms({"eine Datei"}), 18, format_c, true);
  // Not a format string: the directive difference is no fault.
  add("%d of %s", nullptr, forms({"von"}), 20);
  // The messages at 10 to 18 count once each. At 10 the original takes two arguments and the
  // translation one; at 12 it is the other way round.
  EXPECT_EQ(run(), 5) << all();
  EXPECT_TRUE(reported("de.po:10", "argument 2, as in 'msgid', doesn't exist in 'msgstr'"));
  EXPECT_TRUE(reported("de.po:12", "argument 2 doesn't exist in 'msgid'"));
  EXPECT_TRUE(reported("de.po:14", "do not both end with '\\n'"));
  EXPECT_TRUE(reported("de.po:16", "do not both begin with '\\n'"));
  EXPECT_TRUE(reported("de.po:18", "only 1 plural form, but the header says nplurals = 2"));
  EXPECT_FALSE(reported("de.po:20", ""));
}

TEST_F(CheckMessageList, PluralNewlinesEveryForm) {
  add_header(good_header);
  // msgid_plural and msgstr[1] lack the newline and are both compared with msgid, so it doesn't
  // help that they agree with each other.
  add("one\n", "many", forms({"eins\n", "viele"}), 10);
  EXPECT_EQ(run(), 2) << all();
  EXPECT_TRUE(reported("de.po:10", "'msgid' and 'msgid_plural' entries do not both end"));
  EXPECT_TRUE(reported("de.po:10", "'msgid' and 'msgstr[1]' entries do not both end"));
}

TEST_F(CheckMessageList, PluralsWithoutPluralFormsHeader) {
  add_header("Content-Type: text/plain; charset=UTF-8\n");
  add("one", "many", forms({"eins", "viele"}), 10);
  EXPECT_GT(run(false, true), 0);
  EXPECT_TRUE(reported("de.po:1", "lacks a header entry with \"Plural-Forms:"));
  // Without the header check the plurals are not looked at.
  reports.clear();
  EXPECT_EQ(run(false, false), 0) << all();
}

TEST_F(CheckMessageList, TooManyFormsAndBadExpression) {
  // n%10 yields 0 to 9, while nplurals=2 leaves room for 0 and 1 alone.
  add_header("Plural-Forms: nplurals=2; plural=n%10;\n");
  add("one", "many", forms({"a", "b", "c"}), 10);
  int n = run(false, true);
  EXPECT_GE(n, 2) << all();
  EXPECT_TRUE(reported("de.po:1", "plural expression can produce values as large as 9"));
  EXPECT_TRUE(reported("de.po:10", "this message has 3 plural forms"));
}

TEST_F(CheckMessageList, HeaderFields) {
  add_header(
      "Project-Id-Version: PACKAGE VERSION\n"
      "PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\n"
      "Last-Translator: FULL NAME <EMAIL@ADDRESS>\n"
      "Language-Team: LANGUAGE <LL@li.org>\n"
      "Content-Type: text/plain; charset=CHARSET\n"
      "Content-Transfer-Encoding: 8bit\n");
  // Five fields still hold their placeholder and MIME-Version is missing, which makes six.
  EXPECT_EQ(run(false, true), 6) << all();
  EXPECT_TRUE(reported("de.po:1", "header field 'Last-Translator' still has the initial"));
  EXPECT_TRUE(reported("de.po:1", "header field 'Content-Type' still has the initial"));
  EXPECT_TRUE(reported("de.po:1", "header field 'MIME-Version' missing in header"));
  // The missing Language is only a warning.
  bool language_warning = false;
  for (const report &r : reports)
    if (r.text.find("'Language' missing") != std::string::npos)
      language_warning = r.severity == PO_SEVERITY_WARNING;
  EXPECT_TRUE(language_warning);
  reports.clear();
  EXPECT_EQ(run(false, false), 0);
}

TEST_F(CheckMessageList, CompatibilityAndAccelerators) {
  add_header(good_header);
  add("one", "many", forms({"eins", "viele"}), 10);
  add("&Open", nullptr, forms({"Öffnen"}), 12);
  add("&Save", nullptr, forms({"&Spei&chern"}), 14);
  add("Salt && &Pepper", nullptr, forms({"Salz && &Pfeffer"}), 16);
  add("Fish && Chips", nullptr, forms({"Fisch und Pommes"}), 18);
  // The plural message, the missing mark and the doubled mark make three. "&&" is not a mark, so
  // "Salt && &Pepper" has exactly one, and "Fish && Chips" has none for its translation to keep.
  EXPECT_EQ(run(false, false, true, true), 3) << all();
  EXPECT_TRUE(reported("de.po:10", "plural handling is a KVO tralato extension"));
  EXPECT_TRUE(reported("de.po:12", "lacks the keyboard accelerator mark '&'"));
  EXPECT_TRUE(reported("de.po:14", "too many keyboard accelerator marks '&'"));
}

TEST_F(CheckMessageList, SkipsWhatTheCallerLeavesOut) {
  add_header(good_header);
  message *fuzzy = add("Line\n", nullptr, forms({"Zeile"}), 10);
  fuzzy->is_fuzzy = true;
  message *obsolete = add("Line2\n", nullptr, forms({"Zeile"}), 12);
  obsolete->obsolete = true;
  add("Line3\n", nullptr, forms({""}), 14);
  EXPECT_EQ(check_message_list(mlp, true, true, true, true, true, false, false, '&'), 0) << all();
  // With nothing left out the fuzzy message counts. The obsolete one and the one with an empty
  // translation still don't.
  EXPECT_EQ(check_message_list(mlp, false, false, true, true, true, false, false, '&'), 1) << all();
}

}  // namespace
