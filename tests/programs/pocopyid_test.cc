// End-to-end tests of pocopyid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

using harness::run;
using harness::run_options;
using harness::run_result;
using harness::temp_dir;

// Pocopyid runs on catalogs written to a temporary directory, and exit status, output and messages
// are compared with literals. An entry with an empty msgstr takes its msgid, and plural form 1
// takes msgid_plural; a translation already present, such as color for colour, stays.
TEST(Pocopyid, UntranslatedEntriesGetTheirOriginals) {
  temp_dir dir;
  std::string in = dir.write("en.pot",
                             "msgid \"\"\n"
                             "msgstr \"\"\n"
                             "\"Project-Id-Version: demo 1.0\\n\"\n"
                             "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                             "\n"
                             "msgctxt \"menu\"\n"
                             "msgid \"Open\"\n"
                             "msgstr \"\"\n"
                             "\n"
                             "msgid \"%d file\"\n"
                             "msgid_plural \"%d files\"\n"
                             "msgstr[0] \"\"\n"
                             "msgstr[1] \"\"\n"
                             "\n"
                             "msgid \"colour\"\n"
                             "msgstr \"color\"\n");
  run_result r = run("pocopyid", {"--lang=en_US", in});
  EXPECT_EQ(r.status, 0) << r.err;
  // The template has no Language field, so --lang adds one, placed between Project-Id-Version and
  // Content-Type and not at the end.
  EXPECT_EQ(r.out,
            "msgid \"\"\n"
            "msgstr \"\"\n"
            "\"Project-Id-Version: demo 1.0\\n\"\n"
            "\"Language: en_US\\n\"\n"
            "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
            "\n"
            "msgctxt \"menu\"\n"
            "msgid \"Open\"\n"
            "msgstr \"Open\"\n"
            "\n"
            "msgid \"%d file\"\n"
            "msgid_plural \"%d files\"\n"
            "msgstr[0] \"%d file\"\n"
            "msgstr[1] \"%d files\"\n"
            "\n"
            "msgid \"colour\"\n"
            "msgstr \"color\"\n");
}

TEST(Pocopyid, Errors) {
  temp_dir dir;
  std::string in = dir.write("en.pot", "msgid \"a\"\nmsgstr \"\"\n");
  // The msgid on the third line has no string, hence the position bad.po:3: in the expected error.
  std::string bad = dir.write("bad.po", "msgid \"x\"\nmsgstr \"y\"\nmsgid\n");
  std::string out = dir.file("out.po");
  run_options o;
  o.argv0 = "pocopyid";
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{}, "pocopyid: no input file given\nTry 'pocopyid --help'"},
      {{in, in}, "pocopyid: exactly one input file required\nTry 'pocopyid --help'"},
      {{"-s", "-F", in}, "pocopyid: --sort-output and --sort-by-file are mutually exclusive\n"},
      {{"-o", out, bad}, "bad.po:3: "},
  };
  for (const auto &c : cases) {
    run_result r = run("pocopyid", c.args, o);
    EXPECT_EQ(r.status, 1) << testing::PrintToString(c.args);
    // A search and not a comparison, so the text around the expected part, such as the directory
    // before bad.po, need not be known.
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // The bad.po case names this file with -o; a failed parse must not leave it behind.
  EXPECT_FALSE(harness::file_exists(out));
}

}  // namespace
