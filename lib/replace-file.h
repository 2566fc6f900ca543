// Writing a file that replaces another (or may be read meanwhile): the data
// goes to a temporary file in the same directory, which is renamed over the
// target only when everything was written, so a failure never leaves a
// truncated file behind.
#ifndef TRALATOLIB_REPLACE_FILE_H
#define TRALATOLIB_REPLACE_FILE_H

#include <cstdio>
#include <string>

struct replace_file {
  std::string target;     // the final name (a link's target resolved)
  std::string temp_name;  // the temporary file, while open
  FILE *fp = nullptr;
  bool binary = false;

  replace_file() = default;
  replace_file(const replace_file &) = delete;
  replace_file &operator=(const replace_file &) = delete;
  ~replace_file();  // removes the temporary file unless committed
};

// Opens a temporary file beside TARGET (beside the file it names, when it
// is a symbolic link); false (errno set) on failure.
bool replace_file_open(replace_file *rf, const char *target, bool binary);
// Flushes and closes the stream, then renames the temporary file onto the
// target, keeping the target's permission bits when it existed.  Returns 0,
// or -1 with errno set (the temporary file is then removed).
int replace_file_commit(replace_file *rf);
// Closes and removes the temporary file; the target stays as it was.
void replace_file_abort(replace_file *rf);
// Removes every open temporary file (for fatal-error paths; registered with
// atexit by the first replace_file_open, which also has the files removed
// when a terminating signal ends the program).
void replace_file_cleanup_all();

#endif
