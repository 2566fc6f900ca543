/*
 * Waits for one child, drops it from the registered slaves and turns its wait status into a single
 * return value.
 */
#include "lib/wait-process.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <error.h>

#include "lib/spawn-pipe.h"
#include "libmoro/libmoro.h"

int wait_subprocess(pid_t child, const char *progname, bool ignore_sigpipe, bool null_stderr,
                    bool slave_process, bool exit_on_error, int *termsigp) {
  if (termsigp != nullptr) *termsigp = 0;
  int status = 0;
  for (;;) {
    pid_t r = waitpid(child, &status, 0);
    if (r < 0) {
      // A signal handled in this process can interrupt the wait while the child is still unreaped,
      // so wait again.
      if (errno == EINTR) continue;
      // Saved because the unregistering below may change errno before it is reported.
      int err = errno;
      unregister_slave_subprocess(child);
      if (exit_on_error || !null_stderr)
        error(exit_on_error ? EXIT_FAILURE : 0, err, "%s", progname);
      return 127;
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
  }
  // Forgotten whatever the caller says: a reaped id may soon be reused, and
  // the exit handler must not kill a stranger.
  unregister_slave_subprocess(child);
  (void)slave_process;
  if (WIFSIGNALED(status)) {
    int sig = WTERMSIG(status);
    if (termsigp != nullptr) *termsigp = sig;
    if (sig == SIGPIPE && ignore_sigpipe) return 0;
    // error() returns when its status is 0, so 127 is returned only when the failure is not fatal.
    if (exit_on_error || !null_stderr)
      error(exit_on_error ? EXIT_FAILURE : 0, 0, _("%s subprocess got fatal signal %d"), progname,
            sig);
    return 127;
  }
  return WEXITSTATUS(status);
}
