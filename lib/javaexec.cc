/*
 * Assembles the command line for a Java class and hands it to the caller's callback, which does
 * the actual starting.
 */
#include "lib/javaexec.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <string>
#include <vector>

#include "lib/findprog.h"
#include "lib/sh-quote.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"

// Joins without a leading colon: a.jar and b.jar with CLASSPATH=c give "a.jar:b.jar:c". With
// nothing to join the result is an empty string, not null, and the caller frees it either way.
char *new_classpath(const char *const *classpaths, unsigned int classpaths_count,
                    bool use_minimal_classpath) {
  std::string cp;
  for (unsigned int i = 0; i < classpaths_count; i++) {
    if (!cp.empty()) cp += ':';
    cp += classpaths[i];
  }
  const char *old = getenv("CLASSPATH");
  if (!use_minimal_classpath && old != nullptr && *old != '\0') {
    if (!cp.empty()) cp += ':';
    cp += old;
  }
  return xstrdup(cp.c_str());
}

bool execute_java_class(const char *class_name, const char *const *classpaths,
                        unsigned int classpaths_count, bool use_minimal_classpath,
                        const char *exe_dir, const char *const *args, bool verbose, bool quiet,
                        execute_fn *executer, void *private_data) {
  const char *java = getenv("JAVA");
  if (java == nullptr || *java == '\0') java = "java";
  const char *java_path = find_in_path(java);
  // find_in_path gives back the bare name when its search fails, so a missing slash means that
  // nothing was found.
  if (strchr(java_path, '/') == nullptr) {
    if (java_path != java) free(const_cast<char *>(java_path));
    if (!quiet) error(0, 0, "%s", _("Java virtual machine not found, try setting $JAVA"));
    return true;
  }
  char *cp = new_classpath(classpaths, classpaths_count, use_minimal_classpath);
  // The vector holds only borrowed pointers, so cp and java_path must stay allocated until the
  // callback returns.
  std::vector<const char *> argv = {java};
  if (*cp != '\0') {
    argv.push_back("-classpath");
    argv.push_back(cp);
  }
  argv.push_back(class_name);
  for (const char *const *a = args; *a != nullptr; a++) argv.push_back(*a);
  argv.push_back(nullptr);
  if (verbose) print_quoted_command(argv.data());
  bool failed = executer(java, java_path, argv.data(), private_data);
  free(cp);
  // find_in_path returns either its own argument or a new string, and comparing the pointers tells
  // which one this is.
  if (java_path != java) free(const_cast<char *>(java_path));
  return failed;
}
