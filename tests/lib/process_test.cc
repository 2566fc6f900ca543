/*
 * Starts real programs as children and checks what comes back: exit statuses, piped data, error
 * text and cleanup. Plain runs go through execute, one-way pipes through create_pipe_in or
 * create_pipe_out with a later wait_subprocess, and two-way filters through
 * pipe_filter_ii_execute. The filter cases hand over a filter_state, which four callbacks advance
 * as data moves. Calls expected to end the process run inside EXPECT_EXIT, which gives them a
 * process of their own.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/execute.h"
#include "lib/full-write.h"
#include "lib/pipe-filter.h"
#include "lib/spawn-pipe.h"
#include "lib/wait-process.h"
#include "tests/harness/harness.h"

namespace {
// Reads until end of file, which comes once the last write end of the pipe is closed. A read error
// ends the loop too and leaves the text read so far.
std::string read_all(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = safe_read(fd, buf, sizeof buf)) > 0) s.append(buf, n);
  return s;
}

// Hands back the result of execute unchanged. No signal pointer is passed, so a case that needs
// the signal number calls execute itself.
int sh(const char *script, bool exit_on_error = false, bool null_stderr = true) {
  const char *argv[] = {"/bin/sh", "-c", script, nullptr};
  return execute("sh", "/bin/sh", argv, false, true, false, null_stderr, true, exit_on_error,
                 nullptr);
}

// Progress of one filter run. written stays within input.size() and used within output.size();
// while the filter runs, output.size() is the buffer capacity, and bytes past used are not yet
// data.
struct filter_state {
  std::string input;
  size_t written = 0;
  std::string output;
  size_t used = 0;
};

// Offers the rest of the input in one piece; a null pointer with size 0 says the input is
// finished. The pointer goes into input itself, so that string must not change during the run.
const void *prepare_write(size_t *n, void *p) {
  auto *s = static_cast<filter_state *>(p);
  *n = s->input.size() - s->written;
  return *n == 0 ? nullptr : s->input.data() + s->written;
}
void done_write(void *, size_t n, void *p) { static_cast<filter_state *>(p)->written += n; }
void *prepare_read(size_t *n, void *p) {
  auto *s = static_cast<filter_state *>(p);
  // A full buffer grows by half plus one, so sizes go 0, 1, 2, 4, 7, 11; without the added one an
  // empty buffer would stay empty. Growing may move the bytes, so the pointer is taken afterwards.
  if (s->used == s->output.size()) s->output.resize(s->output.size() * 3 / 2 + 1);
  *n = s->output.size() - s->used;
  return &s->output[s->used];
}
void done_read(void *, size_t n, void *p) { static_cast<filter_state *>(p)->used += n; }

// Cuts output back from capacity to the bytes received. The counters are not reset, so a reused
// state goes on from its old positions.
int run_filter(filter_state &st, const char *const *argv, bool exit_on_error = false) {
  int r = pipe_filter_ii_execute(argv[0], argv[0], argv, true, exit_on_error, prepare_write,
                                 done_write, prepare_read, done_read, &st);
  st.output.resize(st.used);
  return r;
}
}  // namespace

TEST(ChildProcesses, ReadFromChild) {
  const char *argv[] = {"printf", "%s|%s", "a b", "$HOME;x", nullptr};
  int fd;
  pid_t pid = create_pipe_in("printf", "printf", argv, "/dev/null", false, true, true, &fd);
  ASSERT_GT(pid, 0);
  // Arguments reach the child as they are: no shell in between.
  EXPECT_EQ(read_all(fd), "a b|$HOME;x");
  close(fd);
  EXPECT_EQ(wait_subprocess(pid, "printf", false, false, true, true, nullptr), 0);
}

TEST(ChildProcesses, WriteToChild) {
  harness::temp_dir d;
  std::string out = d.file("out");
  const char *argv[] = {"cat", nullptr};
  int fd;
  pid_t pid = create_pipe_out("cat", "/bin/cat", argv, out.c_str(), false, true, true, &fd);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(full_write(fd, "hello\n", 6), 6u);
  // cat runs until end of file, so the descriptor must be closed before the wait, or both
  // processes would wait for each other.
  nonintr_close(fd);
  EXPECT_EQ(wait_subprocess(pid, "cat", false, false, true, true, nullptr), 0);
  EXPECT_EQ(harness::read_file(out), "hello\n");
}

TEST(ChildProcesses, ChildThatStopsReadingDoesNotKillTheFeeder) {
  const char *argv[] = {"true", nullptr};
  int fd;
  pid_t pid = create_pipe_out("true", "/bin/true", argv, nullptr, false, true, true, &fd);
  ASSERT_GT(pid, 0);
  // Waiting first makes sure the reader is gone, so writing 1 MiB must come back short with EPIPE
  // instead of ending this process by SIGPIPE.
  EXPECT_EQ(wait_subprocess(pid, "true", false, false, true, true, nullptr), 0);
  std::string big(1 << 20, 'x');
  size_t n = full_write(fd, big.data(), big.size());
  EXPECT_LT(n, big.size());
  EXPECT_EQ(errno, EPIPE);
  nonintr_close(fd);
}

TEST(ChildProcesses, ExitStatusesAreReturnedNotFatal) {
  EXPECT_EQ(sh("exit 0", true), 0);
  EXPECT_EQ(sh("exit 3", true), 3);
  EXPECT_EQ(sh("exit 127", true), 127);
  EXPECT_EQ(sh("exit 255", true), 255);
}

TEST(ChildProcesses, DeathBySignal) {
  int termsig = -1;
  const char *argv[] = {"/bin/sh", "-c", "kill -TERM $$", nullptr};
  EXPECT_EQ(execute("sh", "/bin/sh", argv, false, true, false, true, true, false, &termsig), 127);
  EXPECT_EQ(termsig, SIGTERM);
  // A broken pipe may be excused.
  const char *pipe_argv[] = {"/bin/sh", "-c", "kill -PIPE $$", nullptr};
  // The first flag is now true: the status becomes 0, but the signal is still recorded.
  EXPECT_EQ(execute("sh", "/bin/sh", pipe_argv, true, true, false, true, true, false, &termsig), 0);
  EXPECT_EQ(termsig, SIGPIPE);
  EXPECT_EXIT(sh("kill -KILL $$", true), testing::ExitedWithCode(1),
              "sh subprocess got fatal signal 9");
}

TEST(ChildProcesses, ProgramThatCannotStart) {
  const char *argv[] = {"no-such-program-here", nullptr};
  testing::internal::CaptureStderr();
  EXPECT_EQ(execute("no-such-program-here", "/nonexistent/no-such-program-here", argv, false, true,
                    true, false, true, false, nullptr),
            127);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no-such-program-here subprocess failed: No such file or directory"),
            std::string::npos)
      << err;
  int fd = -1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(create_pipe_in("x", "no-such-program-here", argv, nullptr, true, true, false, &fd), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // null_stderr: silent
  EXPECT_EXIT(create_pipe_in("x", "no-such-program-here", argv, nullptr, false, true, true, &fd),
              testing::ExitedWithCode(1), "x subprocess failed");
}

// 8 MiB is far more than a pipe holds, so writing everything before reading would leave both
// processes blocked.
TEST(PipeFilter, LargeDataBothWays) {
  filter_state st;
  for (int i = 0; st.input.size() < (8u << 20); i++) st.input += "line " + std::to_string(i) + "\n";
  const char *cat[] = {"/bin/cat", nullptr};
  EXPECT_EQ(run_filter(st, cat), 0);
  EXPECT_EQ(st.output, st.input);
  // Output larger than the input, produced while the input still arrives.
  filter_state grow;
  grow.input = std::string(4 << 20, 'a');
  const char *sed[] = {"/bin/sed", "s/a/aaaa/g", nullptr};
  EXPECT_EQ(run_filter(grow, sed), 0);
  EXPECT_EQ(grow.output, std::string(16 << 20, 'a'));
}

TEST(PipeFilter, EmptyInputAndFilterIgnoringInput) {
  filter_state st;
  const char *cat[] = {"/bin/cat", nullptr};
  EXPECT_EQ(run_filter(st, cat), 0);
  EXPECT_EQ(st.output, "");
  filter_state ignoring;
  ignoring.input = std::string(4 << 20, 'x');
  const char *echo[] = {"/bin/echo", "done", nullptr};
  EXPECT_EQ(run_filter(ignoring, echo), 0);
  EXPECT_EQ(ignoring.output, "done\n");
}

TEST(PipeFilter, FailingFilter) {
  filter_state st;
  st.input = "x";
  const char *f[] = {"/bin/false", nullptr};
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_filter(st, f), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("subprocess failed with exit code 1"),
            std::string::npos);
  EXPECT_EXIT(run_filter(st, f, true), testing::ExitedWithCode(1),
              "/bin/false subprocess failed with exit code 1");
  const char *missing[] = {"/nonexistent/filter", nullptr};
  EXPECT_EXIT(run_filter(st, missing, true), testing::ExitedWithCode(1),
              "/nonexistent/filter subprocess failed");
}

TEST(ChildProcesses, InheritedOutputFollowsOurs) {
  harness::temp_dir d;
  std::string out = d.file("out");
  // Run in a child whose standard output is a file, so that our stdio
  // buffer is fully buffered as in a program redirected to a file.
  pid_t pid = fork();
  if (pid == 0) {
    if (freopen(out.c_str(), "w", stdout) == nullptr) _exit(2);
    printf("first\n");
    const char *argv[] = {"echo", "second", nullptr};
    // "first" is still in the stdio buffer here. It must be flushed before echo writes to the same
    // file, or "second" would come first.
    execute("echo", "echo", argv, false, true, false, false, true, true, nullptr);
    printf("third\n");
    fflush(stdout);
    _exit(0);
  }
  int st;
  waitpid(pid, &st, 0);
  EXPECT_EQ(harness::read_file(out), "first\nsecond\nthird\n");
}

namespace {
// Whether PID still runs (a zombie no longer counts).
bool running(pid_t pid) {
  std::string stat = harness::read_file("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return false;
  // The command name in parentheses may itself hold a ')', so the last one counts. In "123 (sleep)
  // S 1" it is at index 10 and the state letter at 12.
  size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}
}  // namespace

// A middle process starts sleep, reports its pid through the pipe, then ends by exit or by signal.
TEST(ChildProcesses, SlavesDieWithTheProgram) {
  for (bool by_signal : {false, true}) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      const char *argv[] = {"sleep", "30", nullptr};
      int fd;
      pid_t slave = create_pipe_in("sleep", "sleep", argv, "/dev/null", false, true, true, &fd);
      if (write(fds[1], &slave, sizeof slave) < 0) _exit(3);
      close(fds[1]);
      if (by_signal) raise(SIGTERM);
      exit(1);  // a fatal error, with the child still running
    }
    close(fds[1]);
    pid_t slave = -1;
    ASSERT_EQ(read(fds[0], &slave, sizeof slave), (ssize_t)sizeof slave);
    close(fds[0]);
    int st;
    waitpid(pid, &st, 0);
    bool gone = false;
    // sleep is not a direct child and cannot be waited for here, so its state is polled up to 200
    // times, 10 ms apart, about 2 seconds.
    for (int i = 0; i < 200 && !gone; i++) {
      gone = !running(slave);
      if (!gone) usleep(10000);
    }
    EXPECT_TRUE(gone) << (by_signal ? "signal" : "exit");
    if (!gone) kill(slave, SIGKILL);
  }
}
