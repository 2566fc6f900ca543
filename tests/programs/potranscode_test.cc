// End-to-end tests of potranscode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

using harness::run;
using harness::run_options;
using harness::run_result;
using harness::temp_dir;

std::string catalog(const std::string &charset, const std::string &translation) {
  return "msgid \"\"\n"
         "msgstr \"\"\n"
         "\"Project-Id-Version: demo 1.0\\n\"\n"
         "\"Content-Type: text/plain; charset=" +
         charset +
         "\\n\"\n"
         "\n"
         "# comment: " +
         translation +
         "\n"
         "#: main.c:7\n"
         "msgid \"greeting\"\n"
         "msgstr \"" +
         translation + "\"\n";
}

TEST(Potranscode, RoundTripsThroughCharsets) {
  // Some literals are split before a letter such as "e" because a hex escape takes in every hex
  // digit that follows; unsplit, the sharp s and the "e" would become one oversized escape.
  struct {
    std::string charset;
    std::string utf8_text;    // as written in the UTF-8 catalog
    std::string target_text;  // the same, as the converted catalog holds it
  } cases[] = {
      {"ISO-8859-1",
       "Gr\xc3\xbc\xc3\x9f"
       "e",
       "Gr\xfc\xdf"
       "e"},
      {"ISO-8859-2", "P\xc5\x99\xc3\xadli\xc5\xa1", "P\xf8\xedli\xb9"},
      {"KOI8-R", "\xd0\x9f\xd1\x80\xd0\xb8", "\xf0\xd2\xc9"},
      // Second bytes 0x5C ('\\') inside the characters, and the text's own
      // backslash and quote next to them: the writer must escape only the
      // latter.
      {"BIG5", "\xe5\x8a\x9f\\\\\xe8\xa8\xb1\\\"", "\xa5\x5c\\\\\xb3\x5c\\\""},
      {"UTF-8", "\xe2\x82\xac", "\xe2\x82\xac"},
  };
  temp_dir dir;
  for (const auto &c : cases) {
    std::string original = catalog("UTF-8", c.utf8_text);
    std::string in = dir.write("in.po", original);
    run_result to = run("potranscode", {"-t", c.charset, in});
    EXPECT_EQ(to.status, 0) << c.charset << ": " << to.err;
    // Comparing the whole output also checks that the header's charset was rewritten along with
    // the text.
    EXPECT_EQ(to.out, catalog(c.charset, c.target_text)) << c.charset;

    std::string mid = dir.write("mid.po", to.out);
    // No source charset is given, so it has to come from the header written by the first run. For
    // BIG5 the reader must take A5 5C as one character and not treat the 5C as the start of an
    // escape.
    run_result back = run("potranscode", {"--to-code=UTF-8", mid});
    EXPECT_EQ(back.status, 0) << c.charset << ": " << back.err;
    EXPECT_EQ(back.out, original) << c.charset;
  }
}

TEST(Potranscode, DefaultTargetIsTheLocaleCharset) {
  std::string locpath = harness::make_locale("de_DE.UTF-8");
  // An empty path means the locale could not be built, and without it the default charset cannot
  // be tested.
  if (locpath.empty()) GTEST_SKIP() << "cannot build de_DE.UTF-8 here";
  run_options o;
  // LOCPATH lets glibc find the freshly built locale, and LC_ALL overrides other locale settings
  // that might be inherited.
  o.env = {{"LOCPATH", locpath}, {"LC_ALL", "de_DE.UTF-8"}};
  o.stdin_data = catalog("ISO-8859-1",
                         "Gr\xfc\xdf"
                         "e");
  // With no arguments at all, the catalog is read from standard input and the target comes from
  // the environment.
  run_result r = run("potranscode", {}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, catalog("UTF-8",
                           "Gr\xc3\xbc\xc3\x9f"
                           "e"));
}

TEST(Potranscode, UtfOnlyOutputSyntaxIgnoresTheTarget) {
  temp_dir dir;
  std::string in = dir.write("in.po", catalog("ISO-8859-1",
                                              "Gr\xfc\xdf"
                                              "e"));
  run_result r = run("potranscode", {"-t", "ASCII", "-p", in});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("greeting=Gr\\u00FC\\u00DFe\n"), std::string::npos) << r.out;
}

TEST(Potranscode, Errors) {
  temp_dir dir;
  std::string cjk = dir.write("cjk.po", catalog("UTF-8", "\xe5\x8a\x9f"));
  std::string bad = dir.write("bad.po", "msgid \"x\"\nmsgstr \"y\"\nmsgid\n");
  std::string out = dir.file("out.po");
  run_options o;
  // The expected messages start with the bare program name, whatever path the binary is run from.
  o.argv0 = "potranscode";
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      // Never a silent replacement character.
      {{"-t", "ISO-8859-1", "-o", out, cjk},
       "cjk.po:8: cannot convert this message from UTF-8 to ISO-8859-1"},
      {{"-t", "NO-SUCH-CHARSET", "-o", out, cjk},
       "potranscode: target charset \"NO-SUCH-CHARSET\" is not a portable encoding name.\n"},
      // A wide encoding would leave the syntax in ASCII around strings full
      // of NUL bytes.
      {{"-t", "UTF-16", "-o", out, cjk},
       "potranscode: cannot write a catalog in the encoding \"UTF-16\"\n"},
      {{"-t", "UTF-8", "-o", out, bad}, "bad.po:3: "},
      {{cjk, cjk}, "potranscode: at most one input file allowed\nTry 'potranscode --help'"},
      {{"-s", "-F", cjk}, "potranscode: --sort-output and --sort-by-file are mutually exclusive\n"},
      {{"-n"}, "Try 'potranscode --help' for more information.\n"},
      {{"--color=test", cjk}, "Try 'potranscode --help' for more information.\n"},
  };
  for (const auto &c : cases) {
    run_result r = run("potranscode", c.args, o);
    EXPECT_EQ(r.status, 1) << testing::PrintToString(c.args);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Checked once after the loop: the four cases that name this output file must all fail without
  // creating it.
  EXPECT_FALSE(harness::file_exists(out));

  // The options are changed only after the loop, whose runs need standard output captured. UTF-8
  // to UTF-8 cannot fail in conversion, which leaves the write as the cause of the error.
  o.stdout_path = "/dev/full";
  run_result r = run("potranscode", {"-t", "UTF-8", cjk}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
}

}  // namespace
