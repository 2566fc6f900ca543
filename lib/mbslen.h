#ifndef TRALATOLIB_MBSLEN_H
#define TRALATOLIB_MBSLEN_H
#include <cstddef>
// The number of characters of S in the locale's encoding; an invalid byte
// counts as one character, an incomplete character at the end as one.
size_t mbslen(const char *s);
#endif
