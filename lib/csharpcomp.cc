/*
 * Builds one compiler command line and runs it, waiting for the result. The first compiler found
 * in PATH decides the program; options are collected as strings, then an argument vector of plain
 * pointers is laid over them, with the sources last. The outcome is inverted for the caller: true
 * means failure.
 */
#include "lib/csharpcomp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <string>
#include <vector>

#include "lib/execute.h"
#include "lib/findprog.h"
#include "lib/sh-quote.h"
#include "libmoro/libmoro.h"

bool compile_csharp_class(const char *const *sources, unsigned int sources_count,
                          const char *const *libdirs, unsigned int libdirs_count,
                          const char *const *libraries, unsigned int libraries_count,
                          const char *output_file, bool optimize, bool debug, bool verbose) {
  const char *compiler = nullptr;
  std::string path;
  for (const char *name : {"mcs", "csc"}) {
    const char *p = find_in_path(name);
    // find_in_path hands back its own argument when nothing was found; any other result is
    // allocated, so it is copied and freed.
    if (p != name) {
      compiler = name;
      path = p;
      free(const_cast<char *>(p));
      break;
    }
  }
  if (compiler == nullptr) {
    error(0, 0, "%s", _("C# compiler not found, try installing mono"));
    return true;
  }
  size_t len = strlen(output_file);
  bool library = len >= 4 && strcmp(output_file + len - 4, ".dll") == 0;
  // Both compilers take the same option syntax.
  std::vector<std::string> opts;
  opts.push_back(library ? "-target:library" : "-target:exe");
  opts.push_back(std::string("-out:") + output_file);
  for (unsigned int i = 0; i < libdirs_count; i++)
    opts.push_back(std::string("-lib:") + libdirs[i]);
  for (unsigned int i = 0; i < libraries_count; i++)
    opts.push_back(std::string("-reference:") + libraries[i] + ".dll");
  if (optimize) opts.push_back("-optimize+");
  if (debug) opts.push_back("-debug+");
  std::vector<const char *> argv = {compiler};
  // The pointers borrow from opts, which must not grow or change from here until execute returns.
  for (const std::string &o : opts) argv.push_back(o.c_str());
  for (unsigned int i = 0; i < sources_count; i++) argv.push_back(sources[i]);
  argv.push_back(nullptr);
  if (verbose) print_quoted_command(argv.data());
  // The second true is exit_on_error: a compiler that cannot be started ends the program here, so
  // status reports the compiler's own exit.
  int status =
      execute(compiler, path.c_str(), argv.data(), false, false, false, false, true, true, nullptr);
  return status != 0;
}
