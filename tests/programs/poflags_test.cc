// End-to-end tests of poflags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

using harness::run;
using harness::run_options;
using harness::run_result;
using harness::temp_dir;

// The entries differ in the attributes the options test: "done" is translated, "apple" is a fuzzy
// plural with a previous msgid, "open" is untranslated, "file" has only its second form filled,
// "old" is obsolete and fuzzy, "gone" is just obsolete. The tests below expect these ids in this
// order, so a new entry changes their tables.
const char *const catalog =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Project-Id-Version: demo 1.0\\n\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\n"
    "#: a.c:1\n"
    "msgid \"done\"\n"
    "msgstr \"fertig\"\n"
    "\n"
    "#, fuzzy\n"
    "#| msgid \"an apple\"\n"
    "msgid \"apple\"\n"
    "msgid_plural \"apples\"\n"
    "msgstr[0] \"Apfel\"\n"
    "msgstr[1] \"Äpfel\"\n"
    "\n"
    "msgid \"open\"\n"
    "msgstr \"\"\n"
    "\n"
    "msgid \"file\"\n"
    "msgid_plural \"files\"\n"
    "msgstr[0] \"\"\n"
    "msgstr[1] \"Dateien\"\n"
    "\n"
    "#, fuzzy\n"
    "#~ msgid \"old\"\n"
    "#~ msgstr \"alt\"\n"
    "\n"
    "#~ msgid \"gone\"\n"
    "#~ msgstr \"weg\"\n";

// The msgid lines of a PO text, obsolete ones with their "#~ " prefix.
std::vector<std::string> msgids(const std::string &po) {
  std::vector<std::string> ids;
  size_t p = 0;
  while (p < po.size()) {
    size_t e = po.find('\n', p);
    // A last line without a newline ends at the end of the text. If e stayed npos, e + 1 would
    // wrap to 0 and the scan would start over without end.
    if (e == std::string::npos) e = po.size();
    std::string line = po.substr(p, e - p);
    // rfind with position 0 tests for a prefix. The space after msgid shuts out msgid_plural, and
    // "#| msgid" lines match neither prefix. The whole line is stored, so an obsolete entry stays
    // distinct from a live one with the same id.
    if (line.rfind("msgid ", 0) == 0 || line.rfind("#~ msgid ", 0) == 0) ids.push_back(line);
    p = e + 1;
  }
  return ids;
}

