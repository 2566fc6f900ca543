#ifndef TRALATOLIB_FWRITEERROR_H
#define TRALATOLIB_FWRITEERROR_H
#include <cstdio>
// Flush and close FP, which the caller wrote and will not use again: 0 when
// everything written reached its destination, -1 otherwise with errno set
// (0 when the reason is unknown).  A broken pipe counts as success.
// Standard output is checked and closed only once, by whichever call comes
// first (a program's own or close_stdout at exit).
int fwriteerror(FILE *fp);
// The same, except that a close failing with EBADF (the descriptor was
// already closed) counts as success.
int fwriteerror_no_ebadf(FILE *fp);
// Flushes standard output in the middle of a run.  0 when it worked or the
// reader went away (a broken pipe counts as success); otherwise standard
// output is checked and closed here, -1 with errno set, and the caller
// reports the failure once (the exit handler then stays silent).
int flush_stdout_checked();
#endif
