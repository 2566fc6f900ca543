/*
 * Runs an assembly through the first runtime found in PATH, leaving the actual start to the
 * caller's executer. The library directories travel in an environment variable, which a scoped
 * object changes before the call and restores after it. Since the environment belongs to the whole
 * process, other threads would see the change too.
 */
#include "lib/csharpexec.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <string>
#include <vector>

#include "lib/findprog.h"
#include "lib/sh-quote.h"
#include "lib/xsetenv.h"
#include "libmoro/libmoro.h"

namespace {
struct runtime {
  const char *name;
  const char *path_variable;  // where it looks for libraries
};
const runtime runtimes[] = {
    {"mono", "MONO_PATH"},
    {"ilrun", "LD_LIBRARY_PATH"},
    {"clix", "LD_LIBRARY_PATH"},
};

// Prepends LIBDIRS to VARIABLE for as long as the object lives.
class scoped_search_path {
 public:
  scoped_search_path(const char *variable, const char *const *libdirs, unsigned int count)
      : variable_(variable) {
    // The old value is copied, as the string from getenv may not survive the xsetenv below.
    // had_old_ keeps unset apart from empty, so that the destructor can restore either.
    const char *old = getenv(variable);
    had_old_ = old != nullptr;
    if (had_old_) old_ = old;
    if (count == 0) return;
    std::string value;
    for (unsigned int i = 0; i < count; i++) {
      if (!value.empty()) value += ':';
      value += libdirs[i];
    }
    // Directories a and b before an old value /x give "a:b:/x". An empty old value is left out, as
    // it would add an empty path element.
    if (had_old_ && !old_.empty()) value += ":" + old_;
    xsetenv(variable, value.c_str(), 1);
    changed_ = true;
  }
  ~scoped_search_path() {
    if (!changed_) return;
    if (had_old_)
      xsetenv(variable_, old_.c_str(), 1);
    else
      rpl_unsetenv(variable_);
  }

 private:
  const char *variable_;
  bool had_old_ = false, changed_ = false;
  std::string old_;
};
}  // namespace

bool execute_csharp_program(const char *assembly_path, const char *const *libdirs,
                            unsigned int libdirs_count, const char *const *args, bool verbose,
                            bool quiet, execute_fn *executer, void *private_data) {
  for (const runtime &rt : runtimes) {
    const char *found = find_in_path(rt.name);
    if (found == rt.name) continue;
    std::string path = found;
    free(const_cast<char *>(found));
    std::vector<const char *> argv = {rt.name, assembly_path};
    for (const char *const *a = args; *a != nullptr; a++) argv.push_back(*a);
    argv.push_back(nullptr);
    if (verbose) print_quoted_command(argv.data());
    // Must stay a named local: it is destroyed only after executer has returned, so the child
    // starts with the changed variable.
    scoped_search_path search(rt.path_variable, libdirs, libdirs_count);
    return executer(rt.name, path.c_str(), argv.data(), private_data);
  }
  if (!quiet) error(0, 0, "%s", _("C# virtual machine not found, try installing mono"));
  return true;
}
