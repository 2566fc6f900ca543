#include "lib/copyfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <error.h>

#include "lib/full-write.h"
#include "libmoro/libmoro.h"

void copy_file_preserving(const char *src_filename, const char *dest_filename) {
  int src_fd = open(src_filename, O_RDONLY | O_CLOEXEC);
  if (src_fd < 0)
    error(EXIT_FAILURE, errno, _("error while opening \"%s\" for reading"), src_filename);
  struct stat st;
  if (fstat(src_fd, &st) < 0)
    error(EXIT_FAILURE, errno, _("error while opening \"%s\" for reading"), src_filename);
  mode_t mode = st.st_mode & 07777;
  int dest_fd = open(dest_filename, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (dest_fd < 0)
    error(EXIT_FAILURE, errno, _("cannot open backup file \"%s\" for writing"), dest_filename);
  char buf[65536];
  for (;;) {
    ssize_t n = safe_read(src_fd, buf, sizeof buf);
    if (n < 0) error(EXIT_FAILURE, errno, _("error reading \"%s\""), src_filename);
    if (n == 0) break;
    if (full_write(dest_fd, buf, n) < (size_t)n)
      error(EXIT_FAILURE, errno, _("error writing \"%s\""), dest_filename);
  }
  if (nonintr_close(src_fd) < 0)
    error(EXIT_FAILURE, errno, _("error after reading \"%s\""), src_filename);
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  futimens(dest_fd, times);
  // The owner may not be ours to give; then at least the group, and drop
  // the set-id bits rather than grant them to someone else.
  if (fchown(dest_fd, st.st_uid, st.st_gid) < 0) {
    if (fchown(dest_fd, -1, st.st_gid) < 0) mode &= ~(mode_t)(S_ISUID | S_ISGID);
    else mode &= ~(mode_t)S_ISUID;
  }
  if (fchmod(dest_fd, mode) < 0)
    error(EXIT_FAILURE, errno, _("preserving permissions for %s"), dest_filename);
  if (nonintr_close(dest_fd) < 0)
    error(EXIT_FAILURE, errno, _("error writing \"%s\""), dest_filename);
}
