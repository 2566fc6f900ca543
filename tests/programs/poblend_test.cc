// End-to-end tests of poblend.
#include <sys/stat.h>

#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

using harness::data_path;
using harness::read_file;
using harness::run;
using harness::run_result;
using harness::temp_dir;

// The entry (blank-line separated block) of a PO text whose msgid line is
// MSGID_LINE, or "" when there is none.
std::string entry_with(const std::string &po, const std::string &msgid_line) {
  // Blocks are cut at each blank line and tested in turn, so the first match in file order is
  // returned.
  size_t start = 0;
  while (start < po.size()) {
    size_t end = po.find("\n\n", start);
    // The last block may have no blank line after it. Its end is then the end of the text, and
    // start = end + 2 moves past po.size(), which stops the loop.
    if (end == std::string::npos) end = po.size();
    std::string block = po.substr(start, end - start);
    while (!block.empty() && block.back() == '\n') block.pop_back();
    // Exactly one newline is put back, so an expected string ends the same way whether its entry
    // stood in the middle or at the end of the output.
    block += "\n";
    // The newline pins the end of the line but nothing pins its start. A line with "#~ " before
    // the msgid matches too, and the returned block then shows that the entry is obsolete.
    if (block.find(msgid_line + "\n") != std::string::npos) return block;
    start = end + 2;
  }
  return "";
}

// Lists everything but "." and "..", so backups and leftover temporary files show up in
// comparisons. A directory that can't be opened gives an empty list, which no expected list here
// equals.
std::vector<std::string> dir_entries(const std::string &dir) {
  std::vector<std::string> names;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
        names.push_back(e->d_name);
    closedir(d);
  }
  // readdir promises no order, so the names are sorted by byte value. Expected lists must be
  // written in that order, for example "def.po", "def.po~", "ref.pot".
  std::sort(names.begin(), names.end());
  return names;
}

// Ends with a blank line so that entries can be appended directly. It is a plain pointer, so a
// caller wraps it in std::string before joining it to a literal with +.
const char *const header_utf8 =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n";

TEST(PoblendMerge, ExactKeptChangedFuzzyNewEmptyVanishedObsolete) {
  run_result r = run("poblend", {"-q", data_path("poblend/def.po"), data_path("poblend/ref.pot")});
  EXPECT_EQ(r.status, 0) << r.err;
  // The output is compared byte for byte. The update tests below use the same three data files, so
  // a change to one of them changes what those tests expect as well.
  EXPECT_EQ(r.out, read_file(data_path("poblend/expected.po")));
  EXPECT_EQ(r.err, "");
}

TEST(PoblendMerge, PreviousStringsOnFuzzyEntries) {
  run_result r = run(
      "poblend", {"-q", "--previous", data_path("poblend/def.po"), data_path("poblend/ref.pot")});
  EXPECT_EQ(r.status, 0) << r.err;
  // The inputs are those of the test above, so the two expected files should differ only in what
  // --previous adds.
  EXPECT_EQ(r.out, read_file(data_path("poblend/expected-previous.po")));
}

TEST(PoblendMerge, ProgressAndStatistics) {
  run_result plain = run("poblend", {data_path("poblend/def.po"), data_path("poblend/ref.pot")});
  EXPECT_EQ(plain.status, 0);
  // Without -q the progress report goes to standard error and ends with " done.", which keeps
  // standard output usable as the catalog.
  EXPECT_NE(plain.err.find(" done.\n"), std::string::npos) << plain.err;

  // -q silences the progress report but not the statistics asked for with -v, so the counts must
  // be the whole of standard error.
  run_result v =
      run("poblend", {"-q", "-v", data_path("poblend/def.po"), data_path("poblend/ref.pot")});
  EXPECT_EQ(v.status, 0);
  // Domain counts, then merged (header, exact, plural), fuzzied, missing, obsolete.
  EXPECT_EQ(v.err, "Read 1 old + 1 reference, merged 3, fuzzied 1, missing 1, obsolete 1.\n");
}

TEST(PoblendMerge, FuzzyExactMatchKeepsItsPreviousStrings) {
  temp_dir t;
  // Both messages match the template exactly and both carry a "#|" line, but only the first is
  // fuzzy. The first keeps its flag and its old msgid. The second is a finished translation, so
  // "Older" is dropped even under --previous.
  std::string def =
      t.write("def.po", std::string(header_utf8) +
                            "#, fuzzy\n#| msgid \"Old text\"\nmsgid \"Some text\"\n"
                            "msgstr \"Etwas Text\"\n\n"
                            "#| msgid \"Older\"\nmsgid \"Plain\"\nmsgstr \"Schlicht\"\n");
  std::string ref =
      t.write("ref.pot", "msgid \"Some text\"\nmsgstr \"\"\n\nmsgid \"Plain\"\nmsgstr \"\"\n");
  run_result r = run("poblend", {"-q", "--previous", def, ref});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(entry_with(r.out, "msgid \"Some text\""),
            "#, fuzzy\n#| msgid \"Old text\"\nmsgid \"Some text\"\nmsgstr \"Etwas Text\"\n");
  EXPECT_EQ(entry_with(r.out, "msgid \"Plain\""), "msgid \"Plain\"\nmsgstr \"Schlicht\"\n");
}

