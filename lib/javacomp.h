// Compiling Java sources to class files.
#ifndef TRALATOLIB_JAVACOMP_H
#define TRALATOLIB_JAVACOMP_H

// Compiles JAVA_SOURCES with a Java compiler ($JAVAC, run without a shell,
// else "javac" in PATH) into DIRECTORY, with the class path of
// new_classpath (javaexec.h).  SOURCE_VERSION and TARGET_VERSION give the
// oldest language and class-file level the code needs: they are minimums,
// and the lowest level at or above them that the compiler accepts (found
// once per process by compiling a one-line class) is passed to it; when it
// accepts none, no level is passed.
// DEBUG adds -g (OPTIMIZE has no flag of its own any more); VERBOSE prints the command.  Returns
// true on failure, after the compiler's own diagnostics (or a message when
// no compiler is found).
bool compile_java_class(const char *const *java_sources, unsigned int java_sources_count,
                        const char *const *classpaths, unsigned int classpaths_count,
                        const char *source_version, const char *target_version,
                        const char *directory, bool optimize, bool debug,
                        bool use_minimal_classpath, bool verbose);
#endif
