// The outside runtimes that compiled catalogs are loaded with in the tests
// (tclsh, Qt's tools, the desktop entry validator), found once by absolute
// path.  A missing runtime fails the test that needs it.
#ifndef TESTS_PROGRAMS_RUNTIME_PATH_H
#define TESTS_PROGRAMS_RUNTIME_PATH_H

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace runtime_path {

// NAME in the directories of $PATH, then in FALLBACK_DIR; "" when absent.
inline std::string find(const std::string &name, const std::string &fallback_dir = "/usr/bin") {
  std::string path = getenv("PATH") != nullptr ? getenv("PATH") : "";
  path += ":" + fallback_dir;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    if (!dir.empty() && dir[0] == '/') {
      std::string candidate = dir + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return "";
}

}  // namespace runtime_path

#endif