TEST(Poflags, RemovalByAttributes) {
  temp_dir dir;
  std::string in = dir.write("in.po", catalog);
  struct {
    std::vector<std::string> options;
    std::vector<std::string> kept;
  } cases[] = {
      {{},
       {"msgid \"\"", "msgid \"done\"", "msgid \"apple\"", "msgid \"open\"", "msgid \"file\"",
        "#~ msgid \"old\"", "#~ msgid \"gone\""}},
      // A plural whose first form is empty counts as untranslated.
      {{"--translated"},
       {"msgid \"\"", "msgid \"done\"", "msgid \"apple\"", "#~ msgid \"old\"",
        "#~ msgid \"gone\""}},
      {{"--untranslated"}, {"msgid \"\"", "msgid \"open\"", "msgid \"file\""}},
      // Nothing but the header is left: written only when forced.
      {{"--translated", "--untranslated"}, {}},
      {{"--translated", "--untranslated", "--force-po"}, {"msgid \"\""}},
      {{"--no-fuzzy"},
       {"msgid \"\"", "msgid \"done\"", "msgid \"open\"", "msgid \"file\"", "#~ msgid \"gone\""}},
      {{"--only-fuzzy"}, {"msgid \"\"", "msgid \"apple\"", "#~ msgid \"old\""}},
      {{"--no-obsolete"},
       {"msgid \"\"", "msgid \"done\"", "msgid \"apple\"", "msgid \"open\"", "msgid \"file\""}},
      {{"--only-obsolete"}, {"msgid \"\"", "#~ msgid \"old\"", "#~ msgid \"gone\""}},
      {{"--only-fuzzy", "--no-obsolete"}, {"msgid \"\"", "msgid \"apple\""}},
  };
  // Options in a row add up, each removing more entries: "--only-fuzzy" leaves the header, apple
  // and old, and "--no-obsolete" then takes old away. The header stays although it is not fuzzy
  // itself.
  for (const auto &c : cases) {
    std::vector<std::string> args = c.options;
    args.push_back(in);
    run_result r = run("poflags", args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(msgids(r.out), c.kept) << testing::PrintToString(c.options) << "\n" << r.out;
  }
}

TEST(Poflags, FuzzyAndObsoleteSynonymsSelectAndClear) {
  temp_dir dir;
  std::string in = dir.write("in.po", catalog);
  run_result r = run("poflags", {"--fuzzy", in});
  EXPECT_EQ(r.status, 0) << r.err;
  // The whole output is compared, which shows two effects at once: entries that are not fuzzy are
  // gone, and apple and old have lost their mark. The "#|" line stays, as clearing the mark does
  // not clear the previous msgid.
  EXPECT_EQ(r.out,
            "msgid \"\"\n"
            "msgstr \"\"\n"
            "\"Project-Id-Version: demo 1.0\\n\"\n"
            "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
            "\n"
            "#| msgid \"an apple\"\n"
            "msgid \"apple\"\n"
            "msgid_plural \"apples\"\n"
            "msgstr[0] \"Apfel\"\n"
            "msgstr[1] \"Äpfel\"\n"
            "\n"
            "#~ msgid \"old\"\n"
            "#~ msgstr \"alt\"\n");

  r = run("poflags", {"--obsolete", in});
  EXPECT_EQ(r.status, 0) << r.err;
  // The ids come back without "#~ ", so the selected entries have been made live again.
  EXPECT_EQ(msgids(r.out),
            (std::vector<std::string>{"msgid \"\"", "msgid \"old\"", "msgid \"gone\""}));
  // Reviving an entry leaves its fuzzy mark in place.
  EXPECT_NE(r.out.find("#, fuzzy\nmsgid \"old\"\nmsgstr \"alt\"\n"), std::string::npos) << r.out;
}

TEST(Poflags, AttributeChanges) {
  temp_dir dir;
  std::string in = dir.write("in.po", catalog);

  // Previous strings only for translated messages that were not fuzzy; the
  // header is made fuzzy too.
  run_result r = run("poflags", {"--set-fuzzy", "--previous", "--no-obsolete", in});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("#, fuzzy\nmsgid \"\"\n"), std::string::npos) << r.out;
  // "done" was translated and not fuzzy, so its current msgid is recorded as the previous one.
  EXPECT_NE(r.out.find("#: a.c:1\n#, fuzzy\n#| msgid \"done\"\nmsgid \"done\"\n"),
            std::string::npos)
      << r.out;
  // "apple" was fuzzy already and keeps "an apple"; recording again would have replaced it with
  // "apple".
  EXPECT_NE(r.out.find("#, fuzzy\n#| msgid \"an apple\"\nmsgid \"apple\""), std::string::npos);
  // "open" has no translation: it gets the mark, but no "#|" line comes between the mark and the
  // msgid.
  EXPECT_NE(r.out.find("#, fuzzy\nmsgid \"open\"\nmsgstr \"\"\n"), std::string::npos) << r.out;

  // --empty empties fuzzy translations, keeping the number of forms, but
  // never the header entry.
  std::string fuzzy_header = std::string("#, fuzzy\n") + catalog;
  std::string in2 = dir.write("fuzzy-header.po", fuzzy_header);
  r = run("poflags", {"--fuzzy", "--empty", "--no-obsolete", in2});
  EXPECT_EQ(r.status, 0) << r.err;
  // The header loses its mark but keeps its text, while apple keeps two forms, both now empty.
  EXPECT_EQ(r.out,
            "msgid \"\"\n"
            "msgstr \"\"\n"
            "\"Project-Id-Version: demo 1.0\\n\"\n"
            "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
            "\n"
            "#| msgid \"an apple\"\n"
            "msgid \"apple\"\n"
            "msgid_plural \"apples\"\n"
            "msgstr[0] \"\"\n"
            "msgstr[1] \"\"\n");
  // Without clearing the fuzzy mark --empty does nothing.
  r = run("poflags", {"--empty", in});
  EXPECT_NE(r.out.find("msgstr[0] \"Apfel\""), std::string::npos) << r.out;

  // The changes run in a fixed order: set, then clear; never an obsolete header.
  r = run("poflags", {"--set-obsolete", "--set-fuzzy", "--clear-fuzzy", "--clear-previous", in});
  EXPECT_EQ(r.status, 0) << r.err;
  // The search covers the whole output, which works because no id or translation in the catalog
  // contains the word.
  EXPECT_EQ(r.out.find("fuzzy"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("#|"), std::string::npos) << r.out;
  // The output must begin with the plain header, so "--set-obsolete" has passed over it while
  // "done" below became obsolete.
  EXPECT_EQ(r.out.rfind("msgid \"\"\nmsgstr \"\"\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("#~ msgid \"done\"\n#~ msgstr \"fertig\"\n"), std::string::npos) << r.out;
}

TEST(Poflags, OnlyAndIgnoreFilesLimitTheChanges) {
  temp_dir dir;
  std::string in = dir.write("in.po", catalog);
  // The list names entries by msgid; its own translations are empty, yet "done", which is
  // translated in the catalog, is still matched.
  std::string list =
      dir.write("list.po", "msgid \"done\"\nmsgstr \"\"\n\nmsgid \"open\"\nmsgstr \"\"\n");
  std::string other_domain =
      dir.write("other.po", "domain \"other\"\nmsgid \"done\"\nmsgstr \"\"\n");

  run_result r = run("poflags", {"--set-fuzzy", "--no-obsolete", "--only-file=" + list, in});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("#, fuzzy\nmsgid \"done\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("#, fuzzy\nmsgid \"open\""), std::string::npos) << r.out;
  // This shows that "file" is still in the output, so the next check means it is unmarked and not
  // that it was removed.
  EXPECT_NE(r.out.find("\nmsgid \"file\""), std::string::npos);
  EXPECT_EQ(r.out.find("#, fuzzy\nmsgid \"file\""), std::string::npos) << r.out;
  // The header is not in the list, so it stays unmarked, unlike in a run of "--set-fuzzy" without
  // a list.
  EXPECT_EQ(r.out.find("#, fuzzy\nmsgid \"\""), std::string::npos) << r.out;

  r = run("poflags", {"--set-fuzzy", "--no-obsolete", "--ignore-file=" + list, in});
  EXPECT_EQ(r.status, 0) << r.err;
  // "--ignore-file" turns the selection round: "done" is in the list and is left alone, "file" is
  // not and gets the mark.
  EXPECT_EQ(r.out.find("#, fuzzy\nmsgid \"done\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("#, fuzzy\nmsgid \"file\""), std::string::npos) << r.out;

  // A list without the catalog's domain changes nothing; removal still applies.
  r = run("poflags", {"--set-fuzzy", "--no-obsolete", "--only-file=" + other_domain, in});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("#, fuzzy\nmsgid \"done\""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("#~"), std::string::npos) << r.out;
}

TEST(Poflags, UsageAndInputErrors) {
  temp_dir dir;
  std::string in = dir.write("in.po", catalog);
  std::string bad = dir.write("bad.po", "msgid \"x\"\nmsgstr \"y\"\nmsgid\n");
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{in, in}, "poflags: at most one input file allowed\nTry 'poflags --help'"},
      {{"-s", "-F", in}, "poflags: --sort-output and --sort-by-file are mutually exclusive\n"},
      {{"--add-location=sometimes", in}, "Try 'poflags --help' for more information.\n"},
      {{"--color=test", in}, "Try 'poflags --help' for more information.\n"},
      {{"--bogus", in}, "Try 'poflags --help' for more information.\n"},
      {{"-o", dir.file("out.po"), bad}, "bad.po:3: "},
  };
  run_options o;
  // The expected hints quote the bare name, as in "Try 'poflags --help'", so argv[0] is set to
  // just that.
  o.argv0 = "poflags";
  for (const auto &c : cases) {
    run_result r = run("poflags", c.args, o);
    EXPECT_EQ(r.status, 1) << testing::PrintToString(c.args);
    // A substring is enough here, since the parse error may carry the directory in front of
    // "bad.po:3: ". The 3 is the line with the msgid that has no string.
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(harness::file_exists(dir.file("out.po")));
}

}  // namespace
