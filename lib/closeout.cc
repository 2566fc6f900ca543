#include "lib/closeout.h"

#include <cerrno>
#include <error.h>
#include <unistd.h>

#include "libmoro/libmoro.h"

void close_stdout() {
  // This runs as the last exit handler; _exit keeps it from re-entering
  // exit(), which the C library does not allow from a handler.
  if (fwriteerror_no_ebadf(stdout) != 0) {
    error(0, errno, "%s", _("write error"));
    _exit(1);
  }
  errno = 0;
  if (ferror(stderr) || fflush(stderr) != 0) {
    fclose(stderr);
    _exit(1);
  }
  if (fclose(stderr) != 0 && errno != EBADF) _exit(1);
}
