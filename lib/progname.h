#ifndef TRALATOLIB_PROGNAME_H
#define TRALATOLIB_PROGNAME_H
#include "lib/basename.h"
// The recorded program name (null until set_program_name runs): used in
// usage lines, the usage hint and as the error routine's prefix.
extern const char *program_name;
// Records argv[0] as given, directories included, except that a name whose
// last component lies in a "/.libs/" directory is cut to that component
// (without a leading "qv-").  A null argv[0] aborts.  The C library's error
// routine is told the same name.
void set_program_name(const char *argv0);
#endif
