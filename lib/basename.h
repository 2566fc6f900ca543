#ifndef TRALATOLIB_BASENAME_H
#define TRALATOLIB_BASENAME_H
// The part of NAME after its last '/'; a name made only of slashes gives a
// single slash, the empty name the empty name.  NAME must not end in '/'
// unless it consists of slashes only.
const char *kvo_basename(const char *name);
#endif