TEST(PoblendMerge, FormatAndPluralMismatchesMakeEntriesFuzzy) {
  temp_dir t;
  // Each entry disagrees with its counterpart in the template in one way: a lost %s, a singular
  // that became plural, or a plural that became singular. The header declares three forms while
  // the template's plural entries have two slots, so the results show which of the two numbers is
  // used.
  std::string def =
      t.write("def.po",
              "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
              "\"Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 ? 1 : 2);\\n\"\n\n"
              "msgid \"Copy %s to disk\"\nmsgstr \"Kopiere nach Platte\"\n\n"
              "msgid \"One apple\"\nmsgstr \"Ein Apfel\"\n\n"
              "msgid \"A pear\"\nmsgid_plural \"%d pears\"\n"
              "msgstr[0] \"Gruszka\"\nmsgstr[1] \"Gruszki\"\nmsgstr[2] \"Gruszek\"\n\n"
              "msgid \"One plum\"\nmsgid_plural \"Plums\"\nmsgstr[0] \"Pflaume\"\n");
  std::string ref =
      t.write("ref.pot",
              "#, c-format\nmsgid \"Copy %s to disk\"\nmsgstr \"\"\n\n"
              "msgid \"One apple\"\nmsgid_plural \"%d apples\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n\n"
              "msgid \"A pear\"\nmsgstr \"\"\n\n"
              "msgid \"One plum\"\nmsgstr \"\"\n\n"
              "msgid \"Zzzz qqqq\"\nmsgid_plural \"Zzzz qqqqs\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n");
  run_result r = run("poblend", {"-q", def, ref});
  // An adjusted entry is marked fuzzy and not treated as an error, so the status must stay 0.
  ASSERT_EQ(r.status, 0) << r.err;
  // The translation lacks the directive the template now declares.
  EXPECT_EQ(entry_with(r.out, "msgid \"Copy %s to disk\""),
            "#, fuzzy, c-format\nmsgid \"Copy %s to disk\"\nmsgstr \"Kopiere nach Platte\"\n");
  // A singular translation is spread over the header's three forms.
  EXPECT_EQ(entry_with(r.out, "msgid \"One apple\""),
            "#, fuzzy\nmsgid \"One apple\"\nmsgid_plural \"%d apples\"\n"
            "msgstr[0] \"Ein Apfel\"\nmsgstr[1] \"Ein Apfel\"\nmsgstr[2] \"Ein Apfel\"\n");
  // Three forms for a singular message: the first one stays.
  EXPECT_EQ(entry_with(r.out, "msgid \"A pear\""),
            "#, fuzzy\nmsgid \"A pear\"\nmsgstr \"Gruszka\"\n");
  // A single form already fits a singular message.
  EXPECT_EQ(entry_with(r.out, "msgid \"One plum\""),
            "#, fuzzy\nmsgid \"One plum\"\nmsgstr \"Pflaume\"\n");
  // A new plural message gets the def catalog's number of empty forms.
  EXPECT_EQ(entry_with(r.out, "msgid \"Zzzz qqqq\""),
            "msgid \"Zzzz qqqq\"\nmsgid_plural \"Zzzz qqqqs\"\n"
            "msgstr[0] \"\"\nmsgstr[1] \"\"\nmsgstr[2] \"\"\n");

  // At the second verbosity level each adjustment is reported at its entry;
  // the status stays 0.
  run_result v = run("poblend", {"-q", "-v", "-v", def, ref});
  EXPECT_EQ(v.status, 0);
  // Verbosity adds messages on standard error and must leave the merged catalog unchanged.
  EXPECT_EQ(v.out, r.out);
  // The numbers count lines in the texts written above. The def header takes four lines and a
  // blank one, "Copy %s to disk" starts at 6, "One apple" at 9 and "A pear" at 12. In the template
  // "Zzzz qqqq" starts at 16. A line added above one of these entries shifts its number. The
  // search text begins at the file name because the real message has the temporary directory
  // before it.
  for (const char *line : {"def.po:9: this message should define plural forms\n",
                           "def.po:12: this message should not define plural forms\n",
                           "ref.pot:16: this message is used but not defined in "})
    EXPECT_NE(v.err.find(line), std::string::npos) << line << "\n" << v.err;
  EXPECT_EQ(v.err.find("def.po:17: this message should not define"), std::string::npos) << v.err;
}

TEST(PoblendMerge, ObsoleteEntryWithoutTranslationIsNotWritten) {
  temp_dir t;
  // The template keeps only "Kept", so the rest would become obsolete. "Gone" has a translation
  // and is written. "Half" has one filled form out of two, which is enough, and its empty form is
  // written along with it. "Never done" and "Bit" have nothing in any form, and "Long gone" was
  // already obsolete and empty, so these three vanish.
  std::string def = t.write("def.po", std::string(header_utf8) +
                                          "msgid \"Kept\"\nmsgstr \"Behalten\"\n\n"
                                          "msgid \"Gone\"\nmsgstr \"Weg\"\n\n"
                                          "msgid \"Never done\"\nmsgstr \"\"\n\n"
                                          "msgid \"Half\"\nmsgid_plural \"Halves\"\n"
                                          "msgstr[0] \"Hälfte\"\nmsgstr[1] \"\"\n\n"
                                          "msgid \"Bit\"\nmsgid_plural \"Bits\"\n"
                                          "msgstr[0] \"\"\nmsgstr[1] \"\"\n\n"
                                          "#~ msgid \"Long gone\"\n#~ msgstr \"\"\n");
  std::string ref = t.write("ref.pot", "msgid \"Kept\"\nmsgstr \"\"\n");
  run_result r = run("poblend", {"-q", def, ref});
  ASSERT_EQ(r.status, 0) << r.err;
  // The whole output is compared, so a dropped entry that came back anywhere would fail the test.
  EXPECT_EQ(r.out, std::string(header_utf8) +
                       "msgid \"Kept\"\nmsgstr \"Behalten\"\n\n"
                       "#~ msgid \"Gone\"\n#~ msgstr \"Weg\"\n\n"
                       "#~ msgid \"Half\"\n#~ msgid_plural \"Halves\"\n"
                       "#~ msgstr[0] \"Hälfte\"\n#~ msgstr[1] \"\"\n");
}

