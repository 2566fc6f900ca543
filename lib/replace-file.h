// Writing a named output.  A regular file (or a name not yet taken) is
// written to a temporary file in the same directory, which is renamed over
// the target only when everything was written, so a failure never leaves a
// truncated file behind.  Anything else the name resolves to (a device, a
// FIFO, a socket, a terminal) is opened and written directly: replacing it
// with a regular file would destroy it and nothing would reach its reader.
// A regular file in a directory we cannot write, but which we may write
// ourselves, is written in place.
#ifndef TRALATOLIB_REPLACE_FILE_H
#define TRALATOLIB_REPLACE_FILE_H

#include <sys/stat.h>

#include <cstdio>
#include <string>

struct replace_file {
  std::string target;     // the final name (a link's target resolved)
  std::string temp_name;  // the temporary file, while open
  FILE *fp = nullptr;
  bool binary = false;
  bool direct = false;      // written in place: no temporary file
  bool had_target = false;  // the target existed: its mode and owner stay
  struct stat old_stat {};
  bool write_failed = false;  // after a failed commit: the data did not get out

  replace_file() = default;
  replace_file(const replace_file &) = delete;
  replace_file &operator=(const replace_file &) = delete;
  ~replace_file();  // removes the temporary file unless committed
};

// Opens the output for TARGET as described above (through symbolic links,
// dangling ones included, to the file they name); false (errno set) on
// failure, with nothing created.
bool replace_file_open(replace_file *rf, const char *target, bool binary);
// Flushes and closes the stream, then renames the temporary file onto the
// target, keeping the target's permission bits (and its owner and group,
// as far as we may set them) when it existed.  Returns 0, or -1 with errno
// set (the temporary file is then removed).
int replace_file_commit(replace_file *rf);
// Closes and removes the temporary file; the target stays as it was.
void replace_file_abort(replace_file *rf);
// Removes every open temporary file (for fatal-error paths; registered with
// atexit by the first replace_file_open, which also has the files removed
// when a terminating signal ends the program).
void replace_file_cleanup_all();

#endif
