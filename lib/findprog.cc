#include "lib/findprog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/xalloc.h"

const char *find_in_path(const char *progname) {
  if (strchr(progname, '/') != nullptr) return progname;
  const char *path = getenv("PATH");
  if (path == nullptr || *path == '\0') return progname;
  const char *p = path;
  for (;;) {
    const char *colon = strchr(p, ':');
    size_t len = colon != nullptr ? (size_t)(colon - p) : strlen(p);
    // An empty entry stands for the current directory.
    std::string dir = len == 0 ? std::string(".") : std::string(p, len);
    std::string candidate = dir + "/" + progname;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      // "./prog" rather than "prog", so that the result still contains '/'.
      return xstrdup(candidate.c_str());
    }
    if (colon == nullptr) break;
    p = colon + 1;
  }
  return progname;
}
