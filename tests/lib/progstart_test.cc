// End to end through a small program built on the common start.
#include <gtest/gtest.h>

#include <string>

#include "config.h"
#include "tests/harness/harness.h"

using harness::run;
using harness::run_options;

static const char *demo = "progstart-demo";

TEST(ProgramStart, VersionNoticeAndHelp) {
  auto r = run(demo, {"--version"});
  EXPECT_EQ(r.status, 0);
  std::string first = std::string("progstart-demo (KVO tralato-tools) ") + VERSION + "\n";
  EXPECT_EQ(r.out.substr(0, first.size()), first);
  EXPECT_NE(r.out.find("Written by Demo Author.\n"), std::string::npos);
  EXPECT_EQ(r.err, "");
  // The first word is the base name, whatever directory the program ran from.
  run_options o;
  o.argv0 = harness::program_path(demo);
  EXPECT_EQ(run(demo, {"--version"}, o).out.substr(0, first.size()), first);
  // --version wins over --help.
  EXPECT_EQ(run(demo, {"--help", "--version"}).out.substr(0, first.size()), first);

  auto h = run(demo, {"--help"});
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.out.rfind("Usage: progstart-demo [OPTION] MODE [ARG]\n", 0), 0u);
  std::string bugs = std::string("Report bugs to <") + PACKAGE_BUGREPORT + ">.\n";
  ASSERT_GE(h.out.size(), bugs.size());
  EXPECT_EQ(h.out.substr(h.out.size() - bugs.size()), bugs);
}

TEST(ProgramStart, UsageHint) {
  auto r = run(demo, {"--frobnicate"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("unrecognized option '--frobnicate'"), std::string::npos) << r.err;
  std::string hint = "Try 'progstart-demo --help' for more information.\n";
  ASSERT_GE(r.err.size(), hint.size());
  EXPECT_EQ(r.err.substr(r.err.size() - hint.size()), hint);
  // The hint names the program as recorded, directories included.
  run_options o;
  o.argv0 = "./some/dir/progstart-demo";
  EXPECT_NE(run(demo, {}, o)
                .err.find("progstart-demo: no mode given\n"
                          "Try './some/dir/progstart-demo --help' for more"),
            std::string::npos);
}

TEST(ProgramStart, ErrorPrefix) {
  auto r = run(demo, {"fatal"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "progstart-demo: cannot find thing: No such file or directory\n");
  auto p = run(demo, {"plain"});
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.err, "file.c:1: positioned\nprogstart-demo: prefixed\n");
  // A name inside a "/.libs/" directory is cut to its last component.
  run_options o;
  o.argv0 = "build/.libs/qv-progstart-demo";
  EXPECT_EQ(run(demo, {"fatal"}, o).err.rfind("progstart-demo: cannot find", 0), 0u);
}

TEST(OutputClosing, FullDeviceGivesWriteError) {
  run_options o;
  o.stdout_path = "/dev/full";
  for (const char *n : {"1", "100000"}) {
    auto r = run(demo, {"write", n}, o);
    EXPECT_EQ(r.status, 1) << n;
    EXPECT_EQ(r.err, "progstart-demo: write error: No space left on device\n") << n;
  }
  // Nothing written: nothing to report.
  auto quiet = run(demo, {"write", "0"}, o);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  // The same through the help text, which exits with status 0 otherwise.
  auto help = run(demo, {"--help"}, o);
  EXPECT_EQ(help.status, 1);
  EXPECT_EQ(help.err, "progstart-demo: write error: No space left on device\n");
}

TEST(OutputClosing, ClosedStandardOutput) {
  run_options o;
  o.stdout_closed = true;
  auto nothing = run(demo, {"write", "0"}, o);
  EXPECT_EQ(nothing.status, 0);
  EXPECT_EQ(nothing.err, "");
  auto pending = run(demo, {"write", "10"}, o);
  EXPECT_EQ(pending.status, 1);
  EXPECT_EQ(pending.err, "progstart-demo: write error: Bad file descriptor\n");
}

TEST(OutputClosing, BrokenPipeCountsAsSuccess) {
  run_options o;
  o.stdout_reader_quits = true;
  // Enough output to hit the closed pipe, which then fails with EPIPE.
  auto r = run(demo, {"write-nopipesig", "1000000"}, o);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST(OutputClosing, OwnCheckIsNotRepeatedAtExit) {
  run_options o;
  o.stdout_path = "/dev/full";
  auto r = run(demo, {"fwrite", "10"}, o);
  // The program's own check reports the failure; the exit check stays quiet.
  EXPECT_EQ(r.err, "fwriteerror: -1\n");
  EXPECT_EQ(r.status, 0);
  auto ok = run(demo, {"fwrite", "10"});
  EXPECT_EQ(ok.err, "fwriteerror: 0\n");
  EXPECT_EQ(ok.out, std::string(10, 'x'));
}
