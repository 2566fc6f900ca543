#ifndef TRALATOLIB_PROGNAME_H
#define TRALATOLIB_PROGNAME_H
extern const char *program_name;
// Records argv[0]; a name inside a "/.libs/" directory is cut to its base
// (without a leading "qv-").
void set_program_name(const char *argv0);
// The part after the last '/'.
const char *kvo_basename(const char *name);
#endif
