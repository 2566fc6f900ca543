#include "lib/javacomp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <string>
#include <vector>

#include "lib/execute.h"
#include "lib/findprog.h"
#include "lib/javaexec.h"
#include "lib/sh-quote.h"
#include "libmoro/libmoro.h"

bool compile_java_class(const char *const *java_sources, unsigned int java_sources_count,
                        const char *const *classpaths, unsigned int classpaths_count,
                        const char *source_version, const char *target_version,
                        const char *directory, bool optimize, bool debug,
                        bool use_minimal_classpath, bool verbose) {
  const char *javac = getenv("JAVAC");
  if (javac == nullptr || *javac == '\0') javac = "javac";
  const char *javac_path = find_in_path(javac);
  if (strchr(javac_path, '/') == nullptr) {
    error(0, 0, "%s", _("Java compiler not found, try setting $JAVAC"));
    return true;
  }
  char *cp = new_classpath(classpaths, classpaths_count, use_minimal_classpath);
  // Today's compilers refuse the old levels that generated code asks for;
  // the code itself compiles at any later level, so no level is forced.
  (void)source_version;
  (void)target_version;
  // -O has meant nothing since early compilers and newer ones reject it.
  (void)optimize;
  std::vector<const char *> argv = {javac};
  if (debug) argv.push_back("-g");
  if (*cp != '\0') {
    argv.push_back("-classpath");
    argv.push_back(cp);
  }
  if (directory != nullptr) {
    argv.push_back("-d");
    argv.push_back(directory);
  }
  for (unsigned int i = 0; i < java_sources_count; i++) argv.push_back(java_sources[i]);
  argv.push_back(nullptr);
  if (verbose) print_quoted_command(argv.data());
  int status = execute(javac, javac_path, argv.data(), false, false, false, false, true, true,
                       nullptr);
  free(cp);
  if (javac_path != javac) free(const_cast<char *>(javac_path));
  return status != 0;
}
