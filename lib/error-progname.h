#ifndef TRALATOLIB_ERROR_PROGNAME_H
#define TRALATOLIB_ERROR_PROGNAME_H
#include <error.h>
// While true (the default), the error routine prefixes "PROGRAM: ".
extern bool error_with_progname;
// The error routine's name-printing hook.
void maybe_print_progname();
// Print PREFIX (may be null) and the newline-ended lines of TEXT on standard
// error, nothing else, after flushing standard output; both are freed (they
// must come from malloc or be null).  An error counts in the error
// routine's error_message_count; the caller decides whether to go on.
void multiline_error(char *prefix, char *text);
void multiline_warning(char *prefix, char *text);
#endif
