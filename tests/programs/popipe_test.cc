// End-to-end tests of popipe.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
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

const char catalog[] =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\n"
    "#: src/main.c:10\n"
    "msgid \"Open file\"\n"
    "msgstr \"Datei öffnen\"\n"
    "\n"
    "msgctxt \"menu\"\n"
    "msgid \"Close\"\n"
    "msgstr \"Schließen\"\n"
    "\n"
    "#, fuzzy\n"
    "#| msgctxt \"old\"\n"
    "#| msgid \"one pear\"\n"
    "msgid \"one apple\"\n"
    "msgid_plural \"%d apples\"\n"
    "msgstr[0] \"ein Apfel\"\n"
    "msgstr[1] \"%d Äpfel\"\n"
    "\n"
    "msgid \"Untranslated\"\n"
    "msgstr \"\"\n"
    "\n"
    "#~ msgid \"Old entry\"\n"
    "#~ msgstr \"Alter Eintrag\"\n";

// The test directory goes first in PATH, so a script named sed or quot there is found before a
// system program of that name. The old PATH follows, so that ordinary tools are still found.
run_options with_path(const temp_dir &dir) {
  run_options o;
  o.env = {{"PATH", dir.path() + ":" + getenv("PATH")}};
  return o;
}

// The wait policy the programs choose for their own threads is not passed
// on: a filter sees the user's setting, or none.
TEST(Popipe, FiltersSeeTheUsersThreadWaitPolicy) {
  temp_dir dir;
  std::string in = dir.write("in.po", catalog);
  // "${VAR-unset}" gives "unset" only for a variable that does not exist; an empty one would print
  // an empty line. The final cat returns the translation, so the run itself succeeds.
  std::string filter =
      script(dir, "show-policy", "printf '%s\\n' \"${OMP_WAIT_POLICY-unset}\" >>\"$LOG\"\ncat\n");
  for (const char *user : {"", "ACTIVE"}) {
    // Each case has its own log, "log" or "logACTIVE", because the script appends and would
    // otherwise mix the two.
    std::string log = dir.file(std::string("log") + user);
    run_options o;
    o.env = {{"LOG", log}};
    // An empty string means the user has set nothing. The variable is then removed explicitly, as
    // the environment the tests run in may define it.
    if (*user)
      o.env.push_back({"OMP_WAIT_POLICY", user});
    else
      o.unset_env = {"OMP_WAIT_POLICY"};
    run_result r = run("popipe", {"-i", in, filter}, o);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string seen = harness::read_file(log);
    ASSERT_FALSE(seen.empty());
    // The filter runs more than once for this catalog and logs a line each time; the first line is
    // compared.
    EXPECT_EQ(seen.substr(0, seen.find('\n')), *user ? user : "unset");
  }
}

