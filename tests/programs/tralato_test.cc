// tralato end to end: catalogs compiled by pocompile, looked up from the
// command line as a shell script would.
#include <gtest/gtest.h>
#include <inttypes.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/programs/install_catalog.h"

namespace {

using harness::run;
using harness::run_options;

using install_catalog_test::install;

// The charset in the header entry tells the lookup what the catalog's bytes mean, which the Mayor
// cases need: the two bytes c3 bc come out as they are in a UTF-8 locale and as the single byte fc
// under ISO-8859-1. The "-n" entry has a translation that differs from its key, so a test can tell
// a "-n" taken as a message from one taken as an option.
const char german[] =
    "msgid \"\"\n"
    "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
    "msgid \"Hello\"\nmsgstr \"Hallo\"\n\n"
    "msgid \"World\"\nmsgstr \"Welt\"\n\n"
    "msgid \"-n\"\nmsgstr \"-n (de)\"\n\n"
    "msgid \"Tab\\there\"\nmsgstr \"Tab\\thier\"\n\n"
    "msgid \"Mayor\"\nmsgstr \"B\xc3\xbcrgermeister\"\n";

// The framework builds a new fixture object for each test, so each has its own directory and a
// catalog added by one test cannot be seen by another.
class Tralato : public ::testing::Test {
 protected:
  // Runs before the test body, so the "dom" catalog for "de" is already in place when the first
  // lookup starts.
  void SetUp() override { install(dir, "de", "dom", german); }
  // C.UTF-8 is not the C locale, so LANGUAGE chooses the catalog.
  run_options german_env(std::vector<std::pair<std::string, std::string>> extra = {}) {
    run_options o;
    // The order matters: tests below overwrite LANGUAGE as env[1] and TEXTDOMAINDIR as env[2].
    o.env = {{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "de"}, {"TEXTDOMAINDIR", dir.path()}};
    // Extra variables go at the end, which keeps the indexes of the three fixed ones.
    o.env.insert(o.env.end(), extra.begin(), extra.end());
    return o;
  }
  harness::temp_dir dir;
};

TEST_F(Tralato, LooksUpInTheNamedDomain) {
  // The env pairs are added to german_env(), and out is the whole of standard output. Without -s a
  // message is printed with no newline after it, hence "Hallo"; with -s the words are joined by a
  // space and a newline ends them, unless -n is given.
  struct {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    std::string out;
  } cases[] = {
      {{"dom", "Hello"}, {}, "Hallo"},
      {{"-d", "dom", "Hello"}, {}, "Hallo"},
      {{"Hello"}, {{"TEXTDOMAIN", "dom"}}, "Hallo"},
      {{"--domain=dom", "Missing"}, {}, "Missing"},
      // The operand wins over -d and TEXTDOMAIN.
      {{"-d", "other", "dom", "Hello"}, {{"TEXTDOMAIN", "other"}}, "Hallo"},
      {{"-d", "dom", "other", "Hello"}, {}, "Hello"},
      // No domain, or an empty one: the message as it is.
      {{"Hello"}, {}, "Hello"},
      {{"Hello"}, {{"TEXTDOMAIN", ""}}, "Hello"},
      // Echo mode.
      {{"-s", "-d", "dom", "Hello", "World"}, {}, "Hallo Welt\n"},
      {{"-s"}, {}, "\n"},
      {{"-s", "-n"}, {}, ""},
      {{"-s", "-n", "-d", "dom", "Hello"}, {}, "Hallo"},
      // Parsing stops at the first operand: "-n" is a message.
      {{"-s", "-d", "dom", "Hello", "-n"}, {}, "Hallo -n (de)\n"},
      {{"-d", "dom", "-E", "Hello"}, {}, "Hallo"},
      // Converted to the locale's charset, or OUTPUT_CHARSET.
      {{"dom", "Mayor"}, {}, "B\xc3\xbcrgermeister"},
      {{"dom", "Mayor"}, {{"OUTPUT_CHARSET", "ISO-8859-1"}}, "B\xfcrgermeister"},
  };
  for (const auto &tc : cases) {
    SCOPED_TRACE(testing::PrintToString(tc.args));
    auto r = run("tralato", tc.args, german_env(tc.env));
    // A message without a translation is no failure: the "Missing" case too must exit with 0.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, tc.out);
  }
}

TEST_F(Tralato, WhichLocaleTranslates) {
  // The C locale translates nothing, whatever LANGUAGE says.
  run_options c;
  // Built by hand because german_env() sets C.UTF-8. LC_ALL stands first so that env[0] can be
  // switched to POSIX below, the other name of the same locale.
  c.env = {{"LC_ALL", "C"}, {"LANGUAGE", "de"}, {"TEXTDOMAINDIR", dir.path()}};
  EXPECT_EQ(run("tralato", {"dom", "Hello"}, c).out, "Hello");
  c.env[0].second = "POSIX";
  EXPECT_EQ(run("tralato", {"dom", "Hello"}, c).out, "Hello");
  // LANGUAGE is a list; a variant falls back to its language.
  run_options list = german_env();
  // No French catalog is installed, so the search moves on to the second element, and de_CH.UTF-8
  // finds the catalog stored under plain "de".
  list.env[1].second = "fr:de_CH.UTF-8";
  EXPECT_EQ(run("tralato", {"dom", "Hello"}, list).out, "Hallo");
  // A directory that does not exist is no error.
  run_options nodir = german_env();
  // Only the directory changes; the language still asks for "de", so the untranslated result comes
  // from the missing directory.
  nodir.env[2].second = dir.file("nowhere");
  auto r = run("tralato", {"dom", "Hello"}, nodir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Hello");
}

TEST_F(Tralato, TheLocaleOfLcMessagesWithoutLanguage) {
  // An empty path means the locale could not be built. The test is then skipped, since setlocale
  // would fail and the lookup would run in the C locale, which translates nothing.
  std::string locpath = harness::make_locale("de_DE.UTF-8");
  if (locpath.empty()) GTEST_SKIP() << "cannot build de_DE.UTF-8 here";
  run_options o;
  o.env = {{"LOCPATH", locpath}, {"LC_ALL", "de_DE.UTF-8"}, {"TEXTDOMAINDIR", dir.path()}};
  auto r = run("tralato", {"dom", "Hello"}, o);
  EXPECT_EQ(r.out, "Hallo") << r.err;
  // The whole list is replaced, so LC_ALL from the first run is not carried over. It has to go,
  // because LC_ALL takes precedence over LANG and would hide what LANG does.
  o.env = {{"LOCPATH", locpath}, {"LANG", "de_DE.UTF-8"}, {"TEXTDOMAINDIR", dir.path()}};
  EXPECT_EQ(run("tralato", {"dom", "Mayor"}, o).out, "B\xc3\xbcrgermeister");
}

TEST_F(Tralato, SystemDependentStringsMatchThisPlatform) {
  // A second domain beside "dom". In the PO text <PRIu32> and <PRIx64> are placeholders for the
  // platform's own conversion letters, and the translation swaps the two arguments by number.
  install(dir, "de", "sys",
          "#, c-format\nmsgid \"%<PRIu32> of %<PRIx64>\"\n"
          "msgstr \"%2$<PRIx64> von %1$<PRIu32>\"\n\n"
          "#, c-format\nmsgid \"%Id items\"\nmsgstr \"%Id Dinge\"\n");
  // The key is built with this platform's macros. Where they are "u" and "lx", the program is
  // asked for "%u of %lx" and must answer "%2$lx von %1$u".
  auto r = run("tralato", {"sys", "%" PRIu32 " of %" PRIx64}, german_env());
  EXPECT_EQ(r.out, "%2$" PRIx64 " von %1$" PRIu32) << r.err;
  EXPECT_EQ(run("tralato", {"sys", "%Id items"}, german_env()).out, "%Id Dinge");
}

TEST_F(Tralato, EscapeExpansion) {
  // Backslashes are doubled for C++, so "a\\tb" reaches the program as four characters. An unknown
  // escape or a lone backslash at the end keeps its backslash. In "\\4011" the digits 401 are
  // octal for 257, which gives byte 1, and the last 1 is plain text; the expected string is split
  // in two because C++ would otherwise read \x011 as one escape.
  struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"-e", "a\\tb"}, "a\tb"},
      {{"-e", "a\\\\b"}, "a\\b"},
      {{"-e", "\\101"}, "A"},
      {{"-e", "x\\101y"}, "xAy"},
      {{"-e", "\\a\\b\\f\\n\\r\\v"}, "\a\b\f\n\r\v"},
      {{"-e", "a\\qb"}, "a\\qb"},
      {{"-e", "end\\"}, "end\\"},
      {{"-e", "a\\q\\"}, "a\\q\\"},
      {{"-e", "\\4011"},
       "\x01"
       "1"},                      // three digits at most, modulo 256
      {{"-e", "ab\\0cd"}, "ab"},  // a NUL ends the message
      // \c: only disappears without -s; ends the line with -s.
      {{"-e", "x\\cy"}, "xy"},
      {{"-e", "-s", "x\\cy", "z"}, "xy z"},
      {{"-s", "x\\cy"}, "x\\cy\n"},
      // The expanded text is what is looked up.
      {{"-e", "-d", "dom", "Tab\\there"}, "Tab\thier"},
  };
  for (const auto &tc : cases) {
    SCOPED_TRACE(testing::PrintToString(tc.args));
    // The German environment is used throughout, but apart from "Tab\there" the texts have no
    // entry in the catalog and come back expanded but untranslated.
    auto r = run("tralato", tc.args, german_env());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, tc.out);
  }
}

