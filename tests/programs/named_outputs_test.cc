// Named outputs of every program: what the name resolves to decides how it
// is written.  Regular files are replaced at once (mode and owner kept);
// devices, FIFOs and links to standard output are written, never replaced.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

using harness::read_file;
using harness::run;
using harness::run_options;
using harness::temp_dir;

const char catalog[] =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Project-Id-Version: demo 1.0\\n\"\n"
    "\"PO-Revision-Date: 2026-01-02 03:04+0000\\n\"\n"
    "\"Last-Translator: Ada Beispiel <ada@example.org>\\n\"\n"
    "\"Language-Team: German <de@example.org>\\n\"\n"
    "\"Language: de\\n\"\n"
    "\"MIME-Version: 1.0\\n\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Content-Transfer-Encoding: 8bit\\n\"\n\n"
    "msgid \"one\"\nmsgstr \"eins\"\n";
const std::string mo_magic("\xde\x12\x04\x95", 4);
const char source[] = "tralato(\"hello\");\n";

const uid_t nobody = 65534;

// Lets the test run a program as an unprivileged user: as root the program
// switches to nobody (who then needs to reach DIR), otherwise it already is
// one.
bool unprivileged(run_options *o, const temp_dir &dir) {
  if (geteuid() != 0) return true;
  chmod(dir.path().c_str(), 0777);
  o->run_as_uid = nobody;
  o->run_as_gid = nobody;
  run_options probe = *o;
  probe.cwd = "/";
  return run("pocompile", {"--version"}, probe).status == 0;
}

bool is_kind(const std::string &path, mode_t kind) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

// Each program writing to OUT in DIR: pocompile, xtralato, poblend.
struct writer {
  const char *program;
  std::vector<std::string> args;  // "@" stands for the output
  std::string expect;             // a piece of what reaches the output
};
std::vector<writer> writers() {
  return {{"pocompile", {"-o", "@", "in.po"}, mo_magic},
          {"xtralato", {"-L", "C", "-o", "@", "in.c"}, "msgid \"hello\""},
          {"poblend", {"-q", "-o", "@", "in.po", "in.po"}, "msgstr \"eins\""}};
}
std::vector<std::string> with_output(std::vector<std::string> args, const std::string &out) {
  for (std::string &a : args)
    if (a == "@") a = out;
  return args;
}
void write_inputs(const temp_dir &dir) {
  dir.write("in.po", catalog);
  dir.write("in.c", source);
}

TEST(NamedOutputs, FifoIsWrittenNotReplaced) {
  for (const writer &w : writers()) {
    temp_dir dir;
    write_inputs(dir);
    std::string fifo = dir.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opened for reading first (without waiting), so the program's open
    // finds a reader; the output fits in the pipe's buffer.
    int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    run_options o;
    o.cwd = dir.path();
    auto r = run(w.program, with_output(w.args, fifo), o);
    EXPECT_EQ(r.status, 0) << w.program << r.err;
    std::string got;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) got.append(buf, n);
    close(fd);
    EXPECT_NE(got.find(w.expect), std::string::npos) << w.program;
    EXPECT_TRUE(is_kind(fifo, S_IFIFO)) << w.program;
  }
}

