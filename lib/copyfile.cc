#include "lib/copyfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <error.h>
#include <string>
#include <vector>

#include "lib/full-write.h"
#include "libmoro/libmoro.h"

// The backup is written beside its final name and renamed into place, so
// that a failure (a full disk) never leaves a truncated backup where a good
// one was; on every failure the temporary file is removed first.
void copy_file_preserving(const char *src_filename, const char *dest_filename) {
  int src_fd = open(src_filename, O_RDONLY | O_CLOEXEC);
  if (src_fd < 0)
    error(EXIT_FAILURE, errno, _("error while opening \"%s\" for reading"), src_filename);
  struct stat st;
  if (fstat(src_fd, &st) < 0)
    error(EXIT_FAILURE, errno, _("error while opening \"%s\" for reading"), src_filename);
  mode_t mode = st.st_mode & 07777;
  std::string dest = dest_filename;
  size_t slash = dest.rfind('/');
  std::string tmpl = (slash == std::string::npos ? std::string() : dest.substr(0, slash + 1)) +
                     "." + dest.substr(slash == std::string::npos ? 0 : slash + 1) + ".tmpXXXXXX";
  std::vector<char> temp(tmpl.begin(), tmpl.end());
  temp.push_back('\0');
  int dest_fd = mkstemp(temp.data());
  if (dest_fd < 0)
    error(EXIT_FAILURE, errno, _("cannot open backup file \"%s\" for writing"), dest_filename);
  fcntl(dest_fd, F_SETFD, FD_CLOEXEC);
  auto fail = [&](const char *format, const char *name) {
    int e = errno;
    unlink(temp.data());
    error(EXIT_FAILURE, e, format, name);
  };
  char buf[65536];
  for (;;) {
    ssize_t n = safe_read(src_fd, buf, sizeof buf);
    if (n < 0) fail(_("error reading \"%s\""), src_filename);
    if (n == 0) break;
    if (full_write(dest_fd, buf, n) < (size_t)n) fail(_("error writing \"%s\""), dest_filename);
  }
  if (nonintr_close(src_fd) < 0) fail(_("error after reading \"%s\""), src_filename);
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  // The owner may not be ours to give; then at least the group, and drop
  // the set-id bits rather than grant them to someone else.
  if (fchown(dest_fd, st.st_uid, st.st_gid) < 0) {
    if (fchown(dest_fd, -1, st.st_gid) < 0)
      mode &= ~(mode_t)(S_ISUID | S_ISGID);
    else
      mode &= ~(mode_t)S_ISUID;
  }
  if (fchmod(dest_fd, mode) < 0) fail(_("preserving permissions for %s"), dest_filename);
  if (fsync(dest_fd) < 0 && errno != EINVAL) fail(_("error writing \"%s\""), dest_filename);
  futimens(dest_fd, times);
  if (nonintr_close(dest_fd) < 0) fail(_("error writing \"%s\""), dest_filename);
  if (rename(temp.data(), dest_filename) < 0) fail(_("error writing \"%s\""), dest_filename);
}
