#ifndef TRALATOLIB_EXECUTE_H
#define TRALATOLIB_EXECUTE_H
// Runs PROG_PATH with PROG_ARGV (see spawn-pipe.h for the common arguments)
// and waits for it.  NULL_STDIN, NULL_STDOUT and NULL_STDERR connect those
// streams to /dev/null instead of the caller's.  The child's exit status;
// 127 when it could not be started or was killed (reported as in
// wait_subprocess, fatal with EXIT_ON_ERROR).
int execute(const char *progname, const char *prog_path, const char *const *prog_argv,
            bool ignore_sigpipe, bool null_stdin, bool null_stdout, bool null_stderr,
            bool slave_process, bool exit_on_error, int *termsigp);
#endif
