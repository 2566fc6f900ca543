/*
 * Moves whole buffers through read and write, which may transfer less than asked or be stopped by
 * a signal. full_read leaves the retries to safe_read, while full_write does its own.
 */
#include "lib/full-write.h"

#include <unistd.h>

#include <cerrno>

size_t full_write(int fd, const void *buf, size_t count) {
  const char *p = static_cast<const char *>(buf);
  size_t total = 0;
  while (count > 0) {
    ssize_t n = write(fd, p, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) {
      errno = ENOSPC;
      break;
    }
    total += n;
    p += n;
    count -= n;
  }
  return total;
}

ssize_t safe_read(int fd, void *buf, size_t count) {
  for (;;) {
    ssize_t n = read(fd, buf, count);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

size_t full_read(int fd, void *buf, size_t count) {
  char *p = static_cast<char *>(buf);
  size_t total = 0;
  errno = 0;
  while (count > 0) {
    ssize_t n = safe_read(fd, p, count);
    if (n < 0) break;
    if (n == 0) {
      // A call that safe_read retried may have left EINTR in errno, so the end of the input clears
      // it again.
      errno = 0;
      break;
    }
    total += n;
    p += n;
    count -= n;
  }
  return total;
}

int nonintr_close(int fd) {
  int r;
  do r = close(fd);
  while (r < 0 && errno == EINTR);
  return r;
}
