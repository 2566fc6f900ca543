#include "lib/replace-file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib/closeout.h"
#include "lib/fatal-signal.h"

// Open temporary files, so that an exit through a fatal error removes them.
static std::vector<replace_file *> open_files;
static bool cleanup_registered = false;

static void forget(replace_file *rf) {
  open_files.erase(std::remove(open_files.begin(), open_files.end(), rf), open_files.end());
}

// Inside a signal handler: only unlink, nothing freed.
static void unlink_on_signal() {
  for (replace_file *rf : open_files)
    if (!rf->temp_name.empty()) unlink(rf->temp_name.c_str());
}

// The name that writing NAME creates or replaces: symbolic links are
// followed to the end of the chain, also when the last one dangles (the file
// it names is then created).  Past a loop the name is given back as it is,
// and opening it reports the loop.
static std::string final_name(const std::string &name) {
  std::string current = name;
  for (int depth = 0; depth < 40; depth++) {
    struct stat lst;
    if (lstat(current.c_str(), &lst) != 0 || !S_ISLNK(lst.st_mode)) return current;
    std::vector<char> buf(lst.st_size > 0 ? lst.st_size + 1 : 4096);
    ssize_t n;
    for (;;) {
      n = readlink(current.c_str(), buf.data(), buf.size());
      if (n < 0) return current;
      if ((size_t)n < buf.size()) break;
      buf.resize(buf.size() * 2);
    }
    std::string link(buf.data(), n);
    if (link.empty()) return current;
    if (link[0] == '/') {
      current = link;
    } else {
      size_t slash = current.rfind('/');
      current = slash == std::string::npos ? link : current.substr(0, slash + 1) + link;
    }
  }
  return name;
}

static bool open_direct(replace_file *rf, const char *name, int flags) {
  int fd = open(name, O_WRONLY | O_CLOEXEC | flags, 0666);
  if (fd < 0) return false;
  rf->fp = fdopen(fd, rf->binary ? "wb" : "w");
  if (rf->fp == nullptr) {
    int e = errno;
    close(fd);
    errno = e;
    return false;
  }
  rf->direct = true;
  return true;
}

bool replace_file_open(replace_file *rf, const char *target, bool binary) {
  rf->binary = binary;
  rf->direct = false;
  rf->had_target = false;
  rf->target = target;
  struct stat st;
  if (stat(target, &st) == 0 && !S_ISREG(st.st_mode)) {
    // A device, FIFO, socket or terminal (or a link to one, such as the
    // descriptors under /proc) is the reader itself: write to it.  A
    // directory fails here with the system's own reason.
    return open_direct(rf, target, O_TRUNC);
  }
  rf->target = final_name(target);
  if (stat(rf->target.c_str(), &st) == 0) {
    rf->had_target = true;
    rf->old_stat = st;
    // A file we may not write is not replaced behind its owner's back.
    if (faccessat(AT_FDCWD, rf->target.c_str(), W_OK, AT_EACCESS) != 0) return false;
  }
  std::string tmpl = rf->target;
  size_t slash = tmpl.rfind('/');
  std::string dir = slash == std::string::npos ? "" : tmpl.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? tmpl : tmpl.substr(slash + 1);
  tmpl = dir + "." + base + ".tmpXXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  int fd = mkstemp(buf.data());
  if (fd < 0) {
    // The directory is closed to us but the file is not: write it in place.
    if (rf->had_target && (errno == EACCES || errno == EPERM))
      return open_direct(rf, rf->target.c_str(), O_TRUNC);
    return false;
  }
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  rf->fp = fdopen(fd, binary ? "wb" : "w");
  if (rf->fp == nullptr) {
    int e = errno;
    close(fd);
    unlink(buf.data());
    errno = e;
    return false;
  }
  rf->temp_name = buf.data();
  if (!cleanup_registered) {
    cleanup_registered = true;
    atexit(replace_file_cleanup_all);
    at_fatal_signal(unlink_on_signal);
  }
  open_files.push_back(rf);
  return true;
}

// Gives the temporary file the old file's owner, group and mode (as far as
// we may set them), or a new file's mode.
static void carry_over_attributes(replace_file *rf, int fd) {
  mode_t mode;
  if (rf->had_target) {
    const struct stat &old = rf->old_stat;
    mode = old.st_mode & 07777;
    struct stat now;
    if (fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
      // The owner may not be ours to give; then at least the group, and
      // drop the set-id bits rather than grant them to someone else.
      if (fchown(fd, old.st_uid, old.st_gid) != 0) {
        if (now.st_gid == old.st_gid || fchown(fd, (uid_t)-1, old.st_gid) == 0)
          mode &= ~(mode_t)S_ISUID;
        else
          mode &= ~(mode_t)(S_ISUID | S_ISGID);
      }
    }
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
}

// Gives the replacement up (its stream already closed), keeping the errno
// of the failure for the caller.
static int abort_after_failure(replace_file *rf) {
  int e = errno;
  replace_file_abort(rf);
  errno = e;
  return -1;
}

int replace_file_commit(replace_file *rf) {
  if (rf->fp == nullptr) {
    errno = EINVAL;
    return -1;
  }
  FILE *fp = rf->fp;
  rf->fp = nullptr;
  rf->write_failed = false;
  if (rf->direct) {
    if (fwriteerror(fp) == 0) return 0;
    rf->write_failed = true;
    return -1;
  }
  carry_over_attributes(rf, fileno(fp));
  if (fwriteerror(fp) != 0) {
    rf->write_failed = true;
    return abort_after_failure(rf);
  }
  if (rename(rf->temp_name.c_str(), rf->target.c_str()) != 0) return abort_after_failure(rf);
  rf->temp_name.clear();
  forget(rf);
  return 0;
}

void replace_file_abort(replace_file *rf) {
  if (rf->fp != nullptr) {
    fclose(rf->fp);
    rf->fp = nullptr;
  }
  if (!rf->temp_name.empty()) {
    unlink(rf->temp_name.c_str());
    rf->temp_name.clear();
  }
  forget(rf);
}

replace_file::~replace_file() { replace_file_abort(this); }

void replace_file_cleanup_all() {
  for (replace_file *rf : open_files)
    if (!rf->temp_name.empty()) unlink(rf->temp_name.c_str());
  open_files.clear();
}
