/*
 * Starts child processes with posix_spawn and wires up their standard input and output. The
 * create_pipe functions only fill in two child_stream values; spawn_child turns these into pipes
 * and file actions, starts the program and hands the caller's pipe ends back through parent_fd.
 * Slave children are also entered in a table of process ids, which a hook run at exit or on a
 * fatal signal walks to send SIGTERM. An entry stays until unregister_slave_subprocess is called,
 * which has to happen once the child was waited for, since the system may then reuse its number.
 */
#include "lib/spawn-pipe.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <error.h>

#include "lib/fatal-signal.h"
#include "libmoro/libmoro.h"

extern char **environ;

// The slave table is read by signal handlers: a fixed array of atomic
// slots, a slot being 0 when free.
enum { max_slaves = 1024 };
static std::atomic<pid_t> slaves[max_slaves];
static bool slave_handlers_installed = false;

static void kill_slaves() {
  for (int i = 0; i < max_slaves; i++) {
    pid_t p = slaves[i].load();
    // A free slot must be skipped: kill with process id 0 would signal the caller's whole process
    // group.
    if (p > 0) kill(p, SIGTERM);
  }
}

static void install_slave_handlers() {
  if (slave_handlers_installed) return;
  slave_handlers_installed = true;
  atexit(kill_slaves);
  at_fatal_signal(kill_slaves);
}

void register_slave_subprocess(pid_t child) {
  install_slave_handlers();
  for (int i = 0; i < max_slaves; i++) {
    // Reset on each turn, because a failed exchange overwrites it with the slot's value. If slot 0
    // holds 500, expected becomes 500, and slot 1, though free, would not match.
    pid_t expected = 0;
    if (slaves[i].compare_exchange_strong(expected, child)) return;
  }
  // More live slaves than slots: this one will not be killed for us.
}

void unregister_slave_subprocess(pid_t child) {
  for (int i = 0; i < max_slaves; i++) {
    pid_t expected = child;
    if (slaves[i].compare_exchange_strong(expected, 0)) return;
  }
}

void ignore_sigpipe_for_children() {
  // Only the default action is replaced, so a handler of the program's own stays. With SA_SIGINFO
  // the handler is in sa_sigaction, and sa_handler says nothing.
  struct sigaction old;
  if (sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL &&
      !(old.sa_flags & SA_SIGINFO))
    signal(SIGPIPE, SIG_IGN);
}

// A fatal failure is reported even with null_stderr. Status 0 makes error() return to spawn_child,
// which then cleans up its result for the caller.
static void report_start_failure(const char *progname, int err, bool null_stderr,
                                 bool exit_on_error) {
  if (exit_on_error || !null_stderr)
    error(exit_on_error ? EXIT_FAILURE : 0, err, _("%s subprocess failed"), progname);
}