// "Print docs" and "Print page" share "Print ": a similarity of exactly
// 12/20, the threshold, which a candidate passes with the context looked up
// or none, and not with another.
TEST(PoblendMerge, FuzzyCandidateAtTheThresholdNeedsSameOrNoContext) {
  // Both texts have 10 characters and "docs" shares no letter with "page", so the score is 2 * 6 /
  // (10 + 10) = 0.6. New wording must keep that score, or the cases no longer sit on the limit.
  struct {
    const char *def_context;  // null: none
    const char *ref_context;
    bool taken;
  } cases[] = {
      {nullptr, nullptr, true},
      {nullptr, "menu", true},
      {"menu", "menu", true},
      {"dialog", "menu", false},
  };
  for (const auto &c : cases) {
    // A std::string can't be built from a null pointer, so a missing context is shown as "-".
    SCOPED_TRACE(std::string(c.def_context ? c.def_context : "-") + " / " +
                 (c.ref_context ? c.ref_context : "-"));
    // A null context gives no msgctxt line at all. Writing msgctxt "" instead would make a
    // different key, because PO files tell an empty context from none.
    auto ctx = [](const char *context) {
      return context ? std::string("msgctxt \"") + context + "\"\n" : std::string();
    };
    temp_dir t;
    std::string def = t.write("def.po", std::string(header_utf8) + ctx(c.def_context) +
                                            "msgid \"Print page\"\nmsgstr \"Seite drucken\"\n");
    std::string ref =
        t.write("ref.pot", ctx(c.ref_context) + "msgid \"Print docs\"\nmsgstr \"\"\n");
    run_result r = run("poblend", {"-q", def, ref});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string merged = entry_with(r.out, "msgid \"Print docs\"");
    // A taken candidate supplies only its translation, while the msgid and the context come from
    // the template. In the second case the candidate has no context, yet the merged entry carries
    // msgctxt "menu". A rejected candidate leaves an empty and unflagged entry.
    EXPECT_EQ(merged, c.taken ? "#, fuzzy\n" + ctx(c.ref_context) +
                                    "msgid \"Print docs\"\nmsgstr \"Seite drucken\"\n"
                              : ctx(c.ref_context) + "msgid \"Print docs\"\nmsgstr \"\"\n");
  }
}

TEST(PoblendMerge, FileLineTranslatorCommentIsNotAReference) {
  temp_dir t;
  // The first line has the shape of a "File: ..., line: ..." source reference but must pass
  // through as a translator's comment. The "#:" line is a real reference, so old.c:9 gives way to
  // the template's main.c:1.
  std::string def = t.write("def.po", std::string(header_utf8) +
                                          "# File: notes.txt, line: 4\n#: old.c:9\n"
                                          "msgid \"Kept\"\nmsgstr \"Behalten\"\n");
  std::string ref = t.write("ref.pot", "#: main.c:1\nmsgid \"Kept\"\nmsgstr \"\"\n");
  run_result r = run("poblend", {"-q", def, ref});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(entry_with(r.out, "msgid \"Kept\""),
            "# File: notes.txt, line: 4\n#: main.c:1\nmsgid \"Kept\"\nmsgstr \"Behalten\"\n");
}

// The Language field derived from Language-Team, or set by --lang.
TEST(PoblendHeader, LanguageField) {
  // The team name is looked up with case respected, so "French" gives fr while "french" gives an
  // empty value. The address after the name, in angle brackets or as a bare URL, is not part of
  // the lookup. An unknown team still gets a Language line, only without a value. --lang overrides
  // the team, and with neither a team nor an option no line is added.
  struct {
    const char *team_line;      // a def header line, or ""
    const char *option;         // or ""
    const char *language_line;  // expected, or "" for none
  } cases[] = {
      {"\"Language-Team: French <traduc@traduc.org>\\n\"\n", "", "\"Language: fr\\n\"\n"},
      {"\"Language-Team: French\\n\"\n", "", "\"Language: fr\\n\"\n"},
      {"\"Language-Team: Chinese (traditional) <zh@li.org>\\n\"\n", "", "\"Language: zh_TW\\n\"\n"},
      {"\"Language-Team: Austrian\\n\"\n", "", "\"Language: de_AT\\n\"\n"},
      {"\"Language-Team: french\\n\"\n", "", "\"Language: \\n\"\n"},
      {"\"Language-Team: Klingon https://kl.example.org/\\n\"\n", "", "\"Language: \\n\"\n"},
      {"\"Language-Team: French\\n\"\n", "--lang=pt_BR", "\"Language: pt_BR\\n\"\n"},
      {"", "", ""},
  };
  for (const auto &c : cases) {
    temp_dir t;
    // The fields are out of the usual order on purpose and content-type is in lower case, so that
    // the rewriting of the header can be seen in the output.
    std::string def = t.write("def.po", std::string("msgid \"\"\nmsgstr \"\"\n") + c.team_line +
                                            "\"content-type: text/plain; charset=UTF-8\\n\"\n"
                                            "\"X-Own: kept\\n\"\n"
                                            "\"Project-Id-Version: p 1\\n\"\n");
    std::string ref = t.write("ref.pot",
                              "msgid \"\"\nmsgstr \"\"\n"
                              "\"POT-Creation-Date: 2026-01-01 00:00+0000\\n\"\n"
                              "\"Content-Type: text/plain; charset=UTF-8\\n\"\n");
    // A catalog of a header alone is written only when forced.
    std::vector<std::string> args = {"-q", "--force-po"};
    // An option that isn't wanted must be left out entirely, because an empty argument would count
    // as a third input file.
    if (*c.option) args.push_back(c.option);
    args.push_back(def);
    args.push_back(ref);
    run_result r = run("poblend", args);
    ASSERT_EQ(r.status, 0) << r.err;
    // The known fields come out in a fixed order with their usual spelling, so "content-type"
    // becomes "Content-Type". The creation date is taken from the template. X-Own, which is not a
    // standard field, is kept and moves to the end.
    std::string expected = std::string("msgid \"\"\nmsgstr \"\"\n") +
                           "\"Project-Id-Version: p 1\\n\"\n"
                           "\"POT-Creation-Date: 2026-01-01 00:00+0000\\n\"\n" +
                           c.team_line + c.language_line +
                           "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                           "\"X-Own: kept\\n\"\n";
    EXPECT_EQ(r.out, expected) << c.team_line << c.option;
  }
}

