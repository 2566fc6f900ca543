// End-to-end tests of pocheck.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

using harness::data_path;
using harness::run;
using harness::run_result;
using harness::temp_dir;

// Whether the lines appear in ERR in this order.
::testing::AssertionResult in_order(const std::string &err, const std::vector<std::string> &lines) {
  // Each search starts where the previous match ended, so text listed twice has to occur twice.
  // Other output may stand between two entries, which is why tests that forbid extra text check
  // for it separately.
  size_t pos = 0;
  for (const std::string &l : lines) {
    size_t found = err.find(l, pos);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "missing or out of order: " << l << "\nin:\n" << err;
    pos = found + l.size();
  }
  return ::testing::AssertionSuccess();
}

// Steps one character past each hit, so overlapping hits count too: "aa" occurs twice in "aaa".
size_t occurrences(const std::string &s, const std::string &what) {
  size_t n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) n++;
  return n;
}

// Status 0 goes with silence on both streams, so even a warning would fail this test.
TEST(Pocheck, CompleteTranslationPassesSilently) {
  run_result r = run("pocheck", {data_path("pocheck/complete.po"), data_path("pocheck/ref.pot")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");  // the obsolete entry plays no part
}

TEST(Pocheck, ReportsEveryShortfallThenUnusedMessages) {
  run_result r = run("pocheck", {data_path("pocheck/gaps.po"), data_path("pocheck/ref.pot")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(
      in_order(r.err, {
                          "gaps.po:7: this message needs to be reviewed by the translator\n",
                          "ref.pot:10: this message is used but not defined...\n",
                          "gaps.po:10: ...but this definition is similar\n",
                          "gaps.po:13: this message is untranslated\n",
                          "gaps.po:7: warning: this message is not used\n",
                          "gaps.po:13: warning: this message is not used\n",
                          "gaps.po:16: warning: this message is not used\n",
                          "pocheck: found 3 fatal errors\n",
                      }));
  // The fuzzy header is accepted; the similar message counts as used.
  EXPECT_EQ(occurrences(r.err, "warning: this message is not used"), 3u) << r.err;
}

// Runs the same two files as the test above, where three errors are found without options.
// Accepting fuzzy entries leaves two, and accepting untranslated ones as well leaves one. An entry
// accepted this way also counts as used, so its warning goes too. With -N no similar message is
// looked for: the error takes its one-line form, and gaps.po:10 is now reported as unused.
TEST(Pocheck, OptionsRelaxTheChecks) {
  struct {
    std::vector<std::string> options;
    int status;
    // These must appear in the listed order.
    std::vector<std::string> expected;
    // These may appear nowhere in the error output, whatever their position.
    std::vector<std::string> absent;
  } cases[] = {
      {{"--use-fuzzy"},
       1,
       {"this message is used but not defined...", "gaps.po:13: this message is untranslated",
        "pocheck: found 2 fatal errors\n"},
       {"needs to be reviewed", "gaps.po:7: warning"}},
      {{"--use-fuzzy", "--use-untranslated"},
       1,
       {"this message is used but not defined...", "pocheck: found 1 fatal error\n"},
       {"untranslated", "gaps.po:13: warning"}},
      {{"-N", "--use-fuzzy", "--use-untranslated"},
       1,
       {"ref.pot:10: this message is used but not defined in ",
        "gaps.po:10: warning: this message is not used", "pocheck: found 1 fatal error\n"},
       {"similar"}},
  };
  for (const auto &c : cases) {
    // The table row is const, so the options are copied before the two file names are appended,
    // the definition file ahead of the reference.
    std::vector<std::string> args = c.options;
    args.push_back(data_path("pocheck/gaps.po"));
    args.push_back(data_path("pocheck/ref.pot"));
    run_result r = run("pocheck", args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(in_order(r.err, c.expected));
    for (const std::string &a : c.absent) EXPECT_EQ(r.err.find(a), std::string::npos) << r.err;
  }
}

TEST(Pocheck, MissingMessageNamesTheTranslationFile) {
  temp_dir t;
  std::string def = t.write("de.po", "msgid \"Alpha\"\nmsgstr \"A\"\n");
  std::string ref = t.write("ref.pot",
                            "msgid \"Alpha\"\nmsgstr \"\"\n\nmsgid \"Zulu\"\nmsgstr \"\"\n\n"
                            "msgid \"Yankee\"\nmsgstr \"\"\n");
  run_result r = run("pocheck", {def, ref});
  EXPECT_EQ(r.status, 1);
  // Without -N the one-line form still appears when no definition is similar enough. The message
  // carries the definition file's path exactly as it was passed.
  EXPECT_TRUE(in_order(r.err, {"ref.pot:4: this message is used but not defined in " + def + "\n",
                               "ref.pot:7: this message is used but not defined in " + def + "\n",
                               "found 2 fatal errors\n"}));
}

TEST(Pocheck, ObsoleteHeaderStillTakesPart) {
  temp_dir t;
  // The only header here is marked obsolete, while the reference has an ordinary one. If the
  // obsolete header were skipped like other obsolete entries, the reference's header would have no
  // counterpart; the empty error output shows that it has one.
  std::string def = t.write("de.po",
                            "msgid \"Alpha\"\nmsgstr \"A\"\n\n#~ msgid \"\"\n#~ msgstr \"\"\n"
                            "#~ \"Content-Type: text/plain; charset=UTF-8\\n\"\n");
  std::string ref = t.write("ref.pot",
                            "msgid \"\"\nmsgstr \"\"\n"
                            "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                            "msgid \"Alpha\"\nmsgstr \"\"\n");
  run_result r = run("pocheck", {def, ref});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

TEST(Pocheck, MultiDomainChecksEveryDomain) {
  temp_dir t;
  std::string def = t.write("de.po",
                            "domain \"one\"\n\nmsgid \"Alpha\"\nmsgstr \"A\"\n\n"
                            "domain \"two\"\n\nmsgid \"Bravo\"\nmsgstr \"B\"\n");
  std::string ref = t.write("ref.pot", "msgid \"Alpha\"\nmsgstr \"\"\n");
  // With -m the single reference is held against each domain: "one" passes, while "two" lacks
  // Alpha, the one fatal error, and has Bravo left over, a mere warning. -N keeps Bravo from being
  // considered as a similar message for Alpha.
  run_result r = run("pocheck", {"-m", "-N", def, ref});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(
      in_order(r.err, {"this message is used but not defined in ",
                       "de.po:8: warning: this message is not used\n", "found 1 fatal error\n"}));
}

TEST(Pocheck, CommandLine) {
  struct {
    std::vector<std::string> args;
    int status;
    // Standard output must begin with out_prefix, since the rfind call below can only match at
    // position 0; err_part may stand anywhere in the error output.
    std::string out_prefix, err_part;
  } cases[] = {
      {{}, 1, "", "pocheck: no input files given\nTry 'pocheck --help' for more information.\n"},
      {{"a.po"}, 1, "", "pocheck: exactly 2 input files required\n"},
      {{"--frobnicate"}, 1, "", "Try 'pocheck --help' for more information.\n"},
      {{"-V"}, 0, "pocheck (KVO tralato-tools) ", ""},
      {{"-h"}, 0, "Usage: pocheck [OPTION] def.po ref.pot\n\nCompare two Uniforum style", ""},
  };
  for (const auto &c : cases) {
    // The a.po of the second row is never created here: the expected complaint is about the number
    // of files, not about opening one.
    run_result r = run("pocheck", c.args);
    EXPECT_EQ(r.status, c.status);
    // An empty expectation means the stream stays empty.
    if (c.out_prefix.empty())
      EXPECT_EQ(r.out, "");
    else
      EXPECT_EQ(r.out.rfind(c.out_prefix, 0), 0u) << r.out;
    if (c.err_part.empty())
      EXPECT_EQ(r.err, "");
    else
      EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
  }
}

}  // namespace
