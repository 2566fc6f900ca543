// End-to-end tests of poshared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/programs/filter_helpers.h"

namespace {

using filter_helpers::in_join_fixtures;
using filter_helpers::msgids;
using harness::run;
using harness::run_options;
using harness::run_result;

// The joining fixtures: one (a), two (a, b), three (a, b, c), shared (a, b),
// bonly (b), conly (c).
run_options in_fixtures() { return in_join_fixtures("poshared"); }

TEST(Poshared, SelectionDefaultsDependOnWhatIsGiven) {
  // Both bounds are exclusive and count the files that define a message. With all three files,
  // "->" 2 leaves only "three", which occurs in a, b and c, while -u keeps the messages found in
  // exactly one. Dropping b.po from the default run leaves "three" as the sole message that a and
  // c share.
  struct {
    std::vector<std::string> args;
    std::vector<std::string> kept;
  } cases[] = {
      // Neither bound given: common to at least two.
      {{"a.po", "b.po", "c.po"}, {"two", "three", "shared"}},
      {{"a.po", "c.po"}, {"three"}},
      // -u: fewer than two, from zero up.
      {{"-u", "a.po", "b.po", "c.po"}, {"one", "bonly", "conly"}},
      // Only an upper bound: the lower one is 0.
      {{"-<", "5", "a.po", "b.po", "c.po"}, {"one", "two", "three", "shared", "bonly", "conly"}},
      {{"->", "2", "a.po", "b.po", "c.po"}, {"three"}},
  };
  for (const auto &c : cases) {
    // The bare file names resolve only because in_fixtures() supplies the options for running
    // among the fixtures.
    run_result r = run("poshared", c.args, in_fixtures());
    EXPECT_EQ(r.status, 0) << r.err;
    // The comparison is ordered: a's messages come first, then those that b and c add.
    EXPECT_EQ(msgids(r.out), c.kept) << testing::PrintToString(c.args) << "\n" << r.out;
  }
}

TEST(Poshared, FirstDefinitionGivesTextAllGivePositions) {
  // The order of the arguments matters here: b.po comes first, so its text and comments win over
  // a's.
  run_result r = run("poshared", {"b.po", "a.po"}, in_fixtures());
  EXPECT_EQ(r.status, 0) << r.err;
  // The header is b's alone, converted to UTF-8 (a holds non-ASCII UTF-8).
  EXPECT_EQ(r.out.rfind("msgid \"\"\n"
                        "msgstr \"\"\n"
                        "\"Project-Id-Version: beta 2\\n\"\n"
                        "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n",
                        0),
            0u)
      << r.out;
  // Only b's translator comment and translation appear, yet the reference line lists b.c:2 and
  // then a.c:2, in argument order.
  EXPECT_NE(r.out.find("# translator b\n#: b.c:2 a.c:2\nmsgid \"two\"\nmsgstr \"zw\xc3\xb6\"\n"),
            std::string::npos)
      << r.out;
  // This marker separates conflicting variants in merged gettext catalogs; taking the first
  // definition leaves nothing to mark.
  EXPECT_EQ(r.out.find("#-#-#-#-#"), std::string::npos);

  // An output name of "-" stands for standard output, so the result can still be read from r.out.
  r = run("poshared", {"--omit-header", "--output=-", "b.po", "a.po"}, in_fixtures());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("msgid \"\""), std::string::npos) << r.out;
  // With the header gone, the first entry opens the output; the added newline gives it the same
  // line start as the entries after it.
  EXPECT_EQ(msgids("\n" + r.out), (std::vector<std::string>{"two", "three", "shared"}));
}

TEST(Poshared, Errors) {
  // Naming a.po twice still counts as one file. The bounds are refused when no whole number fits
  // between them: "-<" 1 alone implies a lower bound of 0, and neither 0 < n < 1 nor 1 < n < 2 has
  // a solution.
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"a.po"}, "poshared: at least two files must be specified\nTry 'poshared --help'"},
      {{"a.po", "a.po"}, "poshared: at least two files must be specified\n"},
      {{"-<", "1", "a.po", "b.po"},
       "poshared: impossible selection criteria specified (0 < n < 1)\n"},
      {{"->", "1", "-<", "2", "a.po", "b.po"},
       "poshared: impossible selection criteria specified (1 < n < 2)\n"},
      {{"--color=test", "a.po", "b.po"}, "Try 'poshared --help' for more information.\n"},
      {{"--use-first", "a.po", "b.po"}, "Try 'poshared --help' for more information.\n"},
      {{"-t", "NO-SUCH-CHARSET", "a.po", "b.po"},
       "poshared: target charset \"NO-SUCH-CHARSET\" is not a portable encoding name.\n"},
  };
  for (const auto &c : cases) {
    run_result r = run("poshared", c.args, in_fixtures());
    EXPECT_EQ(r.status, 1) << testing::PrintToString(c.args);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // Each failure must come before anything is written to standard output.
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
