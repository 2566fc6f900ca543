// ntralato end to end: plural forms chosen by the catalog's rule, and the
// English rule without one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/programs/install_catalog.h"

namespace {

using harness::run;
using harness::run_options;

// Three forms: one, a few (2-4), many.
const char catalog[] =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Plural-Forms: nplurals=3; plural=n==1 ? 0 : n>=2 && n<=4 ? 1 : 2;\\n\"\n\n"
    "msgid \"file\"\nmsgid_plural \"files\"\n"
    "msgstr[0] \"plik\"\nmsgstr[1] \"pliki\"\nmsgstr[2] \"plikow\"\n\n"
    "msgid \"a\\tb\"\nmsgid_plural \"a\\tbs\"\n"
    "msgstr[0] \"one tab\"\nmsgstr[1] \"few tabs\"\nmsgstr[2] \"many tabs\"\n";

// Each test gets a new fixture object, so the catalog is installed afresh in a directory of its
// own. The "pl" and "dom" given here must agree with LANGUAGE in env() and with the domain the
// tests name.
class Ntralato : public ::testing::Test {
 protected:
  void SetUp() override { install_catalog_test::install(dir, "pl", "dom", catalog); }
  run_options env(std::vector<std::pair<std::string, std::string>> extra = {}) {
    run_options o;
    o.env = {{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "pl"}, {"TEXTDOMAINDIR", dir.path()}};
    // Extra variables go after the fixed ones, so a test adds to the environment without repeating
    // the lookup settings.
    o.env.insert(o.env.end(), extra.begin(), extra.end());
    return o;
  }
  harness::temp_dir dir;
};

TEST_F(Ntralato, FormsFromTheCatalog) {
  struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"dom", "file", "files", "1"}, "plik"},
      {{"dom", "file", "files", "3"}, "pliki"},
      {{"dom", "file", "files", "5"}, "plikow"},
      {{"-d", "dom", "file", "files", "0"}, "plikow"},
      // Four operands: the first is the domain, whatever -d says.
      {{"-d", "other", "dom", "file", "files", "2"}, "pliki"},
      // Not a clean number: the form for 99.
      {{"dom", "file", "files", "abc"}, "plikow"},
      {{"dom", "file", "files", "1x"}, "plikow"},
      {{"dom", "dir", "dirs", "1"}, "dir"},
      {{"dom", "dir", "dirs", "4"}, "dirs"},
      {{"-e", "dom", "a\\tb", "a\\tbs", "3"}, "few tabs"},
  };
  for (const auto &tc : cases) {
    SCOPED_TRACE(testing::PrintToString(tc.args));
    auto r = run("ntralato", tc.args, env());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, tc.out);
  }
  // With three operands and no -d, nothing on the command line names a domain. "pliki" can then
  // come only from the catalog found through TEXTDOMAIN, since the English rule would give
  // "files".
  EXPECT_EQ(run("ntralato", {"file", "files", "3"}, env({{"TEXTDOMAIN", "dom"}})).out, "pliki");
}

TEST(NtralatoNoCatalog, TheEnglishRule) {
  // Only a count read as exactly 1 selects the first operand. " 1" and "+1" are read as 1, but "1
  // " is not, because characters left after the digits spoil the number. The 23-digit count is
  // beyond 64 bits and must not end up as 1. The escape cases use both counts, so that each
  // operand is seen being expanded.
  struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"one", "many", "1"}, "one"},
      {{"one", "many", "0"}, "many"},
      {{"one", "many", "2"}, "many"},
      {{"one", "many", " 1"}, "one"},  // leading blanks are read
      {{"one", "many", "+1"}, "one"},
      {{"one", "many", "-1"}, "many"},  // the largest unsigned value
      {{"one", "many", "abc"}, "many"},
      {{"one", "many", ""}, "many"},
      {{"one", "many", "5x"}, "many"},
      {{"one", "many", "1 "}, "many"},
      {{"one", "many", "99999999999999999999999"}, "many"},
      {{"-E", "one", "many", "1"}, "one"},
      // Escapes in both forms; \c stays as it is.
      {{"-e", "a\\tb", "c\\nd", "2"}, "c\nd"},
      {{"-e", "x\\cy", "p\\cq", "2"}, "p\\cq"},
      {{"-e", "x\\cy", "p", "1"}, "x\\cy"},
      {{"-e", "\\101", "p", "1"}, "A"},
      {{"-e", "a\\\\b", "p", "1"}, "a\\b"},
  };
  for (const auto &tc : cases) {
    SCOPED_TRACE(testing::PrintToString(tc.args));
    auto r = run("ntralato", tc.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, tc.out);
  }
  run_options empty;
  empty.env = {{"TEXTDOMAIN", ""}};
  EXPECT_EQ(run("ntralato", {"one", "many", "1"}, empty).out, "one");
}

TEST(NtralatoCommandLine, ErrorsHelpAndVersion) {
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"d", "a", "b", "1", "x"}, "ntralato: too many arguments\n"},
      {{"a", "b"}, "ntralato: missing arguments\n"},
      {{}, "ntralato: missing arguments\n"},
      {{"-n", "a", "b", "1"},
       "ntralato: invalid option -- 'n'\nTry 'ntralato --help' for more information.\n"},
  };
  for (const auto &tc : cases) {
    SCOPED_TRACE(testing::PrintToString(tc.args));
    auto r = run("ntralato", tc.args);
    // A usage error must leave standard output empty, because scripts take that output as the
    // translated text.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, tc.err);
    EXPECT_EQ(r.out, "");
  }
  // Parsing stops at the first operand.
  EXPECT_EQ(run("ntralato", {"a", "-V", "1"}).out, "a");
  auto r = run("ntralato", {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      r.out.rfind("Usage: ntralato [OPTION] [TEXTDOMAIN] MSGID MSGID-PLURAL COUNT\n\n"
                  "Display native language translation of a textual message whose grammatical\n"
                  "form depends on a number.\n",
                  0),
      0u);
  r = run("ntralato", {"--version", "--help"});
  // The prefix ends before the version number, so a new release does not break the test. It also
  // shows that --version, given first, is not replaced by the --help after it.
  EXPECT_EQ(r.out.rfind("ntralato (KVO tralato-runtime) ", 0), 0u);
}

}  // namespace
