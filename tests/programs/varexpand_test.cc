// End-to-end tests of varexpand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

using harness::run;
using harness::run_options;
using harness::run_result;

// Runs varexpand with args on input in a fixed environment, so that the expected outputs hold on
// whatever machine the tests run. argv0 is set because the error messages begin with the program's
// name.
run_result expand(const std::vector<std::string> &args, const std::string &input) {
  run_options o;
  o.argv0 = "varexpand";
  o.stdin_data = input;
  // The value of SPECIAL itself looks like references and an escape, which would show a second
  // expansion.
  o.env = {{"HOME", "/home/u"}, {"EMPTY", ""}, {"V_1", "one"}, {"SPECIAL", "$HOME ${V_1} \\n"}};
  // Removed in case the caller has them: the tests expect both to expand to nothing.
  o.unset_env = {"HOMEx", "UNSET"};
  return run("varexpand", args, o);
}

// A name runs as far as letters, digits and underscores go, so "$HOMEx" asks for HOMEx, which is
// unset, while "${HOME}x" gives "/home/ux". Unset and empty variables give the same result.
TEST(Varexpand, SubstitutesEveryReference) {
  struct {
    std::string input;
    std::string output;
  } cases[] = {
      {"$HOME/x ${HOME}x $HOMEx.", "/home/u/x /home/ux ."},
      {"[$UNSET][${UNSET}][$EMPTY][${EMPTY}]", "[][][][]"},
      {"$V_1 ${V_1}_", "one one_"},
      // A value is copied as it is, never expanded again.
      {"$SPECIAL", "$HOME ${V_1} \\n"},
      // What is not a reference is copied; of "$$" the second is examined again.
      {"$1 $ $$HOME ${ x ${1} $", "$1 $ $/home/u ${ x ${1} $"},
      // An unclosed brace: copied, and the byte after the name read normally.
      {"${HOME $HOME", "${HOME /home/u"},
      {"${HOME", "${HOME"},
      // Names are ASCII: a multibyte character ends one.
      {"$HOME\xc3\xa9", "/home/u\xc3\xa9"},
      {"no references\n", "no references\n"},
  };
  for (const auto &c : cases) {
    run_result r = expand({}, c.input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.output) << c.input;
  }
}

// The format is not printed; it just names the variables that may be replaced, and references to
// others are copied. In the last case the names come unsorted and one twice, and the four
// variables, which have no value, vanish while $HOME stays.
TEST(Varexpand, ShellFormatRestrictsTheSubstitution) {
  struct {
    std::string format;
    std::string input;
    std::string output;
  } cases[] = {
      {"$HOME", "$HOME $PATH ${PATH} ${HOME}", "/home/u $PATH ${PATH} /home/u"},
      {"${V_1} and $EMPTY", "$V_1$EMPTY|$HOME", "one|$HOME"},
      // An unclosed reference in the format names nothing.
      {"${HOME", "$HOME", "$HOME"},
      {"no references", "$HOME ${V_1}", "$HOME ${V_1}"},
      {"$zeta $alpha $mid $alpha $beta", "$alpha$beta$mid$zeta$HOME", "$HOME"},
  };
  for (const auto &c : cases) {
    run_result r = expand({c.format}, c.input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.output) << c.format << " / " << c.input;
  }
}

TEST(Varexpand, ListsTheVariablesOfTheFormat) {
  // Names are printed one to a line in the order of the format, and b twice because it occurs
  // twice. "${c " has no closing brace and "$1" does not begin a name, so neither is listed. The
  // input would show up in the output if it were read.
  run_result r = expand({"-v", "$b ${a} $b ${c $1 $_x9 ${d}e"}, "$HOME must not be read");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "b\na\nb\n_x9\nd\n");
  r = expand({"--variables", "plain"}, "");
  EXPECT_EQ(r.out, "");
}

TEST(Varexpand, Errors) {
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-v"}, "varexpand: missing arguments\n"},
      {{"-v", "$a", "$b"}, "varexpand: too many arguments\n"},
      {{"$a", "$b"}, "varexpand: too many arguments\n"},
      {{"--bogus"}, "Try 'varexpand --help' for more information.\n"},
  };
  for (const auto &c : cases) {
    run_result r = expand(c.args, "$HOME");
    EXPECT_EQ(r.status, 1) << testing::PrintToString(c.args);
    // Looks for the text anywhere in standard error, since for --bogus a line from the option
    // parser may come before the hint.
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }

  // Set up by hand because expand() has no way to redirect the output. Writes to /dev/full fail
  // with "no space left", and the newline in the input makes sure there is something to write even
  // if HOME is empty.
  run_options o;
  o.argv0 = "varexpand";
  o.stdin_data = "$HOME\n";
  o.stdout_path = "/dev/full";
  run_result r = run("varexpand", {}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("varexpand: write error"), std::string::npos) << r.err;
}

}  // namespace
