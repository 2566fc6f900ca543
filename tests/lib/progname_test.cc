/*
 * Checks how a program name is derived from argv[0]; set_program_name leaves its result in globals
 * that the next call overwrites.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "lib/progname.h"

// The qv- prefix is dropped only after a "/.libs/" directory: "build/.libs/qv-prog" gives "prog",
// while "qv-prog" stays. ".libs/prog" has no slash before .libs and stays whole.
TEST(ProgramName, LibsDirectoryRule) {
  struct {
    const char *argv0, *expected;
  } cases[] = {
      {"/usr/bin/prog", "/usr/bin/prog"},
      {"prog", "prog"},
      {"build/.libs/qv-prog", "prog"},
      {"build/.libs/prog", "prog"},
      {"qv-prog", "qv-prog"},
      {"/.libs/x", "x"},
      {"a/libs/prog", "a/libs/prog"},
      {".libs/prog", ".libs/prog"},
  };
  for (auto &c : cases) {
    set_program_name(c.argv0);
    EXPECT_STREQ(program_name, c.expected) << c.argv0;
    // The name points into the argument; nothing is copied.
    EXPECT_GE(program_name, c.argv0);
    EXPECT_STREQ(program_invocation_name, c.expected);
  }
}

TEST(ProgramName, NullArgv0Aborts) {
  EXPECT_DEATH(set_program_name(nullptr), "A NULL argv\\[0\\] was passed through an exec");
}

TEST(ProgramName, Basename) {
  struct {
    const char *name, *expected;
  } cases[] = {
      {"a/b", "b"}, {"b", "b"}, {"/", "/"}, {"///", "/"}, {"", ""}, {"/usr/bin/x", "x"},
  };
  for (auto &c : cases) EXPECT_STREQ(kvo_basename(c.name), c.expected) << c.name;
}
