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

bool replace_file_open(replace_file *rf, const char *target, bool binary) {
  rf->target = target;
  // Through a symbolic link the file it names is replaced, and the link
  // stays a link.
  struct stat lst;
  if (lstat(target, &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char *resolved = realpath(target, nullptr);
    if (resolved != nullptr) {
      rf->target = resolved;
      free(resolved);
    }
  }
  rf->binary = binary;
  std::string tmpl = rf->target;
  size_t slash = tmpl.rfind('/');
  std::string dir = slash == std::string::npos ? "" : tmpl.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? tmpl : tmpl.substr(slash + 1);
  tmpl = dir + "." + base + ".tmpXXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  int fd = mkstemp(buf.data());
  if (fd < 0) return false;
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
  if (fwriteerror(fp) != 0) return abort_after_failure(rf);
  struct stat st;
  mode_t mode;
  if (stat(rf->target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  chmod(rf->temp_name.c_str(), mode);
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