TEST(PoblendHeader, TemplateWithoutHeaderGetsTheTranslationsHeaderOnlyWhenItHasOne) {
  temp_dir t;
  std::string ref = t.write("ref.pot", "msgid \"Hello world\"\nmsgstr \"\"\n");
  std::string with = t.write(
      "with.po", std::string(header_utf8) + "msgid \"Hello world\"\nmsgstr \"Hallo Welt\"\n");
  std::string without = t.write("without.po", "msgid \"Hello world\"\nmsgstr \"Hallo Welt\"\n");
  run_result a = run("poblend", {"-q", with, ref});
  ASSERT_EQ(a.status, 0) << a.err;
  // The translation's header passes through whole, with Plural-Forms and with no creation date
  // added, since the template has none to give.
  EXPECT_EQ(a.out, std::string(header_utf8) + "msgid \"Hello world\"\nmsgstr \"Hallo Welt\"\n");
  run_result b = run("poblend", {"-q", without, ref});
  ASSERT_EQ(b.status, 0) << b.err;
  // When neither input has a header, none is made up.
  EXPECT_EQ(b.out, "msgid \"Hello world\"\nmsgstr \"Hallo Welt\"\n");
}

TEST(PoblendCompendium, ExactAndFuzzyChoices) {
  temp_dir t;
  // "Open the big file" stands in both catalogs and so scores the same against "Open the big
  // files". For "Print all the pages now", with 23 characters, the def text shares 15 and scores
  // 30/38, about 0.79. The compendium text shares 19 and scores 38/42, about 0.90. The DEF- and
  // COMP- prefixes show which catalog a translation came from.
  std::string def = t.write("def.po", std::string(header_utf8) +
                                          "msgid \"Open the big file\"\nmsgstr \"DEF-open\"\n\n"
                                          "msgid \"Print all pages\"\nmsgstr \"DEF-print\"\n");
  std::string comp =
      t.write("comp.po", std::string(header_utf8) +
                             "msgid \"Open the big file\"\nmsgstr \"COMP-open\"\n\n"
                             "msgid \"Print all the pages\"\nmsgstr \"COMP-print\"\n\n"
                             "msgid \"Close the window\"\nmsgstr \"COMP-close\"\n");
  std::string ref = t.write("ref.pot",
                            "msgid \"Open the big files\"\nmsgstr \"\"\n\n"
                            "msgid \"Print all the pages now\"\nmsgstr \"\"\n\n"
                            "msgid \"Close the window\"\nmsgstr \"\"\n");
  // The compendium is the argument of -C, so def and ref remain the two input files.
  run_result r = run("poblend", {"-q", "-C", comp, def, ref});
  ASSERT_EQ(r.status, 0) << r.err;
  // Equally similar: the translator's own catalog wins.
  EXPECT_EQ(entry_with(r.out, "msgid \"Open the big files\""),
            "#, fuzzy\nmsgid \"Open the big files\"\nmsgstr \"DEF-open\"\n");
  // Strictly more similar: the compendium wins.
  EXPECT_EQ(entry_with(r.out, "msgid \"Print all the pages now\""),
            "#, fuzzy\nmsgid \"Print all the pages now\"\nmsgstr \"COMP-print\"\n");
  // Exact compendium match: taken as is.
  EXPECT_EQ(entry_with(r.out, "msgid \"Close the window\""),
            "msgid \"Close the window\"\nmsgstr \"COMP-close\"\n");
  // The def message that lost to the compendium is kept as obsolete;
  // compendium messages never are.
  EXPECT_NE(r.out.find("\n\n#~ msgid \"Print all pages\"\n#~ msgstr \"DEF-print\"\n"),
            std::string::npos)
      << r.out;
  // The def entry was used for the fuzzy match above, so it must not come back as obsolete. The
  // search text also covers the compendium's entry of the same name.
  EXPECT_EQ(r.out.find("#~ msgid \"Open"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("#~ msgid \"Close"), std::string::npos) << r.out;
}

TEST(PoblendCharset, LatinTranslationMergedWithUtf8TemplateBecomesUtf8) {
  temp_dir t;
  // The literal is split after \xd6 because a hex escape takes every hex digit that follows, and
  // the two letters f would be read as part of it. 0xd6 is the capital O with umlaut in
  // ISO-8859-1.
  std::string def = t.write("def.po",
                            "msgid \"\"\nmsgstr \"\"\n"
                            "\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
                            "msgid \"Open\"\nmsgstr \"\xd6"
                            "ffnen\"\n");
  std::string ref_utf8 = t.write("ref.pot",
                                 "msgid \"\"\nmsgstr \"\"\n"
                                 "\"Content-Type: text/plain; charset=utf-8\\n\"\n\n"
                                 "msgid \"Open\"\nmsgstr \"\"\n");
  run_result r = run("poblend", {"-q", def, ref_utf8});
  ASSERT_EQ(r.status, 0) << r.err;
  // The template spells the charset "utf-8" and the header must come out with "UTF-8". The text
  // has to change along with it: the single byte d6 becomes the pair c3 96, the UTF-8 form of
  // U+00D6. A header changed alone would leave a catalog that can't be decoded.
  EXPECT_NE(r.out.find("charset=UTF-8"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("msgstr \"\xc3\x96"
                       "ffnen\""),
            std::string::npos)
      << r.out;

  // When both files are in ISO-8859-1 there is no reason to convert, so the charset name and the
  // byte d6 both stay.
  std::string ref_latin = t.write("ref1.pot",
                                  "msgid \"\"\nmsgstr \"\"\n"
                                  "\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
                                  "msgid \"Open\"\nmsgstr \"\"\n");
  run_result k = run("poblend", {"-q", def, ref_latin});
  ASSERT_EQ(k.status, 0) << k.err;
  EXPECT_NE(k.out.find("charset=ISO-8859-1"), std::string::npos) << k.out;
  EXPECT_NE(k.out.find("msgstr \"\xd6"
                       "ffnen\""),
            std::string::npos)
      << k.out;
}

TEST(PoblendMultiDomain, EveryDomainAgainstTheFirstTemplateDomain) {
  temp_dir t;
  // Both domains hold the same msgid with different translations, so a mix-up between domains
  // would show. The template has no domain line and its one list of messages serves both.
  std::string def = t.write("def.po",
                            "domain \"one\"\n\nmsgid \"Hello there\"\nmsgstr \"Eins\"\n\n"
                            "domain \"two\"\n\nmsgid \"Hello there\"\nmsgstr \"Zwei\"\n");
  std::string ref = t.write("ref.pot", "msgid \"Hello there\"\nmsgstr \"\"\n");
  run_result r = run("poblend", {"-q", "-m", def, ref});
  ASSERT_EQ(r.status, 0) << r.err;
  // Each search spans from the domain line to the translation, so it succeeds only if the entry
  // stands directly below its own domain.
  size_t one = r.out.find("domain \"one\"\n\nmsgid \"Hello there\"\nmsgstr \"Eins\"\n");
  size_t two = r.out.find("domain \"two\"\n\nmsgid \"Hello there\"\nmsgstr \"Zwei\"\n");
  EXPECT_NE(one, std::string::npos) << r.out;
  EXPECT_NE(two, std::string::npos) << r.out;
  // The order check relies on the two checks before it: npos is the largest size_t, so a missing
  // second domain alone would pass here.
  EXPECT_LT(one, two);
}

// Generated catalogs large enough to keep several threads busy.
std::string generated_catalog(int count, bool template_side) {
  // The count of 18 words is repeated as the modulus where a word is picked, so the two must
  // change together.
  static const char *const words[] = {"open",  "file",    "the",    "save",  "document", "window",
                                      "print", "page",    "close",  "error", "cannot",   "read",
                                      "write", "network", "server", "user",  "name",     "value"};
  std::string po = header_utf8;
  // The seed is fixed, so calls for the def and the template side draw the same numbers and
  // produce matching messages. Each run of the test also sees the same catalogs.
  unsigned seed = 12345;
  // The comma operator stores the new state first and then returns bits 16 to 30 of it, a value
  // from 0 to 32767. The low bits are left out because they repeat after a short cycle in a
  // generator of this kind. The unsigned arithmetic wraps modulo 2^32, which the language defines.
  auto next = [&]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  for (int i = 0; i < count; i++) {
    std::string msgid;
    // Gives 3 to 8 words.
    int n = 3 + next() % 6;
    for (int k = 0; k < n; k++) msgid += std::string(k ? " " : "") + words[next() % 18];
    // The index keeps every msgid distinct even when two entries draw the same words. Without it a
    // duplicate message would make the catalog invalid.
    msgid += " " + std::to_string(i);
    // Drawn on both sides although only the template uses it. Skipping the draw for the def side
    // would shift its sequence, and all later messages would differ from the template's. About one
    // entry in ten gets " now" and so needs a fuzzy match.
    bool changed = next() % 10 == 0;
    if (template_side && changed) msgid += " now";
    // The template's translations are empty while the def side has "T " before the msgid. The
    // blank line after each entry lets callers append more text to the result.
    po += "msgid \"" + msgid + "\"\nmsgstr \"" + (template_side ? "" : "T " + msgid) + "\"\n\n";
  }
  return po;
}

TEST(PoblendThreads, ResultDoesNotDependOnTheThreadCount) {
  temp_dir t;
  std::string def = t.write("def.po", generated_catalog(3000, false));
  std::string ref = t.write("ref.pot", generated_catalog(3000, true));
  // OMP_NUM_THREADS is OpenMP's own setting, and the two runs differ in nothing else.
  harness::run_options one, many;
  one.env = {{"OMP_NUM_THREADS", "1"}};
  many.env = {{"OMP_NUM_THREADS", "8"}};
  run_result a = run("poblend", {"-q", def, ref}, one);
  run_result b = run("poblend", {"-q", def, ref}, many);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  // A tie between candidates that was settled by which thread finished first would show up as a
  // difference here.
  EXPECT_EQ(a.out, b.out);
  // Makes sure the fuzzy search really ran. With exact matches alone, equal outputs would say
  // little about the threads.
  EXPECT_NE(a.out.find("#, fuzzy"), std::string::npos);
}

// A template of over a mebibyte is read on a second thread while the
// translation is read: what comes out, diagnostics and status included,
// must be what reading them one after the other gives.
TEST(PoblendThreads, LargeTemplateReadBesideTheTranslationAsInOrder) {
  const std::string def_text = generated_catalog(20000, false);
  const std::string ref_text = generated_catalog(20000, true);
  // Fails openly if the generator ever produces less than the size this test depends on. 20000
  // entries reach 1048576 bytes at an average of about 52.4 bytes each.
  ASSERT_GE(ref_text.size(), (size_t)1 << 20);
  // The two faults differ in kind. This one is a syntax error, a string that runs into the end of
  // its line, while the next is well formed but defines the same message twice.
  const std::string unterminated = "msgid \"no end\nmsgstr \"\"\n";
  const std::string twice = "msgid \"twice\"\nmsgstr \"\"\n\nmsgid \"twice\"\nmsgstr \"\"\n";
  // The faults are placed so that the threads meet them at different times. An error at the
  // template's start can be found long before the translation is read, yet it must be reported as
  // in a sequential run. With the def file missing, the template's own error must be handled as it
  // is with one thread.
  struct {
    const char *what;
    std::string def, ref;
    bool def_missing;
  } cases[] = {
      {"both sound", def_text, ref_text, false},
      {"an error in each", def_text + unterminated, ref_text + twice, false},
      {"an error in the template only", def_text, ref_text + unterminated + twice, false},
      {"an error at the template's start", def_text, unterminated + ref_text, false},
      {"no translation file", "", ref_text + twice, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    temp_dir t;
    // For the missing file only a path is made and nothing is written to it, so opening it must
    // fail.
    std::string def = c.def_missing ? t.file("missing.po") : t.write("def.po", c.def);
    std::string ref = t.write("ref.pot", c.ref);
    harness::run_options one, many;
    one.env = {{"OMP_NUM_THREADS", "1"}};
    many.env = {{"OMP_NUM_THREADS", "8"}};
    // The run with one thread sets the standard, so this test spells out no messages of its own.
    // Both runs use the same paths, which keeps the file names in their diagnostics equal.
    run_result a = run("poblend", {"-q", def, ref}, one);
    run_result b = run("poblend", {"-q", def, ref}, many);
    EXPECT_EQ(b.status, a.status);
    EXPECT_EQ(b.err, a.err);
    EXPECT_EQ(b.out, a.out);
    // Guards against cases that agree for the wrong reason: the sound pair must succeed and each
    // faulty one must fail. c.what is a char pointer, so it is turned into a std::string to
    // compare the text and not the address.
    EXPECT_EQ(a.status == 0, std::string(c.what) == "both sound") << a.err;
  }
}

// --------------------------------------------------------------------------
// Update mode.

TEST(PoblendUpdate, RewritesInPlaceWithBackups) {
  // With neither option nor variable a simple backup with "~" is made. VERSION_CONTROL can turn
  // backups off, --suffix and SIMPLE_BACKUP_SUFFIX change the ending, and an empty suffix variable
  // counts as unset. A numbered backup starts at ".~1~". Each files_after list must be in the
  // sorted order that dir_entries returns.
  struct {
    std::vector<std::string> options;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> files_after;
  } cases[] = {
      {{}, {}, {"def.po", "def.po~", "ref.pot"}},
      {{}, {{"VERSION_CONTROL", "none"}}, {"def.po", "ref.pot"}},
      {{"--backup=simple"}, {}, {"def.po", "def.po~", "ref.pot"}},
      {{"--backup=simple", "--suffix=.old"}, {}, {"def.po", "def.po.old", "ref.pot"}},
      {{"--backup=simple"},
       {{"SIMPLE_BACKUP_SUFFIX", ".bak"}},
       {"def.po", "def.po.bak", "ref.pot"}},
      {{"--backup=simple"}, {{"SIMPLE_BACKUP_SUFFIX", ""}}, {"def.po", "def.po~", "ref.pot"}},
      {{"--backup=numbered"}, {}, {"def.po", "def.po.~1~", "ref.pot"}},
      {{"--backup=none"}, {}, {"def.po", "ref.pot"}},
  };
  std::string original = read_file(data_path("poblend/def.po"));
  for (const auto &c : cases) {
    temp_dir t;
    std::string def = t.write("def.po", original);
    std::string ref = t.write("ref.pot", read_file(data_path("poblend/ref.pot")));
    std::vector<std::string> args = {"-q", "-U"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(def);
    args.push_back(ref);
    harness::run_options o;
    o.env = c.env;
    // A variable the case doesn't set is removed from the child's environment. Otherwise a setting
    // in the shell of whoever runs the tests would change the name of the backup.
    for (const char *name : {"VERSION_CONTROL", "SIMPLE_BACKUP_SUFFIX"})
      if (std::none_of(c.env.begin(), c.env.end(), [&](const auto &e) { return e.first == name; }))
        o.unset_env.push_back(name);
    run_result r = run("poblend", args, o);
    ASSERT_EQ(r.status, 0) << r.err;
    // In update mode the catalog goes to the file, so standard output must stay empty.
    EXPECT_EQ(r.out, "");
    // The file must hold exactly what the same merge prints without -U.
    EXPECT_EQ(read_file(def), read_file(data_path("poblend/expected.po")));
    EXPECT_EQ(dir_entries(t.path()), c.files_after) << c.options.size();
    // Any name besides the two inputs is the backup, and it must hold the bytes from before the
    // update, not the merged text.
    for (const std::string &f : c.files_after)
      if (f != "def.po" && f != "ref.pot") {
        EXPECT_EQ(read_file(t.file(f)), original);
      }
  }
}

// A live entry with an obsolete twin of the same key: the merged catalog
// holds the key once, whether the template still has it or not, so that
// the result (and the updated file) still compiles.
TEST(PoblendMerge, ObsoleteTwinNeverDuplicatesAKey) {
  temp_dir t;
  // "kept" is in the template and "gone" is not, and each has a live entry as well as an obsolete
  // one. In both cases the live translation must survive: "behalten" and "weg", never "alt".
  std::string def = t.write("def.po", std::string(header_utf8) +
                                          "msgid \"kept\"\nmsgstr \"behalten\"\n\n"
                                          "msgid \"gone\"\nmsgstr \"weg\"\n\n"
                                          "#~ msgid \"kept\"\n#~ msgstr \"alt\"\n\n"
                                          "#~ msgid \"gone\"\n#~ msgstr \"alt\"\n");
  std::string ref = t.write("ref.pot", std::string(header_utf8) + "msgid \"kept\"\nmsgstr \"\"\n");
  run_result r = run("poblend", {"-q", "-U", "--backup=off", def, ref});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string out = read_file(def);
  for (const char *key : {"\"kept\"", "\"gone\""}) {
    // The key is searched with its quotes and must occur once in the whole file, obsolete entries
    // included. The translations used here contain neither quoted key, so they can't add a hit.
    size_t first = out.find(key);
    ASSERT_NE(first, std::string::npos) << key << "\n" << out;
    EXPECT_EQ(out.find(key, first + 1), std::string::npos) << key << "\n" << out;
  }
  EXPECT_NE(out.find("msgid \"kept\"\nmsgstr \"behalten\""), std::string::npos) << out;
  EXPECT_NE(out.find("#~ msgid \"gone\"\n#~ msgstr \"weg\""), std::string::npos) << out;
  // The compiler serves as an independent check that the updated file is a valid catalog.
  r = run("pocompile", {"-o", t.file("de.mo"), def});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(PoblendUpdate, UpToDateFileIsNotTouched) {
  temp_dir t;
  // Starts from the finished result of the merge, so a second merge has nothing to change.
  std::string def = t.write("def.po", read_file(data_path("poblend/expected.po")));
  // Only the template's creation date differs.
  std::string pot = read_file(data_path("poblend/ref.pot"));
  // The new date has the same 16 characters as the old one. If the data file loses that date, find
  // returns npos and replace throws, so the test can't pass without a real difference.
  pot.replace(pot.find("2025-06-01 10:00"), 16, "2025-07-07 07:07");
  std::string ref = t.write("ref.pot", pot);
  struct stat before, after;
  ASSERT_EQ(stat(def.c_str(), &before), 0);
  run_result r = run("poblend", {"-q", "-U", "--backup=numbered", def, ref});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(stat(def.c_str(), &after), 0);
  // A file replaced by a new one would have another inode, and one rewritten in place would have
  // another modification time. Both are checked because either way of writing would upset build
  // tools that compare timestamps.
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  // A numbered backup was asked for, so a "def.po.~1~" here would mean that the update went ahead.
  EXPECT_EQ(dir_entries(t.path()), (std::vector<std::string>{"def.po", "ref.pot"}));
}

TEST(PoblendUpdate, WritesBackToTheFileFoundInTheSearchDirectory) {
  temp_dir t;
  mkdir(t.file("po").c_str(), 0755);
  // "de" on the command line has no directory and no extension, so the program has to find
  // po/de.po by itself. The result must go back to that file and not to a new "de" in the working
  // directory.
  std::string def = t.write("po/de.po", read_file(data_path("poblend/def.po")));
  t.write("po/ref.pot", read_file(data_path("poblend/ref.pot")));
  harness::run_options o;
  // The search directory "po" is relative, so the program must run in the temporary directory for
  // it to be found.
  o.cwd = t.path();
  o.env = {{"VERSION_CONTROL", "off"}};
  run_result r = run("poblend", {"-q", "-U", "-D", "po", "de", "ref.pot"}, o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(def), read_file(data_path("poblend/expected.po")));
  // With backups off, the directory must hold the same two names as before. A third would be a
  // stray copy of the result.
  EXPECT_EQ(dir_entries(t.file("po")), (std::vector<std::string>{"de.po", "ref.pot"}));
}

TEST(PoblendUpdate, FailuresLeaveTheTranslationUntouched) {
  // The first two cases fail while parsing, one in each input. The other two fail over the
  // charset: one name is unknown, and the bytes ff fe are not valid EUC-JP. In both, the text has
  // bytes outside ASCII and the template is in UTF-8, so the merge can't do without a conversion.
  struct {
    const char *name;
    std::string def, ref;
  } cases[] = {
      {"syntax error in template", std::string(header_utf8) + "msgid \"a\"\nmsgstr \"b\"\n",
       "msgid \"a\"\nmsgstr\n"},
      {"syntax error in translation", std::string(header_utf8) + "msgid \"a\"\nmsgstr \"b\n",
       "msgid \"a\"\nmsgstr \"\"\n"},
      {"unknown charset",
       "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=NO-SUCH-SET\\n\"\n\n"
       "msgid \"a\"\nmsgstr \"\xe9\"\n",
       std::string(header_utf8) + "msgid \"a\"\nmsgstr \"\"\n"},
      {"unconvertible text",
       "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=EUC-JP\\n\"\n\n"
       "msgid \"a\"\nmsgstr \"\xff\xfe\"\n",
       std::string(header_utf8) + "msgid \"a\"\nmsgstr \"\"\n"},
  };
  for (const auto &c : cases) {
    temp_dir t;
    std::string def = t.write("def.po", c.def);
    std::string ref = t.write("ref.pot", c.ref);
    run_result r = run("poblend", {"-q", "-U", "--backup=simple", def, ref});
    EXPECT_EQ(r.status, 1) << c.name;
    // Only the presence of a message is checked, since the wording differs from case to case.
    EXPECT_NE(r.err, "") << c.name;
    // The file must keep its exact bytes, because in update mode it may be the translator's only
    // copy.
    EXPECT_EQ(read_file(def), c.def) << c.name;
    // Even with --backup=simple neither a backup nor a temporary file may remain after a failure.
    EXPECT_EQ(dir_entries(t.path()), (std::vector<std::string>{"def.po", "ref.pot"})) << c.name;
  }
}

TEST(PoblendUpdate, PropertiesInputIsWrittenBackAsProperties) {
  temp_dir t;
  std::string def = t.write("def.properties", "greeting=Hallo\n");
  std::string ref = t.write("ref.properties", "greeting=\nfarewell=\n");
  run_result r = run("poblend", {"-q", "-U", "-P", def, ref});
  ASSERT_EQ(r.status, 0) << r.err;
  // In update mode the file must keep its own syntax. Finding "greeting=Hallo" shows that the
  // translation survived, and the absence of "msgid" shows that the file wasn't turned into a PO
  // catalog.
  std::string out = read_file(def);
  EXPECT_NE(out.find("greeting=Hallo"), std::string::npos) << out;
  EXPECT_EQ(out.find("msgid"), std::string::npos) << out;
}

// --------------------------------------------------------------------------
// Command line.

TEST(PoblendCommandLine, UsageErrors) {
  temp_dir t;
  std::string def = t.write("def.po", std::string(header_utf8));
  std::string ref = t.write("ref.pot", std::string(header_utf8));
  // hint tells whether the pointer to --help must follow the message. It does for wrong file
  // counts, unknown options and options that need --update, but not for pairs that exclude each
  // other. In the last case -V comes after an unknown option, and the error must win over the
  // version text.
  struct {
    std::vector<std::string> args;
    std::string message;
    bool hint;
  } cases[] = {
      {{}, "poblend: no input files given\n", true},
      {{def}, "poblend: exactly 2 input files required\n", true},
      {{def, ref, ref}, "poblend: exactly 2 input files required\n", true},
      {{"--suffix=.old", def, ref}, "poblend: --suffix is only valid with --update\n", true},
      {{"--backup=t", def, ref}, "poblend: --backup is only valid with --update\n", true},
      {{"-U", "--color", def, ref},
       "poblend: --update and --color are mutually exclusive\n",
       false},
      {{"-U", "--color=always", def, ref},
       "poblend: --update and --color are mutually exclusive\n",
       false},
      {{"-U", "-o", t.file("out.po"), def, ref},
       "poblend: --update and --output-file are mutually exclusive\n",
       false},
      {{"-s", "-F", def, ref},
       "poblend: --sort-output and --sort-by-file are mutually exclusive\n",
       false},
      {{"--no-such-option", "-V"}, "unrecognized option '--no-such-option'", true},
  };
  for (const auto &c : cases) {
    run_result r = run("poblend", c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Compares presence with the expected flag, so a hint that appears where none belongs fails as
    // well.
    EXPECT_EQ(r.err.find("Try 'poblend --help' for more information.") != std::string::npos, c.hint)
        << r.err;
  }
}

TEST(PoblendCommandLine, VersionAndHelp) {
  // Three operands would be an error in a merge, so this shows that -V is acted on before the
  // input files are counted.
  run_result v = run("poblend", {"-V", "a", "b", "c"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out.rfind("poblend (KVO tralato-tools) ", 0), 0u) << v.out;
  run_result h = run("poblend", {"--help"});
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.out.rfind("Usage: poblend [OPTION] def.po ref.pot\n\nMerges two Uniforum", 0), 0u);
  // Matches the last option together with the line after it, so it also checks where the option
  // list ends.
  EXPECT_NE(h.out.find("  -q, --quiet, --silent       suppress progress indicators\n\nReport bugs"),
            std::string::npos);
  // The version text is printed even though --help comes first, so the order of the two options
  // doesn't matter.
  run_result both = run("poblend", {"--help", "--version"});
  EXPECT_EQ(both.out.rfind("poblend (KVO", 0), 0u);
}

TEST(PoblendCommandLine, WidthOption) {
  temp_dir t;
  std::string def =
      t.write("def.po", "msgid \"aaaa bbbb cccc dddd\"\nmsgstr \"eeee ffff gggg hhhh\"\n");
  std::string ref = t.write("ref.pot", "msgid \"aaaa bbbb cccc dddd\"\nmsgstr \"\"\n");
  // "20x" is read as 20. The line msgid "aaaa bbbb cccc dddd" takes 8 + 19 = 27 columns, more than
  // 20, so the string is wrapped: an empty first line, then the pieces.
  run_result narrow = run("poblend", {"-q", "-w", "20x", def, ref});
  ASSERT_EQ(narrow.status, 0);
  EXPECT_NE(narrow.out.find("msgid \"\"\n\"aaaa "), std::string::npos) << narrow.out;
  // "x20" has no leading digits, so the option has no effect and the message stays on one line at
  // the default width.
  run_result ignored = run("poblend", {"-q", "-w", "x20", def, ref});
  ASSERT_EQ(ignored.status, 0);
  EXPECT_NE(ignored.out.find("msgid \"aaaa bbbb cccc dddd\"\n"), std::string::npos);
  // A negative width is read as a number but refused, so unlike "x20" it ends the run with status
  // 1.
  run_result negative = run("poblend", {"-q", "-w", "-5", def, ref});
  EXPECT_EQ(negative.status, 1);
}

}  // namespace