pid_t spawn_child(const char *progname, const char *prog_path, const char *const *prog_argv,
                  child_stream in, child_stream out, bool null_stderr, bool slave_process,
                  bool exit_on_error) {
  // A child writing to our standard output must come after what we wrote.
  if (out.kind == child_stream::inherit) fflush(stdout);
  int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1};
  // Holds the first failure; every later setup step is skipped once it is nonzero. The posix_spawn
  // functions return their error number, while pipe2 sets errno.
  int err = 0;
  if (in.kind == child_stream::pipe && pipe2(in_pipe, O_CLOEXEC) < 0) err = errno;
  if (err == 0 && out.kind == child_stream::pipe && pipe2(out_pipe, O_CLOEXEC) < 0) err = errno;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  bool actions_made = false, attr_made = false;
  if (err == 0) {
    err = posix_spawn_file_actions_init(&actions);
    actions_made = err == 0;
  }
  if (err == 0) {
    err = posix_spawnattr_init(&attr);
    attr_made = err == 0;
  }
  if (err == 0) {
    switch (in.kind) {
      case child_stream::pipe:
        // The duplicate is not close-on-exec, so descriptor 0 survives in the new program while
        // the original pipe ends close.
        err = posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
        break;
      case child_stream::file:
        err = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in.file_name, O_RDONLY, 0);
        break;
      case child_stream::null_device:
        err = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        break;
      case child_stream::inherit:
        break;
    }
  }
  if (err == 0) {
    switch (out.kind) {
      case child_stream::pipe:
        err = posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
        break;
      case child_stream::file:
        err = posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.file_name,
                                               O_WRONLY | O_CREAT | O_TRUNC, 0666);
        break;
      case child_stream::null_device:
        err = posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_RDWR, 0);
        break;
      case child_stream::inherit:
        break;
    }
  }
  if (err == 0 && null_stderr)
    err = posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_RDWR, 0);
  if (err == 0) {
    // The child starts with SIGPIPE at its default, whatever the caller did.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    err = posix_spawnattr_setsigdefault(&attr, &defaults);
    // Without this flag the signal set above is disregarded, and a SIGPIPE ignored by the caller
    // would stay ignored in the child.
    if (err == 0) err = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  }
  pid_t child = -1;
  if (err == 0) {
    char *const *argv = const_cast<char *const *>(prog_argv);
    if (strchr(prog_path, '/') != nullptr)
      err = posix_spawn(&child, prog_path, &actions, &attr, argv, environ);
    else
      err = posix_spawnp(&child, prog_path, &actions, &attr, argv, environ);
  }
  if (actions_made) posix_spawn_file_actions_destroy(&actions);
  if (attr_made) posix_spawnattr_destroy(&attr);

  // The child's ends are the child's alone.
  if (in_pipe[0] >= 0) close(in_pipe[0]);
  // If the caller kept this write end open, reading the child's output would never reach end of
  // file.
  if (out_pipe[1] >= 0) close(out_pipe[1]);
  if (err != 0) {
    if (in_pipe[1] >= 0) close(in_pipe[1]);
    if (out_pipe[0] >= 0) close(out_pipe[0]);
    report_start_failure(progname, err, null_stderr, exit_on_error);
    // Set last, since closing and reporting may change errno. The parent_fd targets are left
    // unwritten on failure.
    errno = err;
    return -1;
  }
  if (slave_process) register_slave_subprocess(child);
  if (in.kind == child_stream::pipe) *in.parent_fd = in_pipe[1];
  if (out.kind == child_stream::pipe) *out.parent_fd = out_pipe[0];
  return child;
}

pid_t create_pipe_in(const char *progname, const char *prog_path, const char *const *prog_argv,
                     const char *prog_stdin, bool null_stderr, bool slave_process,
                     bool exit_on_error, int fd[1]) {
  child_stream in;
  if (prog_stdin != nullptr) {
    in.kind = child_stream::file;
    in.file_name = prog_stdin;
  }
  child_stream out;
  out.kind = child_stream::pipe;
  out.parent_fd = &fd[0];
  return spawn_child(progname, prog_path, prog_argv, in, out, null_stderr, slave_process,
                     exit_on_error);
}

pid_t create_pipe_out(const char *progname, const char *prog_path, const char *const *prog_argv,
                      const char *prog_stdout, bool null_stderr, bool slave_process,
                      bool exit_on_error, int fd[1]) {
  ignore_sigpipe_for_children();
  child_stream in;
  in.kind = child_stream::pipe;
  in.parent_fd = &fd[0];
  child_stream out;
  if (prog_stdout != nullptr) {
    out.kind = child_stream::file;
    out.file_name = prog_stdout;
  }
  return spawn_child(progname, prog_path, prog_argv, in, out, null_stderr, slave_process,
                     exit_on_error);
}

// The caller has to keep both directions moving: if it writes a large input without reading, both
// pipes can fill up and each process waits for the other. The child sees end of input only once
// FD[1] is closed.
pid_t create_pipe_bidi(const char *progname, const char *prog_path, const char *const *prog_argv,
                       bool null_stderr, bool slave_process, bool exit_on_error, int fd[2]) {
  ignore_sigpipe_for_children();
  child_stream in;
  in.kind = child_stream::pipe;
  in.parent_fd = &fd[1];
  child_stream out;
  out.kind = child_stream::pipe;
  out.parent_fd = &fd[0];
  return spawn_child(progname, prog_path, prog_argv, in, out, null_stderr, slave_process,
                     exit_on_error);
}
