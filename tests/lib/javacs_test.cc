// The Java and C# starters, with stand-in programs that record how they
// were called.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "lib/csharpcomp.h"
#include "lib/csharpexec.h"
#include "lib/javacomp.h"
#include "lib/javaexec.h"
#include "tests/harness/harness.h"

namespace {
// Points PATH at a private temporary directory for the lifetime of the object, so a search for a
// program finds only what the test has added. The destructor body puts the old value back before
// the directory member is destroyed.
class fake_path {
 public:
  fake_path() {
    const char *p = getenv("PATH");
    saved_ = p != nullptr ? p : "";
    setenv("PATH", dir_.path().c_str(), 1);
  }
  ~fake_path() { setenv("PATH", saved_.c_str(), 1); }
  // A program that writes its arguments, one per line, to NAME.args and
  // exits with STATUS.
  std::string add(const std::string &name, int status = 0) {
    // The script uses only shell builtins and names its shell by absolute path, because PATH holds
    // nothing but the temporary directory. Each run overwrites the argument file, so it describes
    // the latest call.
    std::string p =
        dir_.write(name, "#!/bin/sh\nfor a; do echo \"$a\"; done > '" + dir_.file(name + ".args") +
                             "'\nexit " + std::to_string(status) + "\n");
    chmod(p.c_str(), 0755);
    return p;
  }
  std::string args(const std::string &name) {
    return harness::read_file(dir_.file(name + ".args"));
  }
  const harness::temp_dir &dir() const { return dir_; }

 private:
  harness::temp_dir dir_;
  std::string saved_;
};

// What the callback saw, copied into strings so that the checks do not depend on the starter's own
// argument storage after it returns.
struct call {
  std::string progname, path;
  std::vector<std::string> argv;
  std::string mono_path;
};

// Passed to the starters in place of a real launch; data must point to a call. Its false means
// success, and the starters hand that back as their result. MONO_PATH has to be read here because
// it is set only while the program runs, and "<unset>" keeps a missing variable apart from an
// empty one.
bool record(const char *progname, const char *prog_path, const char *const *argv, void *data) {
  auto *c = static_cast<call *>(data);
  c->progname = progname;
  c->path = prog_path;
  for (; *argv != nullptr; argv++) c->argv.push_back(*argv);
  const char *mp = getenv("MONO_PATH");
  c->mono_path = mp != nullptr ? mp : "<unset>";
  return false;
}
}  // namespace

TEST(JavaStarter, BuildsTheVirtualMachineCommand) {
  fake_path fp;
  std::string java = fp.add("java");
  unsetenv("JAVA");
  setenv("CLASSPATH", "/old/classes", 1);
  const char *cp[] = {"/share/tralato.jar"};
  const char *args[] = {"http://example.org/x", nullptr};
  call c;
  // With true as the fourth argument the class path is just the given jar. With false, in the
  // second call, the old CLASSPATH is appended after a colon.
  EXPECT_FALSE(execute_java_class("kvo.tralato.GetURL", cp, 1, true, nullptr, args, false, true,
                                  record, &c));
  EXPECT_EQ(c.path, java);
  EXPECT_EQ(c.argv, (std::vector<std::string>{"java", "-classpath", "/share/tralato.jar",
                                              "kvo.tralato.GetURL", "http://example.org/x"}));
  call full;
  // Skipping one element leaves only the terminating null, so the class gets no arguments.
  execute_java_class("C", cp, 1, false, nullptr, args + 1, false, true, record, &full);
  EXPECT_EQ(full.argv[2], "/share/tralato.jar:/old/classes");
  unsetenv("CLASSPATH");
}

TEST(JavaStarter, MissingVirtualMachine) {
  fake_path fp;  // an empty PATH directory
  unsetenv("JAVA");
  const char *args[] = {nullptr};
  call c;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(execute_java_class("C", nullptr, 0, true, nullptr, args, false, false, record, &c));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Java virtual machine not found"),
            std::string::npos);
  testing::internal::CaptureStderr();
  // Only the eighth argument differs from the call above: it silences the message, while the
  // result still reports failure.
  EXPECT_TRUE(execute_java_class("C", nullptr, 0, true, nullptr, args, false, true, record, &c));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // quiet
  // The callback is not reached when no machine is found.
  EXPECT_TRUE(c.argv.empty());
}

