// Running a C# program in a C# runtime.
#ifndef TRALATOLIB_CSHARPEXEC_H
#define TRALATOLIB_CSHARPEXEC_H

#include "lib/javaexec.h"  // execute_fn

// Finds a C# runtime ("mono", else "ilrun", else "clix" in PATH) and calls
// EXECUTER with the argument vector that runs ASSEMBLY_PATH with ARGS
// (null-terminated); the runtime finds libraries in LIBDIRS (passed through
// the runtime's search-path variable for the duration of the call).
// VERBOSE prints the command first; unless QUIET a missing runtime is
// reported.  Returns EXECUTER's result, or true when no runtime is found.
bool execute_csharp_program(const char *assembly_path, const char *const *libdirs,
                            unsigned int libdirs_count, const char *const *args, bool verbose,
                            bool quiet, execute_fn *executer, void *private_data);
#endif
