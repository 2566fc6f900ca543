// End-to-end tests of podedup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/programs/filter_helpers.h"

namespace {

using filter_helpers::in_join_fixtures;
using filter_helpers::msgids;
using harness::data_path;
using harness::read_file;
using harness::run;
using harness::run_options;
using harness::run_result;
using harness::temp_dir;

// dup.po: x twice with different translations, y once, z twice alike.
run_options in_fixtures() { return in_join_fixtures("podedup"); }

// Each row runs on the same dup.po, so the kept ids depend on the options alone. They are compared
// in file order: "-d" keeps the repeated x and z, "--unique" keeps y, which occurs once.
TEST(Podedup, DuplicatesAreMergedOrSelected) {
  struct {
    std::vector<std::string> options;
    std::vector<std::string> kept;
  } cases[] = {
      {{}, {"x", "y", "z"}},
      {{"-d"}, {"x", "z"}},
      {{"--unique"}, {"y"}},
      // The last of -d and -u counts.
      {{"-d", "-u"}, {"y"}},
      {{"-u", "--repeated"}, {"x", "z"}},
  };
  for (const auto &c : cases) {
    std::vector<std::string> args = c.options;
    args.push_back("dup.po");
    run_result r = run("podedup", args, in_fixtures());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(msgids(r.out), c.kept) << testing::PrintToString(c.options) << "\n" << r.out;
  }

  // Without options the two x entries become one: positions d.c:1 and d.c:4 are joined and the
  // differing translations sit under a heading each. Both headings name dup.po, since both
  // definitions come from that file. "iks" gains a newline to separate it from the next heading;
  // "ex" is last and gains none.
  run_result r = run("podedup", {"dup.po"}, in_fixtures());
  EXPECT_NE(r.out.find("# first\n"
                       "# second\n"
                       "#: d.c:1 d.c:4\n"
                       "#, fuzzy\n"
                       "msgid \"x\"\n"
                       "msgstr \"\"\n"
                       "\"#-#-#-#-#  dup.po (dup 1)  #-#-#-#-#\\n\"\n"
                       "\"iks\\n\"\n"
                       "\"#-#-#-#-#  dup.po (dup 1)  #-#-#-#-#\\n\"\n"
                       "\"ex\"\n"),
            std::string::npos)
      << r.out;
  // The position line is followed directly by the msgid, so equal translations are given once and
  // without a fuzzy mark.
  EXPECT_NE(r.out.find("#: d.c:3 d.c:5\nmsgid \"z\"\nmsgstr \"zet\"\n"), std::string::npos)
      << r.out;

  // --use-first: the first translation and its comments.
  r = run("podedup", {"--use-first"}, [] {
    // No file name is passed in this run, so the catalog has to arrive on standard input.
    run_options o = in_fixtures();
    o.stdin_data = read_file(data_path("pojoin/dup.po"));
    return o;
  }());
  EXPECT_EQ(r.status, 0) << r.err;
  // The match is contiguous, which leaves no room for "# second", d.c:4 or a fuzzy mark.
  EXPECT_NE(r.out.find("# first\n#: d.c:1\nmsgid \"x\"\nmsgstr \"iks\"\n"), std::string::npos)
      << r.out;
}

TEST(Podedup, Errors) {
  temp_dir dir;
  std::string bad = dir.write("bad.po", "msgid \"x\"\nmsgstr \"y\"\nmsgid\n");
  std::string out = dir.file("out.po");
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"dup.po", "a.po"}, "podedup: at most one input file allowed\nTry 'podedup --help'"},
      {{"-s", "-F", "dup.po"},
       "podedup: --sort-output and --sort-by-file are mutually exclusive\n"},
      {{"--color=test", "dup.po"}, "Try 'podedup --help' for more information.\n"},
      {{"-t", "NO-SUCH-CHARSET", "dup.po"},
       "podedup: target charset \"NO-SUCH-CHARSET\" is not a portable encoding name.\n"},
      {{"-t", "ASCII", "b.po"}, "cannot convert"},
      {{"-o", out, bad}, "bad.po:3: "},
  };
  for (const auto &c : cases) {
    run_result r = run("podedup", c.args, in_fixtures());
    EXPECT_EQ(r.status, 1) << testing::PrintToString(c.args);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Only the row with the malformed input names this file, so a parse error must stop the run
  // before the output is created.
  EXPECT_FALSE(harness::file_exists(out));
}

}  // namespace
