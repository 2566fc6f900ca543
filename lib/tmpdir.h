// Temporary directories whose registered files and subdirectories are
// removed together with them: by cleanup_temp_dir, and at exit or on a
// terminating signal for any directory still alive (so neither a fatal
// error nor an interrupt leaves anything behind).
#ifndef TRALATOLIB_TMPDIR_H
#define TRALATOLIB_TMPDIR_H
#include <cstdio>

struct temp_dir {
  const char *const dir_name;  // absolute path of the directory
  const bool cleanup_verbose;  // report failures to remove things
};

// Creates "<parent>/<prefix>XXXXXX" (PARENTDIR null: $TMPDIR, else /tmp),
// readable only by the user.  Null on failure, already reported (status 0).
temp_dir *create_temp_dir(const char *prefix, const char *parentdir, bool cleanup_verbose);
// Record a file or subdirectory (absolute name, usually below the
// directory) for removal, or forget it again.
void register_temp_file(temp_dir *dir, const char *absolute_file_name);
void unregister_temp_file(temp_dir *dir, const char *absolute_file_name);
void register_temp_subdir(temp_dir *dir, const char *absolute_dir_name);
void unregister_temp_subdir(temp_dir *dir, const char *absolute_dir_name);
// Remove one registered file or subdirectory now (and forget it).  0, or -1
// after reporting when verbose.
int cleanup_temp_file(temp_dir *dir, const char *absolute_file_name);
int cleanup_temp_subdir(temp_dir *dir, const char *absolute_dir_name);
// Remove everything registered, keeping the directory.
int cleanup_temp_dir_contents(temp_dir *dir);
// Remove everything registered and the directory, and free DIR.
int cleanup_temp_dir(temp_dir *dir);

// fopen and fwriteerror for files registered in a temporary directory.
FILE *fopen_temp(const char *file_name, const char *mode);
int fwriteerror_temp(FILE *fp);
int fclose_temp(FILE *fp);
#endif
