// Compiling C# sources to an assembly.
#ifndef TRALATOLIB_CSHARPCOMP_H
#define TRALATOLIB_CSHARPCOMP_H

// Compiles SOURCES with a C# compiler ("mcs", else "csc" in PATH) into
// OUTPUT_FILE (a library when its name ends in ".dll", else a program),
// referencing LIBRARIES found in LIBDIRS.  OPTIMIZE and DEBUG select the
// compiler's optimisation and debugging information; VERBOSE prints the
// command.  Returns true on failure, after the compiler's own diagnostics
// (or a message when no compiler is found).
bool compile_csharp_class(const char *const *sources, unsigned int sources_count,
                          const char *const *libdirs, unsigned int libdirs_count,
                          const char *const *libraries, unsigned int libraries_count,
                          const char *output_file, bool optimize, bool debug, bool verbose);
#endif
