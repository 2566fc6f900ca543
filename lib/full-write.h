#ifndef TRALATOLIB_FULL_WRITE_H
#define TRALATOLIB_FULL_WRITE_H
#include <cstddef>
#include <sys/types.h>
// Writes all COUNT bytes to FD, repeating write() after partial writes and
// interruptions.  The number of bytes written; fewer than COUNT means an
// error, with errno set (ENOSPC when the device took nothing).
size_t full_write(int fd, const void *buf, size_t count);
// Reads until COUNT bytes or the end of the input; fewer than COUNT with
// errno 0 means the end was reached, else errno tells the error.
size_t full_read(int fd, void *buf, size_t count);
// read() and close() retried while interrupted by a signal.
ssize_t safe_read(int fd, void *buf, size_t count);
int nonintr_close(int fd);
#endif
