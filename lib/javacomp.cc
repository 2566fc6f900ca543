#include "lib/javacomp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lib/execute.h"
#include "lib/findprog.h"
#include "lib/javaexec.h"
#include "lib/sh-quote.h"
#include "lib/tmpdir.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"

// Language and class-file levels in ascending order, as the compilers name
// them on their command line.
static const char *const java_levels[] = {
    "1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "7",  "8",  "9",  "10", "11", "12", "13",
    "14",  "15",  "16",  "17",  "18",  "19",  "20", "21", "22", "23", "24", "25"};
static const size_t java_levels_count = sizeof java_levels / sizeof java_levels[0];

static size_t level_index(const char *level) {
  for (size_t i = 0; i < java_levels_count; i++)
    if (strcmp(java_levels[i], level) == 0) return i;
  return 0;
}

// Compiles a one-line class at LEVEL, the compiler's diagnostics going to
// DIAGNOSTICS (a file).  True when the compiler accepted the level.
static bool level_accepted(const char *javac, const char *javac_path, const char *dir,
                           const char *source, const char *level, const char *diagnostics) {
  const char *argv[] = {
      javac, "-Xlint:-options", "-source", level, "-target", level, "-d", dir, source, nullptr};
  // The child's standard error goes to the file: the hint of a compiler
  // that refuses a level ("Use 8 or later") saves trying each one.
  fflush(stderr);
  int saved = dup(STDERR_FILENO);
  int fd = open(diagnostics, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (saved < 0 || fd < 0) {
    if (saved >= 0) close(saved);
    if (fd >= 0) close(fd);
    return false;
  }
  dup2(fd, STDERR_FILENO);
  close(fd);
  int status = execute(javac, javac_path, argv, false, true, true, false, true, false, nullptr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  return status == 0;
}

// The lowest level at or above MINIMUM that the compiler accepts, found
// once per process.  Today's compilers refuse the oldest levels; generated
// code compiles at any later one.  Null when none is found (the compile is
// then run without levels and reports for itself).
static const char *usable_level(const char *javac, const char *javac_path, size_t minimum) {
  static bool searched = false;
  static const char *found = nullptr;
  static size_t found_minimum = 0;
  static std::string found_compiler;
  if (searched && found_minimum == minimum && found_compiler == javac_path) return found;
  searched = true;
  found_minimum = minimum;
  found_compiler = javac_path;
  found = nullptr;
  temp_dir *tmp = create_temp_dir("javac", nullptr, false);
  if (tmp == nullptr) return nullptr;
  std::string source = std::string(tmp->dir_name) + "/Probe.java";
  std::string diagnostics = std::string(tmp->dir_name) + "/diagnostics";
  std::string classfile = std::string(tmp->dir_name) + "/Probe.class";
  register_temp_file(tmp, source.c_str());
  register_temp_file(tmp, diagnostics.c_str());
  register_temp_file(tmp, classfile.c_str());
  FILE *fp = fopen_temp(source.c_str(), "w");
  bool written = fp != nullptr;
  if (fp != nullptr) {
    fputs("class Probe {}\n", fp);
    written = fwriteerror_temp(fp) == 0;
  }
  for (size_t i = minimum; written && i < java_levels_count;) {
    if (level_accepted(javac, javac_path, tmp->dir_name, source.c_str(), java_levels[i],
                       diagnostics.c_str())) {
      found = java_levels[i];
      break;
    }
    size_t next = i + 1;
    if (FILE *d = fopen(diagnostics.c_str(), "r")) {
      char line[512];
      while (fgets(line, sizeof line, d) != nullptr) {
        const char *use = strstr(line, "Use ");
        if (use == nullptr) continue;
        char hint[16];
        if (sscanf(use, "Use %15s or later", hint) == 1) {
          size_t h = level_index(hint);
          if (h > i) next = h;
        }
      }
      fclose(d);
    }
    i = next;
  }
  cleanup_temp_dir(tmp);
  return found;
}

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
  // The levels asked for are minimums: the target is never below the source.
  size_t minimum = 0;
  if (source_version != nullptr) minimum = level_index(source_version);
  if (target_version != nullptr && level_index(target_version) > minimum)
    minimum = level_index(target_version);
  const char *level = (source_version != nullptr || target_version != nullptr)
                          ? usable_level(javac, javac_path, minimum)
                          : nullptr;
  // -O has meant nothing since early compilers and newer ones reject it.
  (void)optimize;
  std::vector<const char *> argv = {javac};
  if (level != nullptr) {
    argv.push_back("-Xlint:-options");
    argv.push_back("-source");
    argv.push_back(level);
    argv.push_back("-target");
    argv.push_back(level);
  }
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
  int status =
      execute(javac, javac_path, argv.data(), false, false, false, false, true, true, nullptr);
  free(cp);
  if (javac_path != javac) free(const_cast<char *>(javac_path));
  return status != 0;
}
