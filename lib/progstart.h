// The start every program shares, and the --help/--version conventions.
#ifndef TRALATOLIB_PROGSTART_H
#define TRALATOLIB_PROGSTART_H

#include <initializer_list>

enum {
  PROGSTART_PROGNAME_HOOK = 1,  // install maybe_print_progname as error hook
  PROGSTART_PARSNIK = 2         // also bind "parsnik-runtime"
};

// set_program_name (argv[0]), locale from the environment, bind DOMAIN to
// the locale directory and select it, atexit (close_stdout).
void program_start(char **argv, const char *domain, int flags);

// The version notice on standard output: the untranslated line
// "%s (KVO %s) %s\n" with the program's base name, PACKAGE (the package
// name, "tralato-runtime" for the runtime programs) and the version, then
// the translated copyright and licence lines for YEARS, then AUTHOR_FORMAT
// (e.g. N_("Written by %s.\n"); it is looked up here) filled with up to
// four names (already through proper_name).
void print_version_notice(const char *package, const char *years, const char *author_format,
                          std::initializer_list<const char *> authors);

// "Try '%s --help' for more information.\n" on standard error, then exit
// with STATUS.
[[noreturn]] void usage_hint(int status = 1);

// The translated bug-report line ending the usage text, on standard output.
void print_bug_report_line();

#endif
