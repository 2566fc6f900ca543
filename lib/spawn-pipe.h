// Starting child processes connected to the caller by pipes.  Children are
// started directly from an argument vector, never through a shell.  PROGNAME
// names the program in diagnostics; PROG_PATH is the file to run (without a
// '/' it is looked up in PATH); PROG_ARGV is the null-terminated argument
// vector, PROG_ARGV[0] included.
//
// NULL_STDERR sends the child's standard error to /dev/null.  SLAVE_PROCESS
// makes the child die with the caller: it is killed when the caller exits
// or dies of a terminating signal before waiting for it.  EXIT_ON_ERROR
// makes a failure to start the child fatal; otherwise it is reported
// (unless NULL_STDERR) and -1 returned with errno set.
//
// The pipe descriptors are close-on-exec, so no other child inherits them.
// The child always starts with SIGPIPE at its default action.  Wait for the
// child with wait_subprocess (wait-process.h).
#ifndef TRALATOLIB_SPAWN_PIPE_H
#define TRALATOLIB_SPAWN_PIPE_H

#include <sys/types.h>

#include "lib/full-write.h"  // nonintr_close, full_write

// A child whose standard output the caller reads from FD[0].  Its standard
// input comes from the file PROG_STDIN, or is the caller's when null.
pid_t create_pipe_in(const char *progname, const char *prog_path, const char *const *prog_argv,
                     const char *prog_stdin, bool null_stderr, bool slave_process,
                     bool exit_on_error, int fd[1]);

// A child whose standard input the caller writes to FD[0].  Its standard
// output goes to the file PROG_STDOUT, or is the caller's when null.  From
// then on the caller ignores SIGPIPE, so that a child that stops reading
// makes the caller's writes fail with EPIPE instead of killing it.
pid_t create_pipe_out(const char *progname, const char *prog_path, const char *const *prog_argv,
                      const char *prog_stdout, bool null_stderr, bool slave_process,
                      bool exit_on_error, int fd[1]);

// Both: the caller reads the child's standard output from FD[0] and writes
// its standard input to FD[1].  SIGPIPE is ignored as for create_pipe_out.
pid_t create_pipe_bidi(const char *progname, const char *prog_path, const char *const *prog_argv,
                       bool null_stderr, bool slave_process, bool exit_on_error, int fd[2]);

// Where a child's standard stream comes from or goes to.
struct child_stream {
  enum kind_t { inherit, null_device, file, pipe } kind = inherit;
  const char *file_name = nullptr;  // for file
  int *parent_fd = nullptr;         // for pipe: receives the caller's end
};

// The common starter: -1 (with errno) when the child could not be started,
// after reporting as described above.
pid_t spawn_child(const char *progname, const char *prog_path, const char *const *prog_argv,
                  child_stream in, child_stream out, bool null_stderr, bool slave_process,
                  bool exit_on_error);

// Children that die with the caller (see SLAVE_PROCESS).
void register_slave_subprocess(pid_t child);
void unregister_slave_subprocess(pid_t child);

// Ignore SIGPIPE from now on (when it is at its default action), for
// programs that feed children.
void ignore_sigpipe_for_children();

#endif
