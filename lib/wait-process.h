#ifndef TRALATOLIB_WAIT_PROCESS_H
#define TRALATOLIB_WAIT_PROCESS_H
#include <sys/types.h>
// Waits for CHILD to end and returns its exit status (0 = success); the
// caller decides what a nonzero status means.  A child killed by a signal
// gives 127 (or 0 for SIGPIPE when IGNORE_SIGPIPE: the child merely stopped
// early because its reader went away) and is reported unless NULL_STDERR;
// so is a failure to wait (127).  With EXIT_ON_ERROR those two are fatal.
// TERMSIGP, when not null, receives the killing signal or 0.
// SLAVE_PROCESS: the child was started as a slave; a waited-for child is
// forgotten as a slave in any case.
int wait_subprocess(pid_t child, const char *progname, bool ignore_sigpipe, bool null_stderr,
                    bool slave_process, bool exit_on_error, int *termsigp);
#endif
