#include "lib/closeout.h"

#include <cerrno>
#include <cstdlib>
#include <error.h>
#include <unistd.h>

#include "libmoro/libmoro.h"

static bool stdout_closed = false;

static int do_fwriteerror(FILE *fp, bool no_ebadf) {
  if (fp == stdout) {
    if (stdout_closed) return 0;
    stdout_closed = true;
  }
  errno = 0;
  if (ferror(fp)) {
    if (fflush(fp) == 0 && fputc('\0', fp) != EOF && fflush(fp) == 0) errno = 0;
    int saved = errno;
    fclose(fp);
    errno = saved;
    goto close_failed;
  }
  if (no_ebadf) {
    if (fflush(fp) != 0) {
      int saved = errno;
      fclose(fp);
      errno = saved;
      goto close_failed;
    }
    if (fclose(fp) != 0) {
      if (errno == EBADF) return 0;
      goto close_failed;
    }
    return 0;
  }
  if (fclose(fp) != 0) goto close_failed;
  return 0;
close_failed:
  if (errno == EPIPE) return 0;
  return -1;
}

int fwriteerror(FILE *fp) { return do_fwriteerror(fp, false); }
int fwriteerror_no_ebadf(FILE *fp) { return do_fwriteerror(fp, true); }

void close_stdout() {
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
