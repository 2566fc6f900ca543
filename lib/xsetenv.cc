/*
 * Changes the environment through setenv and unsetenv; a failed setting ends the program, a failed
 * removal is returned.
 */
#include "lib/xsetenv.h"

#include <cerrno>
#include <cstdlib>
#include <error.h>

#include "lib/xalloc.h"
#include "libmoro/libmoro.h"

void xsetenv(const char *name, const char *value, int replace) {
  if (setenv(name, value, replace) < 0) {
    if (errno == ENOMEM) xalloc_die();
    error(EXIT_FAILURE, errno, _("cannot set environment variable %s"), name);
  }
}

int rpl_unsetenv(const char *name) { return unsetenv(name); }
