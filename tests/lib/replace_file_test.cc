/*
 * Checks that a file is replaced completely or not at all, and that no temporary is left behind. A
 * case opens a replacement, writes through its stream and then commits, drops it or ends the
 * process; afterwards it compares the target's contents and counts the directory entries. Endings
 * by exit or signal are played out in a forked child, whose wait status shows how it died.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <string>

#include "lib/replace-file.h"
#include "lib/tmpdir.h"
#include "tests/harness/harness.h"

namespace {
// Names with a single leading dot count too, so a hidden temporary would show up; "." and ".." do
// not.
int entries(const std::string &dir) {
  int n = 0;
  DIR *d = opendir(dir.c_str());
  while (struct dirent *e = readdir(d))
    if (e->d_name[0] != '.' || (e->d_name[1] != '\0' && e->d_name[1] != '.')) n++;
  closedir(d);
  return n;
}

// Runs BODY in a child and returns its wait status.
template <class F>
int in_child(F body) {
  pid_t pid = fork();
  if (pid == 0) {
    body();
    // _exit keeps the child from running exit handlers inherited from the test program; a body
    // that wants them calls exit itself.
    _exit(0);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return st;
}
}  // namespace

TEST(ReplaceFile, CommitKeepsModeAndReplacesAtOnce) {
  harness::temp_dir d;
  std::string target = d.write("de.mo", "old");
  chmod(target.c_str(), 0640);
  replace_file rf;
  ASSERT_TRUE(replace_file_open(&rf, target.c_str(), true));
  fputs("new", rf.fp);
  EXPECT_EQ(harness::read_file(target), "old");  // untouched until the commit
  ASSERT_EQ(replace_file_commit(&rf), 0);
  EXPECT_EQ(harness::read_file(target), "new");
  struct stat st;
  stat(target.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(entries(d.path()), 1);
}

TEST(ReplaceFile, FailedWriteLeavesOldFileAndNoTemporary) {
  harness::temp_dir d;
  std::string target = d.write("de.mo", "old");
  replace_file rf;
  ASSERT_TRUE(replace_file_open(&rf, target.c_str(), true));
  fputs("partial", rf.fp);
  // The text is still in the stdio buffer, so closing the descriptor underneath makes the later
  // flush fail.
  close(fileno(rf.fp));  // the flush at commit will fail
  EXPECT_EQ(replace_file_commit(&rf), -1);
  EXPECT_EQ(harness::read_file(target), "old");
  EXPECT_EQ(entries(d.path()), 1);
  {
    replace_file dropped;
    ASSERT_TRUE(replace_file_open(&dropped, target.c_str(), false));
    fputs("never", dropped.fp);
  }  // destroyed without commit
  EXPECT_EQ(harness::read_file(target), "old");
  EXPECT_EQ(entries(d.path()), 1);
}

TEST(ReplaceFile, NothingLeftAfterFatalErrorOrSignal) {
  harness::temp_dir d;
  std::string target = d.write("out.po", "old");
  int st = in_child([&] {
    // exit does not unwind the stack, so an automatic object's destructor would not run; a static
    // one is still destroyed.
    static replace_file rf;
    replace_file_open(&rf, target.c_str(), false);
    fputs("x", rf.fp);
    exit(1);  // as the error routine does
  });
  EXPECT_TRUE(WIFEXITED(st));
  EXPECT_EQ(entries(d.path()), 1);
  st = in_child([&] {
    static replace_file rf;
    replace_file_open(&rf, target.c_str(), false);
    raise(SIGTERM);
  });
  // Cleanup must not swallow the signal: the parent still has to see a death by SIGTERM.
  EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGTERM);
  EXPECT_EQ(entries(d.path()), 1);
  EXPECT_EQ(harness::read_file(target), "old");
}

TEST(TempDirs, RemovedOnTerminatingSignal) {
  harness::temp_dir parent;
  int st = in_child([&] {
    temp_dir *t = create_temp_dir("msg", parent.path().c_str(), false);
    std::string f = std::string(t->dir_name) + "/Messages.java";
    register_temp_file(t, f.c_str());
    FILE *fp = fopen(f.c_str(), "w");
    fclose(fp);
    raise(SIGINT);
  });
  EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGINT);
  EXPECT_EQ(entries(parent.path()), 0);
}

TEST(ReplaceFile, SymbolicLinkStaysALink) {
  harness::temp_dir d;
  std::string real = d.write("real/de.po", "old");
  std::string link = d.file("de.po");
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  replace_file rf;
  ASSERT_TRUE(replace_file_open(&rf, link.c_str(), false));
  fputs("new", rf.fp);
  ASSERT_EQ(replace_file_commit(&rf), 0);
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  // The commit has to replace the file the link points to; renaming over the link itself would
  // turn it into a regular file.
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(harness::read_file(real), "new");
}
