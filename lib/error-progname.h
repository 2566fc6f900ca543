#ifndef TRALATOLIB_ERROR_PROGNAME_H
#define TRALATOLIB_ERROR_PROGNAME_H
#include <error.h>
// While true (the default), the error routine prefixes "PROGRAM: ".
extern bool error_with_progname;
// The error routine's name-printing hook.
void maybe_print_progname();
// Print PREFIX (may be null) and the newline-ended lines of TEXT on standard
// error; both are freed (they must come from malloc).
void multiline_error(char *prefix, char *text);
void multiline_warning(char *prefix, char *text);
#endif
