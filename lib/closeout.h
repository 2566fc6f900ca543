#ifndef TRALATOLIB_CLOSEOUT_H
#define TRALATOLIB_CLOSEOUT_H
#include <cstdio>
#include "lib/fwriteerror.h"
// Registered with atexit by every program: a failed write of standard
// output ends the program with "write error" (and the system error text)
// and status 1 whatever status it was exiting with; a broken pipe or an
// already closed standard output with nothing pending counts as success.
// Then standard error is flushed and closed; a failure there gives status 1
// silently.
void close_stdout();
#endif