// Uses no fixture, since these runs end before a catalog would be looked up.
TEST(TralatoCommandLine, ErrorsHelpAndVersion) {
  struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"a", "b", "c"}, 1, "tralato: too many arguments\n"},
      {{}, 1, "tralato: missing arguments\n"},
      {{"-x", "a"},
       1,
       "tralato: invalid option -- 'x'\nTry 'tralato --help' for more information.\n"},
      {{"-d"},
       1,
       "tralato: option requires an argument -- 'd'\nTry 'tralato --help' for more information.\n"},
  };
  for (const auto &tc : cases) {
    SCOPED_TRACE(testing::PrintToString(tc.args));
    auto r = run("tralato", tc.args);
    EXPECT_EQ(r.status, tc.status);
    // Compared in full, so the "Try ... --help" line must appear for bad options and must be
    // absent for a wrong number of operands.
    EXPECT_EQ(r.err, tc.err);
    EXPECT_EQ(r.out, "");
  }
  auto r = run("tralato", {"--help"});
  EXPECT_EQ(r.status, 0);
  // rfind with position 0 can match only at the start, so a result of 0 means that the help begins
  // with this text. What follows it is left open.
  EXPECT_EQ(r.out.rfind("Usage: tralato [OPTION] [[TEXTDOMAIN] MSGID]\n"
                        "or:    tralato [OPTION] -s [MSGID]...\n\n"
                        "Display native language translation of a textual message.\n",
                        0),
            0u);
  // Checks that the directory is an absolute path without fixing which one, as that depends on the
  // configuration.
  EXPECT_NE(r.out.find("Standard search directory: /"), std::string::npos);
  run_options q;
  // With this variable in the environment the help must show the placeholder @localedir@ in place
  // of the real directory, so its text does not depend on the installation.
  q.env = {{"IN_QUORVEX", ""}};
  EXPECT_NE(run("tralato", {"-h"}, q).out.find("Standard search directory: @localedir@\n"),
            std::string::npos);
  // Both options are given, and the version is printed although -h comes first.
  r = run("tralato", {"-h", "-V"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("tralato (KVO tralato-runtime) ", 0), 0u);
}

}  // namespace
