#ifndef TRALATOLIB_CLOSEOUT_H
#define TRALATOLIB_CLOSEOUT_H
#include <cstdio>
// Registered with atexit: a failed write of standard output ends the
// program with "write error" and status 1.
void close_stdout();
// Flush and close FP; 0 when everything written reached its destination,
// -1 with errno otherwise.  A broken pipe counts as success.
int fwriteerror(FILE *fp);
int fwriteerror_no_ebadf(FILE *fp);
#endif
