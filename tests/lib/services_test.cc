/*
 * Exercises small support routines against real files, pipes and environment variables: backup
 * names, file copies, temporary directories, shell quoting, program lookup, line reading, full
 * writes and locale names. The cases share one process, so the working directory, PATH and the
 * backup suffix are saved and put back for those that follow. Fatal errors are checked with
 * EXPECT_EXIT, and removal at exit with a forked child that reports its directory through a pipe.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/backupfile.h"
#include "lib/copyfile.h"
#include "lib/findprog.h"
#include "lib/full-write.h"
#include "lib/getline.h"
#include "lib/localename.h"
#include "lib/sh-quote.h"
#include "lib/tmpdir.h"
#include "lib/uniname.h"
#include "lib/xsetenv.h"
#include "tests/harness/harness.h"

TEST(BackupNames, SimpleNumberedExisting) {
  harness::temp_dir d;
  std::string po = d.write("def.po", "x");
  // Copies the name into a string and frees the returned buffer, so the expectations below own
  // nothing.
  auto name = [&](backup_type t) {
    char *s = find_backup_file_name(po.c_str(), t);
    std::string r = s;
    free(s);
    return r;
  };
  EXPECT_EQ(name(simple_backups), po + "~");
  // With no numbered backup present, this type falls back to the simple name; once one exists, it
  // numbers as well.
  EXPECT_EQ(name(numbered_existing_backups), po + "~");
  EXPECT_EQ(name(numbered_backups), po + ".~1~");
  d.write("def.po.~1~", "");
  d.write("def.po.~9~", "");
  d.write("def.po.~x~", "");
  d.write("other.po.~50~", "");
  // The highest number plus one is taken, so 1 and 9 give 10. "~x~" is not a number and other.po
  // is another file, so neither its 50 nor the x counts.
  EXPECT_EQ(name(numbered_existing_backups), po + ".~10~");
  EXPECT_EQ(name(numbered_backups), po + ".~10~");
  // Twenty nines do not fit in 64 bits, so the increment has to work on the digits: the result is
  // a 1 with twenty zeros.
  d.write("def.po.~99999999999999999999~", "");  // no overflow
  EXPECT_EQ(name(numbered_backups), po + ".~100000000000000000000~");

  const char *saved = simple_backup_suffix;
  simple_backup_suffix = ".orig";
  EXPECT_EQ(name(simple_backups), po + ".orig");
  simple_backup_suffix = "/../evil";  // a suffix never names another directory
  EXPECT_EQ(name(simple_backups), po + "~");
  simple_backup_suffix = saved;
}

TEST(BackupNames, RelativeFileInCurrentDirectory) {
  harness::temp_dir d;
  d.write("a.po.~3~", "");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // A bare file name has no directory part, so the existing backups are looked for in the current
  // directory: 3 is found there and gives 4.
  ASSERT_EQ(chdir(d.path().c_str()), 0);
  char *s = find_backup_file_name("a.po", numbered_existing_backups);
  EXPECT_STREQ(s, "a.po.~4~");
  free(s);
  ASSERT_EQ(chdir(cwd), 0);
}

// A prefix is accepted when it settles the type, as "simp" does. "n" begins none, never, nil and
// numbered, which mean different types, so it is refused with a fatal error.
TEST(BackupNames, VersionControlNames) {
  struct {
    const char *arg;
    backup_type type;
  } cases[] = {
      {"none", no_backups},
      {"off", no_backups},
      {"simple", simple_backups},
      {"never", simple_backups},
      {"existing", numbered_existing_backups},
      {"nil", numbered_existing_backups},
      {"numbered", numbered_backups},
      {"t", numbered_backups},
      {"simp", simple_backups},
      {"numb", numbered_backups},
  };
  for (auto &c : cases) EXPECT_EQ(xget_version("backup type", c.arg), c.type) << c.arg;
  unsetenv("VERSION_CONTROL");
  // Without an argument the type comes from VERSION_CONTROL, and when that is unset too, from the
  // default.
  EXPECT_EQ(xget_version("backup type", nullptr), numbered_existing_backups);
  setenv("VERSION_CONTROL", "numbered", 1);
  EXPECT_EQ(xget_version("backup type", nullptr), numbered_backups);
  EXPECT_EQ(xget_version("backup type", "off"), no_backups);  // the option wins
  setenv("VERSION_CONTROL", "", 1);
  EXPECT_EQ(xget_version("backup type", ""), numbered_existing_backups);
  unsetenv("VERSION_CONTROL");
  EXPECT_EXIT(xget_version("backup type", "sometimes"), testing::ExitedWithCode(1),
              "invalid argument 'sometimes' for 'backup type'(.|\n)*Valid arguments are:");
  EXPECT_EXIT(xget_version("backup type", "n"), testing::ExitedWithCode(1), "invalid argument");
}

TEST(CopyFile, KeepsContentsModeAndTimes) {
  harness::temp_dir d;
  std::string data(200000, 'q');
  std::string src = d.write("src", data);
  ASSERT_EQ(chmod(src.c_str(), 0640), 0);
  // The first entry is the access time, the second the modification time. Just the seconds of the
  // latter are compared below, so a file system with coarse time stamps passes too.
  struct timespec times[2] = {{1000000000, 0}, {1200000000, 500}};
  ASSERT_EQ(utimensat(AT_FDCWD, src.c_str(), times, 0), 0);
  std::string dest = d.file("dest");
  copy_file_preserving(src.c_str(), dest.c_str());
  EXPECT_EQ(harness::read_file(dest), data);
  struct stat st;
  ASSERT_EQ(stat(dest.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
  EXPECT_EXIT(copy_file_preserving(d.file("missing").c_str(), dest.c_str()),
              testing::ExitedWithCode(1), "error while opening .*missing.* for reading");
}

TEST(TempDirs, CleanupRemovesRegisteredContents) {
  temp_dir *t = create_temp_dir("msg", nullptr, true);
  ASSERT_NE(t, nullptr);
  std::string dir = t->dir_name;
  std::string sub = dir + "/pkg";
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  // The directory can be removed only once it is empty, so what is created inside it is
  // registered: the subdirectory as well as the file in it.
  register_temp_subdir(t, sub.c_str());
  std::string file = sub + "/Messages.java";
  register_temp_file(t, file.c_str());
  FILE *fp = fopen_temp(file.c_str(), "w");
  ASSERT_NE(fp, nullptr);
  fputs("class X {}\n", fp);
  EXPECT_EQ(fwriteerror_temp(fp), 0);
  EXPECT_TRUE(harness::file_exists(file));
  EXPECT_EQ(cleanup_temp_dir(t), 0);
  EXPECT_FALSE(harness::file_exists(dir));
}

TEST(TempDirs, RemovedAtExitAndReportedWhenImpossible) {
  std::string parent_of;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    temp_dir *t = create_temp_dir("msg", nullptr, false);
    std::string f = std::string(t->dir_name) + "/x";
    FILE *fp = fopen(f.c_str(), "w");
    fclose(fp);
    register_temp_file(t, f.c_str());
    // The name is sent without a terminating null; the parent rebuilds it from the byte count that
    // read returns.
    if (write(fds[1], t->dir_name, strlen(t->dir_name)) < 0) _exit(3);
    // exit runs the handlers that remove the directory; _exit would skip them and leave it behind.
    exit(1);  // as a fatal error would
  }
  close(fds[1]);
  char buf[4096];
  ssize_t n = read(fds[0], buf, sizeof buf);
  close(fds[0]);
  int st;
  // The check for the directory must wait until the child has ended, since the name arrives before
  // the removal.
  waitpid(pid, &st, 0);
  ASSERT_GT(n, 0);
  EXPECT_FALSE(harness::file_exists(std::string(buf, n)));
  testing::internal::CaptureStderr();
  EXPECT_EQ(create_temp_dir("msg", "/nonexistent-dir", false), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot create a temporary directory"),
            std::string::npos);
}

TEST(ShellQuoting, QuotedArgumentsReadBackUnchanged) {
  const char *argv[] = {"tclsh", "/dir/podecompile.tcl", "it's", "a b", "", "$x`y`", "-n", nullptr};
  char *q = shell_quote_argv(argv);
  // A quote cannot stand inside single quotes, so "it's" closes them, adds an escaped quote and
  // opens them again. The empty argument needs '' or the shell would drop it, while plain words
  // stay bare.
  EXPECT_STREQ(q, "tclsh /dir/podecompile.tcl 'it'\\''s' 'a b' '' '$x`y`' -n");
  // The shell reads the same words back.
  std::string cmd = std::string("for a in ") + q + "; do printf '[%s]' \"$a\"; done";
  // cmd already holds a copy of the quoted text.
  free(q);
  FILE *p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[256] = {0};
  size_t n = fread(buf, 1, sizeof buf - 1, p);
  pclose(p);
  EXPECT_EQ(std::string(buf, n), "[tclsh][/dir/podecompile.tcl][it's][a b][][$x`y`][-n]");
}

// A name found in PATH comes back with its directory. One that is missing or not executable comes
// back as given, and so does "./myfilter", whose slash rules out a search.
TEST(ProgramLookup, SearchesPath) {
  harness::temp_dir d;
  std::string prog = d.write("myfilter", "#!/bin/sh\n");
  chmod(prog.c_str(), 0755);
  d.write("notexec", "");
  std::string saved = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", ("/nonexistent:" + d.path()).c_str(), 1);
  const char *found = find_in_path("myfilter");
  EXPECT_EQ(std::string(found), prog);
  // The full path is a new buffer and is freed here; the results below, equal to their arguments,
  // are left alone.
  free(const_cast<char *>(found));
  EXPECT_STREQ(find_in_path("notexec"), "notexec");
  EXPECT_STREQ(find_in_path("missing"), "missing");
  EXPECT_STREQ(find_in_path("./myfilter"), "./myfilter");
  setenv("PATH", saved.c_str(), 1);
}

TEST(LineReading, LinesWithAndWithoutNewline) {
  harness::temp_dir d;
  std::string f = d.write("lines", "one\n\nthree without newline");
  FILE *fp = fopen(f.c_str(), "r");
  char *line = nullptr;
  size_t size = 0;
  EXPECT_EQ(rpl_getline(&line, &size, fp), 4);
  EXPECT_STREQ(line, "one\n");
  EXPECT_EQ(rpl_getline(&line, &size, fp), 1);
  EXPECT_EQ(rpl_getline(&line, &size, fp), 21);
  EXPECT_STREQ(line, "three without newline");
  EXPECT_EQ(rpl_getline(&line, &size, fp), -1);
  free(line);
  fclose(fp);
}

TEST(FullWrite, ReportsShortWrites) {
  // Writes to this device fail with ENOSPC; where it cannot be opened the case is skipped.
  int fd = open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP();
  errno = 0;
  EXPECT_EQ(full_write(fd, "abc", 3), 0u);
  EXPECT_EQ(errno, ENOSPC);
  close(fd);
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  EXPECT_EQ(full_write(p[1], "abc", 3), 3u);
  // With the write end still open, full_read would block waiting for the other five bytes of its
  // buffer.
  close(p[1]);
  char buf[8];
  EXPECT_EQ(full_read(p[0], buf, sizeof buf), 3u);
  // errno 0 tells a short count at end of file from a failed read.
  EXPECT_EQ(errno, 0);
  close(p[0]);
}

TEST(Environment, SetAndRemove) {
  xsetenv("TRALATO_TEST_VAR", "v1", 1);
  EXPECT_STREQ(getenv("TRALATO_TEST_VAR"), "v1");
  // The last argument 0 keeps an existing value, so v1 stays.
  xsetenv("TRALATO_TEST_VAR", "v2", 0);
  EXPECT_STREQ(getenv("TRALATO_TEST_VAR"), "v1");
  EXPECT_EQ(rpl_unsetenv("TRALATO_TEST_VAR"), 0);
  EXPECT_EQ(getenv("TRALATO_TEST_VAR"), nullptr);
  // A variable name cannot contain '=', so setting it fails and the process exits.
  EXPECT_EXIT(xsetenv("A=B", "x", 1), testing::ExitedWithCode(1), "A=B");
}

// Walks through the order of precedence: LC_ALL beats LC_MESSAGES, which beats LANG, and with none
// of them set the answer is "C".
TEST(LocaleName, MessagesCategory) {
  setlocale(LC_ALL, "C");
  std::string saved_all = getenv("LC_ALL") ? getenv("LC_ALL") : "";
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  setenv("LANG", "xx_YY", 1);  // not installed: the environment's name
  EXPECT_STREQ(kvl_locale_name(LC_MESSAGES, "LC_MESSAGES"), "xx_YY");
  setenv("LC_MESSAGES", "de_DE", 1);
  EXPECT_STREQ(kvl_locale_name(LC_MESSAGES, "LC_MESSAGES"), "de_DE");
  setenv("LC_ALL", "C", 1);
  EXPECT_STREQ(kvl_locale_name(LC_MESSAGES, "LC_MESSAGES"), "C");
  unsetenv("LC_MESSAGES");
  unsetenv("LANG");
  unsetenv("LC_ALL");
  EXPECT_STREQ(kvl_locale_name(LC_MESSAGES, "LC_MESSAGES"), "C");
  // The variables are unset by now, so this name can come only from the locale set in the process.
  // Systems without this locale skip the check.
  if (setlocale(LC_MESSAGES, "C.UTF-8") != nullptr) {
    EXPECT_STREQ(kvl_locale_name(LC_MESSAGES, "LC_MESSAGES"), "C.UTF-8");
    setlocale(LC_ALL, "C");
  }
  if (!saved_all.empty()) setenv("LC_ALL", saved_all.c_str(), 1);
}

TEST(UnicodeNames, NameToCodePoint) {
  EXPECT_EQ(unicode_name_character("LATIN SMALL LETTER E WITH ACUTE"), 0xe9u);
  // 0xffff is a noncharacter in Unicode, so as the answer for an unknown name it cannot be
  // mistaken for a real one.
  EXPECT_EQ(unicode_name_character("NO SUCH CHARACTER NAME"), 0xffffu);
}