TEST(JavaCompiler, RunsJavacAndReportsItsStatus) {
  fake_path fp;
  fp.add("javac");
  unsetenv("JAVAC");
  const char *src[] = {"/tmp/x/Messages_de.java"};
  // The target asked for, 1.1, is below the source level 1.3, and the expected arguments show it
  // raised to 1.3.
  EXPECT_FALSE(
      compile_java_class(src, 1, nullptr, 0, "1.3", "1.1", "/out", true, false, true, false));
  // The levels asked for are minimums; a compiler that takes them gets
  // them (and no warning about old levels).
  EXPECT_EQ(fp.args("javac"),
            "-Xlint:-options\n-source\n1.3\n-target\n1.3\n-d\n/out\n/tmp/x/Messages_de.java\n");

  // A compiler that refuses old levels: its hint is followed, the level is
  // found once, and the compile runs at it.
  std::string log = fp.dir().file("newjavac.log");
  // The third argument is the source level, since the options begin with -Xlint:-options and
  // -source. The script logs it on each run, then refuses 7 and anything starting with "1." with a
  // message that names 8.
  std::string newjavac = fp.dir().write(
      "newjavac", "#!/bin/sh\necho \"$3\" >> '" + log +
                      "'\ncase \"$3\" in 1.*|7) echo \"error: Source option $3 is no longer "
                      "supported. Use 8 or later.\" >&2; exit 2;; esac\nexit 0\n");
  chmod(newjavac.c_str(), 0755);
  setenv("JAVAC", newjavac.c_str(), 1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(
      compile_java_class(src, 1, nullptr, 0, "1.3", "1.1", "/out", true, false, true, false));
  EXPECT_FALSE(
      compile_java_class(src, 1, nullptr, 0, "1.3", "1.1", "/out", true, false, true, false));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // the probes' refusals stay quiet
  // The first compile accounts for three runs: 1.3 is refused, 8 is tried, and the sources are
  // compiled at 8. The second adds a single run because the level is already known.
  EXPECT_EQ(harness::read_file(log), "1.3\n8\n8\n8\n");

  // This compiler exits with 2 at any level, so the call must return true, meaning failure.
  std::string bad = fp.add("badjavac", 2);
  setenv("JAVAC", bad.c_str(), 1);
  EXPECT_TRUE(
      compile_java_class(src, 1, nullptr, 0, "1.3", "1.1", "/out", true, false, true, false));
  // The environment is shared by the whole process, so a leftover setting would reach later tests.
  unsetenv("JAVAC");
}

TEST(CSharpStarter, RuntimeAndLibraryPath) {
  fake_path fp;
  std::string mono = fp.add("mono");
  unsetenv("MONO_PATH");
  const char *libdirs[] = {"/usr/local/lib"};
  const char *args[] = {"de.resources", nullptr};
  call c;
  // Library directories do not appear among the program's arguments; they reach it through
  // MONO_PATH.
  EXPECT_FALSE(execute_csharp_program("/usr/local/lib/tralato/pocompile.net.exe", libdirs, 1, args,
                                      false, false, record, &c));
  EXPECT_EQ(c.path, mono);
  EXPECT_EQ(c.argv, (std::vector<std::string>{"mono", "/usr/local/lib/tralato/pocompile.net.exe",
                                              "de.resources"}));
  EXPECT_EQ(c.mono_path, "/usr/local/lib");
  EXPECT_EQ(getenv("MONO_PATH"), nullptr);  // restored after the call
}

TEST(CSharpCompiler, RunsTheCompiler) {
  fake_path fp;
  fp.add("mcs");
  const char *src[] = {"/tmp/d/resset.cs"};
  const char *libdirs[] = {"/usr/local/lib"};
  const char *libs[] = {"KVO.Tralato"};
  // The library is given without a suffix and gains .dll in its -reference option, and the .dll
  // output is built with -target:library.
  EXPECT_FALSE(compile_csharp_class(src, 1, libdirs, 1, libs, 1, "/out/de/Messages.resources.dll",
                                    true, false, false));
  EXPECT_EQ(fp.args("mcs"),
            "-target:library\n-out:/out/de/Messages.resources.dll\n-lib:/usr/local/lib\n"
            "-reference:KVO.Tralato.dll\n-optimize+\n/tmp/d/resset.cs\n");
  // Replaces the directory holding mcs with an empty one. Destruction runs in reverse order, so
  // this object restores the first directory and the first object then restores the original PATH.
  fake_path none;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(compile_csharp_class(src, 1, nullptr, 0, nullptr, 0, "x.dll", false, false, false));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("C# compiler not found"),
            std::string::npos);
}
