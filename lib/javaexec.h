// Running a Java class in a Java virtual machine.
#ifndef TRALATOLIB_JAVAEXEC_H
#define TRALATOLIB_JAVAEXEC_H

// Starts the child the caller's way (e.g. with a pipe) and returns true on
// failure; PROG_ARGV is null-terminated.
typedef bool execute_fn(const char *progname, const char *prog_path, const char *const *prog_argv,
                        void *private_data);

// Finds a Java virtual machine ($JAVA, a program name or path run without a
// shell; else "java" in PATH) and calls EXECUTER with the argument vector
// that runs CLASS_NAME with ARGS (null-terminated) and the class path made
// of CLASSPATHS (and, unless USE_MINIMAL_CLASSPATH, the CLASSPATH of the
// environment).  EXE_DIR is not used.  VERBOSE prints the command first;
// unless QUIET a missing virtual machine is reported.  Returns EXECUTER's
// result, or true when no virtual machine can be run.
bool execute_java_class(const char *class_name, const char *const *classpaths,
                        unsigned int classpaths_count, bool use_minimal_classpath,
                        const char *exe_dir, const char *const *args, bool verbose, bool quiet,
                        execute_fn *executer, void *private_data);

// The class path for a child: CLASSPATHS joined with ':', then the
// environment's CLASSPATH unless USE_MINIMAL_CLASSPATH.  A new string.
char *new_classpath(const char *const *classpaths, unsigned int classpaths_count,
                    bool use_minimal_classpath);

#endif
