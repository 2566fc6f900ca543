/*
 * Finds out whether buffered output was really written before a stream is closed, with one flag
 * that keeps stdout from being closed twice.
 */
#include "lib/fwriteerror.h"

#include <cerrno>

static bool stdout_closed = false;

static int do_fwriteerror(FILE *fp, bool no_ebadf) {
  if (fp == stdout) {
    if (stdout_closed) return 0;
    stdout_closed = true;
  }
  errno = 0;
  if (ferror(fp)) {
    // An earlier write failed and its errno is lost; provoke it again.
    if (fflush(fp) == 0 && fputc('\0', fp) != EOF && fflush(fp) == 0) errno = 0;
    goto close_preserving_errno;
  }
  // With the data already flushed, EBADF from fclose concerns only the descriptor and not
  // unwritten output.
  if (no_ebadf) {
    if (fflush(fp) != 0) goto close_preserving_errno;
    if (fclose(fp) != 0) {
      if (errno == EBADF) return 0;
      goto close_failed;
    }
    return 0;
  }
  if (fclose(fp) != 0) goto close_failed;
  return 0;

close_preserving_errno : {
  int saved = errno;
  fclose(fp);
  errno = saved;
}
close_failed:
  if (errno == EPIPE) return 0;
  return -1;
}

int fwriteerror(FILE *fp) { return do_fwriteerror(fp, false); }
int fwriteerror_no_ebadf(FILE *fp) { return do_fwriteerror(fp, true); }

int flush_stdout_checked() {
  errno = 0;
  if (fflush(stdout) == 0 && !ferror(stdout)) return 0;
  if (errno == EPIPE) return 0;
  // A failed flush sets the stream's error flag, so this call goes through the branch that
  // provokes the error again.
  if (fwriteerror_no_ebadf(stdout) == 0) return 0;
  return -1;
}
