// Helpers of the catalog filter tests: the joining fixtures, the msgids a
// run printed, and shell scripts standing in for filters and commands.
#ifndef TESTS_PROGRAMS_FILTER_HELPERS_H
#define TESTS_PROGRAMS_FILTER_HELPERS_H

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace filter_helpers {

// Runs PROGRAM (shown under that name) in tests/data/pojoin, where the
// fixtures are named relative to their directory as the programs show the
// names as given.
inline harness::run_options in_join_fixtures(const std::string &program) {
  harness::run_options o;
  o.cwd = harness::data_path("pojoin");
  o.argv0 = program;
  return o;
}

// The non-header msgids of a PO text, in order.
inline std::vector<std::string> msgids(const std::string &po) {
  std::vector<std::string> ids;
  for (size_t p = po.find("\nmsgid \""); p != std::string::npos; p = po.find("\nmsgid \"", p + 1)) {
    size_t start = p + 8, end = po.find('"', start);
    if (end > start) ids.push_back(po.substr(start, end - start));
  }
  return ids;
}

// An executable shell script NAME in DIR running BODY; its path.
inline std::string script(const harness::temp_dir &dir, const std::string &name,
                          const std::string &body) {
  std::string path = dir.write(name, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0755);
  return path;
}

}  // namespace filter_helpers

#endif
