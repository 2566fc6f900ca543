// End-to-end tests of pojoin.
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

// The fixtures are named relative to their directory, as the disagreement
// blocks show the names as given.  Definitions: one (a), two (a, b), three
// (a, b, c; untranslated in c), shared (a, b, same translation), bonly (b),
// conly (c).  a and c are UTF-8, b ISO-8859-1.
run_options in_fixtures() { return in_join_fixtures("pojoin"); }

TEST(Pojoin, SelectionByCounts) {
  struct {
    std::vector<std::string> options;
    std::vector<std::string> kept;
  } cases[] = {
      {{}, {"one", "two", "three", "shared", "bonly", "conly"}},
      {{"-u"}, {"one", "bonly", "conly"}},
      {{"->", "1"}, {"two", "three", "shared"}},
      {{"--more-than=2"}, {"three"}},
      {{"--less-than=3"}, {"one", "two", "shared", "bonly", "conly"}},
      {{"->", "1", "-<", "3"}, {"two", "shared"}},
      // An argument without digits leaves the setting as it was.
      {{"->", "x"}, {"one", "two", "three", "shared", "bonly", "conly"}},
  };
  for (const auto &c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"a.po", "b.po", "c.po"});
    run_result r = run("pojoin", args, in_fixtures());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(msgids(r.out), c.kept) << testing::PrintToString(c.options) << "\n" << r.out;
  }
}

TEST(Pojoin, DisagreementBlocksAndCharsetUnification) {
  run_result r = run("pojoin", {"a.po", "b.po", "c.po"}, in_fixtures());
  EXPECT_EQ(r.status, 0) << r.err;
  // b is Latin-1 and a holds non-ASCII UTF-8: everything becomes UTF-8, and
  // the headers, which differ, are kept together under a fuzzy mark.
  EXPECT_EQ(r.out.rfind("#, fuzzy\n"
                        "msgid \"\"\n"
                        "msgstr \"\"\n"
                        "\"#-#-#-#-#  a.po (alpha 1)  #-#-#-#-#\\n\"\n"
                        "\"Project-Id-Version: alpha 1\\n\"\n"
                        "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                        "\"#-#-#-#-#  b.po (beta 2)  #-#-#-#-#\\n\"\n"
                        "\"Project-Id-Version: beta 2\\n\"\n"
                        "\"Content-Type: text/plain; charset=UTF-8\\n\"\n",
                        0),
            0u)
      << r.out;
  EXPECT_NE(r.out.find("# translator b\n"
                       "#: a.c:2 b.c:2\n"
                       "#, fuzzy\n"
                       "msgid \"two\"\n"
                       "msgstr \"\"\n"
                       "\"#-#-#-#-#  a.po (alpha 1)  #-#-#-#-#\\n\"\n"
                       "\"zwei \xc3\xa4\\n\"\n"
                       "\"#-#-#-#-#  b.po (beta 2)  #-#-#-#-#\\n\"\n"
                       "\"zw\xc3\xb6\"\n"),
            std::string::npos)
      << r.out;
  // Agreeing translations are given once; an untranslated one only counts.
  EXPECT_NE(r.out.find("#: a.c:3 b.c:3 c.c:3\nmsgid \"three\"\nmsgstr \"drei\"\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("#: a.c:4 b.c:4\nmsgid \"shared\"\nmsgstr \"gemeinsam\"\n"),
            std::string::npos);

  // --use-first: the first definition's translation, comments and positions.
  r = run("pojoin", {"--use-first", "a.po", "b.po", "c.po"}, in_fixtures());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("#: a.c:2\nmsgid \"two\"\nmsgstr \"zwei \xc3\xa4\"\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("#-#-#-#-#"), std::string::npos) << r.out;

  // With -t the result is in that charset, header included.
  r = run("pojoin", {"-t", "ISO-8859-1", "--use-first", "b.po", "a.po"}, in_fixtures());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("charset=ISO-8859-1\\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("msgstr \"zw\xf6\"\n"), std::string::npos) << r.out;
}

TEST(Pojoin, FileListsHeadersAndOutputOntoAnInput) {
  // A name given twice is read once, so nothing is common to "both".
  run_result r = run("pojoin", {"->", "1", "a.po", "a.po"}, in_fixtures());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");

  temp_dir dir;
  std::string list = dir.write("list", "c.po\n\n# a comment\nb.po\n");
  r = run("pojoin", {"-f", list, "--use-first", "a.po", "c.po"}, in_fixtures());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(msgids(r.out),
            (std::vector<std::string>{"three", "conly", "two", "shared", "bonly", "one"}));
  EXPECT_NE(r.out.find("Project-Id-Version: gamma 3"), std::string::npos);

  r = run("pojoin", {"--lang=pt_BR", "--use-first", "a.po", "b.po"}, in_fixtures());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"Language: pt_BR\\n\"\n"), std::string::npos) << r.out;

  // A target that cannot hold the text fails, unless the output syntax is
  // UTF-8 only: -t is then not used.
  r = run("pojoin", {"-t", "ASCII", "a.po", "b.po"}, in_fixtures());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot convert"), std::string::npos) << r.err;
  r = run("pojoin", {"-t", "ASCII", "-p", "--use-first", "a.po", "b.po"}, in_fixtures());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("two="), std::string::npos) << r.out;

  // The output may be one of the inputs: all are read before it is written.
  std::string a = dir.write("a.po", read_file(data_path("pojoin/a.po")));
  std::string c = dir.write("c.po", read_file(data_path("pojoin/c.po")));
  r = run("pojoin", {"--use-first", "-o", a, a, c});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(msgids(read_file(a)),
            (std::vector<std::string>{"one", "two", "three", "shared", "conly"}));
}

TEST(Pojoin, Errors) {
  temp_dir dir;
  std::string bad = dir.write("bad.po", "msgid \"x\"\nmsgstr \"y\"\nmsgid\n");
  std::string out = dir.file("out.po");
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-<", "1", "a.po"}, "pojoin: impossible selection criteria specified (0 < n < 1)\n"},
      {{"->", "3", "-<", "3", "a.po"},
       "pojoin: impossible selection criteria specified (3 < n < 3)\n"},
      // No whole count lies between 1 and 2.
      {{"->", "1", "-<", "2", "a.po"},
       "pojoin: impossible selection criteria specified (1 < n < 2)\n"},
      {{"-<", "99999999999", "a.po"}, "pojoin: "},
      {{"-s", "-F", "a.po"}, "pojoin: --sort-output and --sort-by-file are mutually exclusive\n"},
      {{"--color=sometimes", "a.po"}, "Try 'pojoin --help' for more information.\n"},
      {{"-t", "NO-SUCH-CHARSET", "a.po"},
       "pojoin: target charset \"NO-SUCH-CHARSET\" is not a portable encoding name.\n"},
      {{"-t", "UCS-4", "a.po"}, "pojoin: cannot write a catalog in the encoding \"UCS-4\"\n"},
      {{"-o", out, "a.po", bad}, "bad.po:3: "},
      {{"-o", out, "a.po", "missing.po"}, "missing.po"},
  };
  for (const auto &c : cases) {
    run_result r = run("pojoin", c.args, in_fixtures());
    EXPECT_EQ(r.status, 1) << testing::PrintToString(c.args);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(harness::file_exists(out));

  // The colour test is pojoin's own answer to --color=test.
  run_result r = run("pojoin", {"--color=test"}, in_fixtures());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out, "");

  run_options full = in_fixtures();
  full.stdout_path = "/dev/full";
  r = run("pojoin", {"a.po", "b.po"}, full);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
}

}  // namespace