TEST(Popipe, EnvironmentOfEachFilterRun) {
  temp_dir dir;
  std::string in = dir.write("in.po", catalog);
  std::string log = dir.file("log");
  std::string filter = script(dir, "show-env",
                              "printf '%s|%s|%s|%s|%s|%s|%s\\n' \"$POPIPE_MSGID\" "
                              "\"${POPIPE_MSGCTXT-none}\" \"${POPIPE_MSGID_PLURAL-none}\" "
                              "\"${POPIPE_PLURAL_FORM-none}\" \"${POPIPE_PREV_MSGCTXT-none}\" "
                              "\"${POPIPE_PREV_MSGID-none}\" \"$POPIPE_LOCATION\" >>\"$LOG\"\n"
                              "cat\n");
  run_options o;
  // These two values are planted to show that they do not leak through: "Open file" has no context
  // and no plural form, and its log line must read "none" for both.
  o.env = {{"LOG", log}, {"POPIPE_MSGCTXT", "inherited"}, {"POPIPE_PLURAL_FORM", "9"}};
  run_result r = run("popipe", {"-i", in, filter}, o);
  ASSERT_EQ(r.status, 0) << r.err;
  // There is one line for each filter run. The header runs with an empty msgid, and the plural
  // entry runs twice, with form 0 and form 1, at the same location.
  EXPECT_EQ(harness::read_file(log), "|none|none|none|none|none|" + in +
                                         ":1\n"
                                         "Open file|none|none|none|none|none|" +
                                         in +
                                         ":6\n"
                                         "Close|menu|none|none|none|none|" +
                                         in +
                                         ":10\n"
                                         "one apple|none|%d apples|0|old|one pear|" +
                                         in +
                                         ":16\n"
                                         "one apple|none|%d apples|1|old|one pear|" +
                                         in +
                                         ":16\n"
                                         "Untranslated|none|none|none|none|none|" +
                                         in +
                                         ":21\n"
                                         "Old entry|none|none|none|none|none|" +
                                         in + ":24\n");
  // cat gives back every translation as it was.
  EXPECT_NE(r.out.find("msgstr[1] \"%d Äpfel\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("#~ msgstr \"Alter Eintrag\"\n"), std::string::npos) << r.out;
}

TEST(Popipe, SedArgumentsAreRewritten) {
  temp_dir dir;
  std::string in = dir.write("in.po", "msgid \"a\"\nmsgstr \"b\"\n");
  // A stand-in sed that answers with its arguments.
  script(dir, "sed", "printf '%s|' \"$@\"\n");
  // The script prints a bar after each argument, so the borders between arguments show in the
  // translation: "--expression", "s/x/y/", "--quiet" arrive as "-e|s/x/y/|-n|". The joined form
  // "--expression=s/x/y/" passes unchanged, and "--quiet" is rewritten even after "--".
  struct {
    std::vector<std::string> args;
    std::string seen;
  } cases[] = {
      {{"-e", "s/a/b/"}, "-e|s/a/b/|"},
      {{"--expression", "s/x/y/", "--quiet"}, "-e|s/x/y/|-n|"},
      {{"-e", "--quiet"}, "-e|--quiet|"},  // a script, not an option
      {{"--file", "f", "--silent"}, "-f|f|-n|"},
      {{"--expression=s/x/y/"}, "--expression=s/x/y/|"},
      {{"-n", "--", "--quiet"}, "-n|--|-n|"},
  };
  for (const auto &c : cases) {
    std::vector<std::string> args = {"-i", in, "sed"};
    // What follows the filter name belongs to the filter, so popipe's own options have to come
    // before it.
    args.insert(args.end(), c.args.begin(), c.args.end());
    run_result r = run("popipe", args, with_path(dir));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "msgid \"a\"\nmsgstr \"" + c.seen + "\"\n") << c.seen;
  }
  run_result r = run("popipe", {"-i", in, "sed"}, with_path(dir));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "popipe: at least one sed script must be specified\n");
}

TEST(Popipe, BuiltinFilters) {
  temp_dir dir;
  std::string in =
      dir.write("in.po",
                "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-5\\n\"\n\n"
                "msgid \"Love\"\nmsgstr \"\xA9\xE3\xD1\xD0\xD2 \xAF\xD0\xDA\"\n\n"  // Љубав Џак
                "msgid \"q\"\nmsgstr \"say \\\"\xD4\xD0\\\"\"\n");                  // say "да"
  // The catalog is converted to UTF-8 first.
  run_result r = run("popipe", {"-i", in, "cyrtoroman"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("charset=UTF-8"), std::string::npos);
  // One Cyrillic letter may become two Latin ones: Љ gives "Lj" and Џ gives "Dž".
  EXPECT_NE(r.out.find("msgstr \"Ljubav Džak\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("msgstr \"say \\\"da\\\"\"\n"), std::string::npos) << r.out;

  r = run("popipe", {"-i", in, "quot"});
  ASSERT_EQ(r.status, 0) << r.err;
  // quot changes only the pair of straight quotes; the Cyrillic text between them is kept.
  EXPECT_NE(r.out.find("msgstr \"say “да”\"\n"), std::string::npos) << r.out;
  r = run("popipe", {"-i", in, "boldquot"});
  // The escape character is written in the PO file as the four characters \033, hence the doubled
  // backslash here.
  EXPECT_NE(r.out.find("msgstr \"say “\\033[1mда\\033[0m”\"\n"), std::string::npos) << r.out;

  // With an option, a built-in name is an outside program.
  script(dir, "quot", "printf 'outside %s' \"$1\"\n");
  r = run("popipe", {"-i", in, "quot", "x"}, with_path(dir));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("msgstr \"outside x\"\n"), std::string::npos) << r.out;
}