TEST(NamedOutputs, CharacterDeviceStaysADevice) {
  temp_dir dir;
  write_inputs(dir);
  std::string dev = dir.file("null");
  if (mknod(dev.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "cannot make a device node here (needs root): " << strerror(errno);
  for (const writer &w : writers()) {
    run_options o;
    o.cwd = dir.path();
    auto r = run(w.program, with_output(w.args, dev), o);
    EXPECT_EQ(r.status, 0) << w.program << r.err;
    EXPECT_TRUE(is_kind(dev, S_IFCHR)) << w.program;
  }
  auto r = run("pocompile", {"-c", "-o", dev, "in.po"}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(is_kind(dev, S_IFCHR));
}

TEST(NamedOutputs, LinkToStandardOutput) {
  for (const writer &w : writers()) {
    temp_dir dir;
    write_inputs(dir);
    std::string link = dir.file("out");
    ASSERT_EQ(symlink("/proc/self/fd/1", link.c_str()), 0);
    run_options o;
    o.cwd = dir.path();
    auto r = run(w.program, with_output(w.args, link), o);
    EXPECT_EQ(r.status, 0) << w.program << r.err;
    EXPECT_NE(r.out.find(w.expect), std::string::npos) << w.program;
    EXPECT_TRUE(is_kind(link, S_IFLNK)) << w.program;
  }
}

TEST(NamedOutputs, LinksAreFollowedToTheFileTheyName) {
  for (const writer &w : writers()) {
    temp_dir dir;
    write_inputs(dir);
    mkdir(dir.file("real").c_str(), 0755);
    // A dangling link: its target is created, the link stays.
    ASSERT_EQ(symlink("real/new", dir.file("dangling").c_str()), 0);
    // A link to a regular file: the target is replaced, keeping its mode.
    std::string old = dir.write("real/old", "old");
    chmod(old.c_str(), 0640);
    ASSERT_EQ(symlink("real/old", dir.file("link").c_str()), 0);
    run_options o;
    o.cwd = dir.path();
    for (const char *name : {"dangling", "link"}) {
      auto r = run(w.program, with_output(w.args, name), o);
      EXPECT_EQ(r.status, 0) << w.program << r.err;
      EXPECT_TRUE(is_kind(dir.file(name), S_IFLNK)) << w.program << " " << name;
    }
    EXPECT_NE(read_file(dir.file("real/new")).find(w.expect), std::string::npos) << w.program;
    EXPECT_NE(read_file(old).find(w.expect), std::string::npos) << w.program;
    struct stat st;
    ASSERT_EQ(stat(old.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << w.program;
  }
}

TEST(NamedOutputs, OutputThatIsAlsoTheInputIsReplaced) {
  temp_dir dir;
  std::string po = dir.write("x.po", catalog);
  auto r = run("pocompile", {"-o", "x.po", "x.po"}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(po).substr(0, 4), mo_magic);
}

TEST(NamedOutputs, DirectoryInTheWayOfOneDomainSparesTheOthers) {
  temp_dir dir;
  dir.write("in.po", std::string(catalog) +
                         "domain \"first\"\nmsgid \"a\"\nmsgstr \"A\"\n"
                         "domain \"middle\"\nmsgid \"b\"\nmsgstr \"B\"\n"
                         "domain \"last\"\nmsgid \"c\"\nmsgstr \"C\"\n");
  mkdir(dir.file("middle.mo").c_str(), 0755);
  auto r = run("pocompile", {"in.po"}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "pocompile: error while opening \"middle.mo\" for writing: Is a directory\n");
  EXPECT_EQ(read_file(dir.file("first.mo")).substr(0, 4), mo_magic);
  EXPECT_EQ(read_file(dir.file("last.mo")).substr(0, 4), mo_magic);
  EXPECT_TRUE(is_kind(dir.file("middle.mo"), S_IFDIR));
}

// What an unprivileged user may and may not write.
TEST(NamedOutputs, PermissionsOfTheUser) {
  temp_dir dir;
  run_options o;
  o.cwd = dir.path();
  if (!unprivileged(&o, dir)) GTEST_SKIP() << "cannot run a program as an unprivileged user here";
  write_inputs(dir);
  chmod(dir.file("in.po").c_str(), 0644);

  // A write-protected file is refused and kept.
  std::string ro = dir.write("ro.mo", "old");
  chmod(ro.c_str(), 0444);
  auto r = run("pocompile", {"-o", "ro.mo", "in.po"}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "pocompile: error while opening \"ro.mo\" for writing: Permission denied\n");
  EXPECT_EQ(read_file(ro), "old");

  // A writable file in a directory closed to the user is written in place.
  mkdir(dir.file("closed").c_str(), 0755);
  std::string open_file = dir.write("closed/de.mo", "old");
  chmod(open_file.c_str(), 0666);
  chmod(dir.file("closed").c_str(), 0555);
  r = run("pocompile", {"-o", "closed/de.mo", "in.po"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(open_file).substr(0, 4), mo_magic);

  // The machine's null device is only written to (by a user who could not
  // replace it anyway).
  if (!is_kind("/dev/null", S_IFCHR)) {
    GTEST_SKIP() << "/dev/null is not a character device on this machine";
  }
  r = run("pocompile", {"-c", "-o", "/dev/null", "in.po"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(is_kind("/dev/null", S_IFCHR));
}

// An update run by root on another user's file leaves it theirs.
TEST(NamedOutputs, UpdateKeepsOwnerAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  temp_dir dir;
  std::string def = dir.write("def.po", catalog);
  std::string ref = dir.write("ref.pot", std::string(catalog) + "\nmsgid \"two\"\nmsgstr \"\"\n");
  ASSERT_EQ(chown(def.c_str(), nobody, nobody), 0);
  chmod(def.c_str(), 0640);
  auto r = run("poblend", {"-q", "-U", "--backup=simple", def, ref});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_file(def).find("msgid \"two\""), std::string::npos);
  for (const std::string &f : {def, def + "~"}) {
    struct stat st;
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody) << f;
    EXPECT_EQ(st.st_gid, nobody) << f;
    EXPECT_EQ(st.st_mode & 0777, 0640u) << f;
  }
}

// The backup replaces an older one as a whole: it is never written into
// the old backup's file (here shared with another name by a hard link).
TEST(NamedOutputs, BackupReplacesTheOldBackup) {
  temp_dir dir;
  std::string def = dir.write("def.po", catalog);
  std::string ref = dir.write("ref.pot", std::string(catalog) + "\nmsgid \"two\"\nmsgstr \"\"\n");
  std::string other = dir.write("other.po", "kept");
  ASSERT_EQ(link(other.c_str(), (def + "~").c_str()), 0);
  auto r = run("poblend", {"-q", "-U", "--backup=simple", def, ref});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(def + "~"), catalog);
  EXPECT_EQ(read_file(other), "kept");
}

TEST(NamedOutputs, StandardOutputFailures) {
  temp_dir dir;
  write_inputs(dir);
  for (const writer &w : writers()) {
    // The reader going away while SIGPIPE is ignored is no failure.
    run_options o;
    o.cwd = dir.path();
    o.sigpipe_ignored = true;
    o.stdout_reader_quits = true;
    auto r = run(w.program, with_output(w.args, "-"), o);
    EXPECT_EQ(r.status, 0) << w.program;
    EXPECT_EQ(r.err, "") << w.program;
    // A full disk is reported, once.
    o.stdout_reader_quits = false;
    o.stdout_path = "/dev/full";
    r = run(w.program, with_output(w.args, "-"), o);
    EXPECT_EQ(r.status, 1) << w.program;
    std::string expected = std::string(w.program) +
                           (std::string(w.program) == "pocompile"
                                ? ": error while writing \"-\" file: No space left on device\n"
                                : ": write error: No space left on device\n");
    EXPECT_EQ(r.err, expected);
  }
}

}  // namespace
