// End-to-end tests of porun.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/programs/filter_helpers.h"

namespace {

using filter_helpers::script;
using harness::run;
using harness::run_options;
using harness::run_result;
using harness::temp_dir;

// The catalog's line numbers are part of the expectations: EnvironmentAndInputOfEachRun looks for
// positions 1, 5, 10, 16 and 19, the lines of the five msgids here. They are positions in this
// file, not the "src/main.c:10" reference, so inserting or removing a line shifts them. The five
// entries yield seven translations, because the plural entry has three forms.
const char catalog[] =
    "msgid \"\"\n"
    "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\n"
    "#: src/main.c:10\n"
    "msgid \"Open file\"\n"
    "msgstr \"Datei öffnen\"\n"
    "\n"
    "#| msgid \"one pear\"\n"
    "msgctxt \"fruit\"\n"
    "msgid \"one apple\"\n"
    "msgid_plural \"%d apples\"\n"
    "msgstr[0] \"ein Apfel\"\n"
    "msgstr[1] \"%d Äpfel\"\n"
    "msgstr[2] \"%d Äpfelchen\"\n"
    "\n"
    "msgid \"Untranslated\"\n"
    "msgstr \"\"\n"
    "\n"
    "#~ msgid \"Old entry\"\n"
    "#~ msgstr \"Alter Eintrag\"\n";

TEST(Porun, BuiltinZeroWritesTranslationsNulSeparated) {
  temp_dir dir;
  std::string in = dir.write("in.po", catalog);
  run_result r = run("porun", {"-i", in, "0", "ignored"});
  EXPECT_EQ(r.status, 0) << r.err;
  // All seven translations end in a NUL, even the empty one of "Untranslated", which is why two
  // NULs stand together after "Äpfelchen".
  static const char expected[] =
      "Content-Type: text/plain; charset=UTF-8\n\0Datei öffnen\0ein Apfel\0%d Äpfel\0"
      "%d Äpfelchen\0\0Alter Eintrag";  // the last NUL is the literal's own
  // Passing sizeof keeps the embedded NULs and the final one; building the string from the pointer
  // alone would stop after the header.
  EXPECT_EQ(r.out, std::string(expected, sizeof expected));
}

TEST(Porun, EnvironmentAndInputOfEachRun) {
  temp_dir dir;
  std::string in = dir.write("in.po", catalog);
  // The form ${NAME-none} prints "none" only for an unset variable, so one that is set but empty
  // would show up as an empty field. The cat then copies the translation, and echo ends the line
  // because the input brings no newline.
  std::string cmd = script(dir, "show",
                           "printf '[%s|%s|%s|%s|%s|%s] ' \"$PORUN_MSGID\" "
                           "\"${PORUN_MSGCTXT-none}\" \"${PORUN_MSGID_PLURAL-none}\" "
                           "\"${PORUN_PLURAL_FORM-none}\" \"${PORUN_PREV_MSGID-none}\" "
                           "\"$PORUN_LOCATION\"\n"
                           "cat\necho\n");
  run_options o;
  // A value already in porun's own environment must not leak into entries without a plural: these
  // still have to print "none", while the plural entry prints 0, 1 and 2.
  o.env = {{"PORUN_PLURAL_FORM", "inherited"}};
  run_result r = run("porun", {"-i", in, cmd}, o);
  ASSERT_EQ(r.status, 0) << r.err;
  // The translation arrives without a trailing newline or NUL.
  EXPECT_EQ(r.out, "[|none|none|none|none|" + in +
                       ":1] Content-Type: text/plain; charset=UTF-8\n\n"
                       "[Open file|none|none|none|none|" +
                       in +
                       ":5] Datei öffnen\n"
                       "[one apple|fruit|%d apples|0|one pear|" +
                       in +
                       ":10] ein Apfel\n"
                       "[one apple|fruit|%d apples|1|one pear|" +
                       in +
                       ":10] %d Äpfel\n"
                       "[one apple|fruit|%d apples|2|one pear|" +
                       in +
                       ":10] %d Äpfelchen\n"
                       "[Untranslated|none|none|none|none|" +
                       in +
                       ":16] \n"
                       "[Old entry|none|none|none|none|" +
                       in + ":19] Alter Eintrag\n");
}

TEST(Porun, ExitStatusIsTheHighest) {
  temp_dir dir;
  std::string in = dir.write("in.po", catalog);
  // A status must survive later, lower ones. In the second case the plural form's 3 is followed by
  // 1 from the obsolete entry, and in the third the 7 is followed by 0.
  struct {
    std::string body;
    int status;
  } cases[] = {
      {"exit 0\n", 0},
      // 3 for the second form of the plural entry, 1 for the obsolete one.
      {"case \"$PORUN_MSGID/$PORUN_PLURAL_FORM\" in\n"
       "  'one apple/1') exit 3;;\n  'Old entry/') exit 1;;\nesac\n",
       3},
      {"test \"$PORUN_MSGID\" = Untranslated && exit 7\nexit 0\n", 7},
  };
  for (const auto &c : cases) {
    std::string cmd = script(dir, "status", c.body);
    run_result r = run("porun", {"-i", in, cmd});
    EXPECT_EQ(r.status, c.status) << c.body << r.err;
    EXPECT_EQ(r.err.find("failed"), std::string::npos) << r.err;  // a plain status is no error
  }
}

TEST(Porun, CommandThatDoesNotReadIsNoError) {
  temp_dir dir;
  // Each translation is far larger than a Linux pipe's usual 64 KiB buffer, so porun is still
  // writing when the script exits unread. With no header there are exactly two runs, and the
  // second "ran" shows that the first broken pipe did not end the loop.
  std::string in = dir.write("in.po", "msgid \"a\"\nmsgstr \"" + std::string(500000, 'x') +
                                          "\"\n\n"
                                          "msgid \"b\"\nmsgstr \"" +
                                          std::string(500000, 'y') + "\"\n");
  std::string cmd = script(dir, "quit", "echo ran\n");
  run_result r = run("porun", {"-i", in, cmd});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "ran\nran\n");
}

TEST(Porun, Failures) {
  temp_dir dir;
  std::string in = dir.write("in.po", catalog);
  // The script drains its input first, so the signal is the only thing that goes wrong. The shell
  // kills itself through $$, and SIGKILL cannot be caught.
  std::string killed = script(dir, "killed", "cat >/dev/null\nkill -KILL $$\n");
  run_result r = run("porun", {"-i", in, killed});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("subprocess got fatal signal 9"), std::string::npos) << r.err;

  // This path lies in the temporary directory but is never created, so starting the command fails.
  r = run("porun", {"-i", in, dir.file("no-such-command")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no-such-command"), std::string::npos) << r.err;

  r = run("porun", {"-i", in});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "porun: missing command name\n");
  r = run("porun", {"-i", in, "-i", in, "0"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "porun: at most one input file allowed\nTry 'porun --help' for more information.\n");

  // Output that nobody can take: "0" reports it.
  run_options o;
  // Opening /dev/full succeeds on Linux but writes to it fail with ENOSPC, so the error can only
  // come from the output step.
  o.stdout_path = "/dev/full";
  r = run("porun", {"-i", in, "0"}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("write to stdout failed: No space left on device"), std::string::npos)
      << r.err;
}

}  // namespace
