#ifndef TRALATOLIB_STRNLEN1_H
#define TRALATOLIB_STRNLEN1_H
#include <cstddef>
// The length of S including its terminating NUL, but at most MAXLEN.
size_t strnlen1(const char *s, size_t maxlen);
#endif
