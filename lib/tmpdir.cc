/*
 * Makes temporary directories and removes them with their registered contents, at the latest at
 * exit or on a fatal signal. create_temp_dir puts a record in live_dirs, and the other calls find
 * it again from the temp_dir pointer. Only registered names are removed, so an unregistered file
 * left inside makes the final rmdir fail. Removal functions return 0 or -1, and a name already
 * gone counts as removed.
 */
#include "lib/tmpdir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <string>
#include <vector>

#include "lib/fatal-signal.h"
#include "lib/fwriteerror.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"

namespace {
// Callers hold a pointer to pub, and record_of compares that address, so a copy of the temp_dir is
// not recognised. Records are allocated singly, which keeps the address valid when live_dirs
// grows.
struct temp_dir_record {
  temp_dir pub;
  std::vector<std::string> subdirs;
  std::vector<std::string> files;
};
}  // namespace

static std::vector<temp_dir_record *> live_dirs;
static bool exit_hook_installed = false;

// Few directories are alive at a time; a walk is cheapest.
static temp_dir_record *record_of(temp_dir *dir) {
  for (temp_dir_record *r : live_dirs)
    if (&r->pub == dir) return r;
  abort();  // not a directory of ours
}

static int remove_file(const temp_dir *dir, const std::string &name) {
  if (unlink(name.c_str()) < 0 && errno != ENOENT) {
    if (dir->cleanup_verbose) error(0, errno, _("cannot remove temporary file %s"), name.c_str());
    return -1;
  }
  return 0;
}

static int remove_dir(const temp_dir *dir, const std::string &name) {
  if (rmdir(name.c_str()) < 0 && errno != ENOENT) {
    if (dir->cleanup_verbose)
      error(0, errno, _("cannot remove temporary directory %s"), name.c_str());
    return -1;
  }
  return 0;
}

// Files go first because rmdir needs an empty directory. With "d/a" registered before "d/a/b", the
// reverse walk removes "d/a/b" first. Both lists end up empty even after failures, so nothing is
// tried twice.
static int remove_contents(temp_dir_record *r) {
  int err = 0;
  for (const std::string &f : r->files) err |= remove_file(&r->pub, f);
  r->files.clear();
  // Deepest subdirectories were usually registered last.
  for (auto it = r->subdirs.rbegin(); it != r->subdirs.rend(); ++it)
    err |= remove_dir(&r->pub, *it);
  r->subdirs.clear();
  return err;
}

// Ends even when a removal fails, as cleanup_temp_dir takes the record off the list regardless.
static void cleanup_at_exit() {
  while (!live_dirs.empty()) cleanup_temp_dir(&live_dirs.back()->pub);
}

// Inside a signal handler: only unlink and rmdir, nothing freed.
static void cleanup_on_signal() {
  for (temp_dir_record *r : live_dirs) {
    for (const std::string &f : r->files) unlink(f.c_str());
    for (auto it = r->subdirs.rbegin(); it != r->subdirs.rend(); ++it) rmdir(it->c_str());
    rmdir(r->pub.dir_name);
  }
}

temp_dir *create_temp_dir(const char *prefix, const char *parentdir, bool cleanup_verbose) {
  std::string parent;
  if (parentdir != nullptr && *parentdir != '\0') {
    parent = parentdir;
  } else {
    const char *t = getenv("TMPDIR");
    struct stat st;
    parent = (t != nullptr && *t != '\0' && stat(t, &st) == 0 && S_ISDIR(st.st_mode)) ? t : "/tmp";
  }
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  // Parent "/var/tmp//" and prefix "gt" give "/var/tmp/gtXXXXXX". mkdtemp overwrites the X's in
  // place, hence the writable, NUL-terminated copy.
  std::string tmpl = parent + "/" + prefix + "XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) {
    error(0, errno, _("cannot create a temporary directory using template \"%s\""), tmpl.c_str());
    return nullptr;
  }
  auto *r = new temp_dir_record{{xstrdup(buf.data()), cleanup_verbose}, {}, {}};
  if (!exit_hook_installed) {
    exit_hook_installed = true;
    atexit(cleanup_at_exit);
    at_fatal_signal(cleanup_on_signal);
  }
  live_dirs.push_back(r);
  return &r->pub;
}

// Drops every entry equal to NAME; a name not in the list changes nothing.
static void forget(std::vector<std::string> &v, const char *name) {
  v.erase(std::remove(v.begin(), v.end(), std::string(name)), v.end());
}

void register_temp_file(temp_dir *dir, const char *name) { record_of(dir)->files.push_back(name); }
void unregister_temp_file(temp_dir *dir, const char *name) { forget(record_of(dir)->files, name); }
void register_temp_subdir(temp_dir *dir, const char *name) {
  record_of(dir)->subdirs.push_back(name);
}
void unregister_temp_subdir(temp_dir *dir, const char *name) {
  forget(record_of(dir)->subdirs, name);
}

// The name is forgotten even if unlink failed, so later cleanups do not retry it.
int cleanup_temp_file(temp_dir *dir, const char *name) {
  int err = remove_file(dir, name);
  unregister_temp_file(dir, name);
  return err;
}

int cleanup_temp_subdir(temp_dir *dir, const char *name) {
  int err = remove_dir(dir, name);
  unregister_temp_subdir(dir, name);
  return err;
}

int cleanup_temp_dir_contents(temp_dir *dir) { return remove_contents(record_of(dir)); }

int cleanup_temp_dir(temp_dir *dir) {
  temp_dir_record *r = record_of(dir);
  int err = remove_contents(r);
  err |= remove_dir(dir, dir->dir_name);
  // Taken off the list before being freed, so live_dirs holds no dead record. DIR lies inside the
  // record and is invalid once it is deleted.
  live_dirs.erase(std::remove(live_dirs.begin(), live_dirs.end(), r), live_dirs.end());
  free(const_cast<char *>(dir->dir_name));
  delete r;
  return err;
}

// Opening does not register the file; that takes a separate register_temp_file call.
FILE *fopen_temp(const char *file_name, const char *mode) { return fopen(file_name, mode); }
int fwriteerror_temp(FILE *fp) { return fwriteerror(fp); }
int fclose_temp(FILE *fp) { return fclose(fp); }
