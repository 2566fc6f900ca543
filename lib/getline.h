#ifndef TRALATOLIB_GETLINE_H
#define TRALATOLIB_GETLINE_H
#include <cstdio>
#include <sys/types.h>
// Reads one line, with its newline, into *LINEPTR (grown as needed, *N its
// size; both may start as null and 0).  The line's length, or -1 at the end
// of the stream or on a read error (tell them apart with ferror).
ssize_t rpl_getline(char **lineptr, size_t *n, FILE *stream);
#endif