TEST(Popipe, OutputOfTheFilterBecomesTheTranslation) {
  temp_dir dir;
  std::string in = dir.write("in.po", catalog);
  // The script drains its input before it answers, so its output is the same three characters and
  // a newline for whatever text it is given.
  std::string filter = script(dir, "nul", "cat >/dev/null\nprintf 'a\\000b\\n'\n");
  run_result r = run("popipe", {"-i", in, filter});
  ASSERT_EQ(r.status, 0) << r.err;
  // NUL bytes are dropped, the newline stays; untranslated entries and the
  // header are filtered too.
  EXPECT_NE(r.out.find("msgid \"Untranslated\"\nmsgstr \"ab\\n\"\n"), std::string::npos) << r.out;
  // The header's fields have been replaced by the filter's output, which is what "--keep-header"
  // prevents in the next run.
  EXPECT_NE(r.out.find("msgid \"\"\nmsgstr \"\"\n\"ab\\n\"\n"), std::string::npos) << r.out;

  r = run("popipe", {"--keep-header", "-i", in, filter});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"Content-Type: text/plain; charset=UTF-8\\n\"\n"), std::string::npos);

  // A large translation passes both ways without the pipes blocking.
  std::string big(300000, 'x');
  // The text is larger than a default Linux pipe buffer of 64 KiB. A program that wrote it all
  // before reading would block, with tr waiting in turn for its output to be read. "--no-wrap"
  // keeps the result on one line for the comparison.
  std::string big_in = dir.write("big.po", "msgid \"a\"\nmsgstr \"" + big + "\"\n");
  r = run("popipe", {"--no-wrap", "-i", big_in, "tr", "x", "y"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "msgid \"a\"\nmsgstr \"" + std::string(300000, 'y') + "\"\n");

  // A filter that does not read its input does not stop the run.
  std::string quitter = script(dir, "quitter", "printf done\n");
  // The large input matters here too: a short one would fit in the pipe buffer, and the write
  // would succeed even though nobody reads it.
  r = run("popipe", {"-i", big_in, quitter});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "msgid \"a\"\nmsgstr \"done\"\n");
}

TEST(Popipe, Failures) {
  temp_dir dir;
  std::string in = dir.write("in.po", catalog);
  std::string out = dir.write("out.po", "old contents\n");
  struct {
    std::string body;
    std::string message;
  } cases[] = {
      {"exit 3\n", "subprocess failed with exit code 3"},
      {"kill -KILL $$\n", "subprocess got fatal signal 9"},
  };
  // The script is written anew under the same name for each row. The output file exists
  // beforehand, so the check shows that a failed filter leaves its contents as they were.
  for (const auto &c : cases) {
    std::string filter = script(dir, "f", c.body);
    run_result r = run("popipe", {"-i", in, "-o", out, filter});
    EXPECT_EQ(r.status, 1) << c.body;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(harness::read_file(out), "old contents\n");
  }
  // The path is only named and no script is written there, so the filter cannot be started; the
  // message must say which one it was.
  run_result r = run("popipe", {"-i", in, dir.file("no-such-filter")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no-such-filter"), std::string::npos) << r.err;

  r = run("popipe", {"-i", in});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "popipe: missing filter name\n");
  r = run("popipe", {"-i", in, "-i", in, "cat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "popipe: at most one input file allowed\nTry 'popipe --help' for more information.\n");
  r = run("popipe", {"-s", "-F", "-i", in, "cat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "popipe: --sort-output and --sort-by-file are mutually exclusive\n");
  // "-5" is taken as the value of "-w", although it looks like an option, and is then rejected as
  // a width.
  r = run("popipe", {"-w", "-5", "-i", in, "cat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "popipe: invalid page width: -5\n");
}

TEST(Popipe, InterruptLeavesTheOutputFileAlone) {
  temp_dir dir;
  std::string in = dir.write("in.po", catalog);
  std::string out = dir.write("out.po", "old contents\n");
  // The filter signals its parent, which is popipe, in the middle of the run. It returns the text
  // first and then sleeps, so it is still alive while the signal is delivered.
  std::string filter =
      script(dir, "interrupt", "exec 2>/dev/null\ncat\nkill -INT $PPID\nsleep 1\n");
  run_result r = run("popipe", {"-i", in, "-o", out, filter});
  // This is the shell's convention for death by a signal: SIGINT is 2, which gives 130.
  EXPECT_EQ(r.status, 128 + SIGINT) << r.err;
  EXPECT_EQ(harness::read_file(out), "old contents\n");
  size_t files = 0;
  for (auto &e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 3u);  // in.po, out.po, the script: no temporary file left
}

}  // namespace
