#ifndef TRALATOLIB_XSETENV_H
#define TRALATOLIB_XSETENV_H
// Sets NAME to VALUE in the environment (replacing an existing value when
// REPLACE is nonzero); exhausted memory ends the program, as does a name
// the environment cannot hold (empty or containing '=').
void xsetenv(const char *name, const char *value, int replace);
// Removes NAME from the environment.  0, or -1 with errno.
int rpl_unsetenv(const char *name);
#endif
