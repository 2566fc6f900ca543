/*
 * Runs a child to its end by joining spawn_child and wait_subprocess. Streams not sent to the null
 * device keep the default child_stream setting.
 */
#include "lib/execute.h"

#include "lib/spawn-pipe.h"
#include "lib/wait-process.h"

int execute(const char *progname, const char *prog_path, const char *const *prog_argv,
            bool ignore_sigpipe, bool null_stdin, bool null_stdout, bool null_stderr,
            bool slave_process, bool exit_on_error, int *termsigp) {
  // Cleared before the start, so that a child that never ran leaves no stale signal number with
  // the caller.
  if (termsigp != nullptr) *termsigp = 0;
  child_stream in, out;
  if (null_stdin) in.kind = child_stream::null_device;
  if (null_stdout) out.kind = child_stream::null_device;
  pid_t child = spawn_child(progname, prog_path, prog_argv, in, out, null_stderr, slave_process,
                            exit_on_error);
  if (child < 0) return 127;
  return wait_subprocess(child, progname, ignore_sigpipe, null_stderr, slave_process, exit_on_error,
                         termsigp);
}
