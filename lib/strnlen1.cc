/*
 * The memchr search stops at MAXLEN, so S may lack a NUL.
 */
#include "lib/strnlen1.h"

#include <cstring>

size_t strnlen1(const char *s, size_t maxlen) {
  const char *end = static_cast<const char *>(memchr(s, '\0', maxlen));
  return end != nullptr ? (size_t)(end - s) + 1 : maxlen;
}
