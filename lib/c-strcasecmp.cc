/*
 * Walks both strings in step, folding ASCII case, until two bytes differ or both strings end.
 */
#include "lib/c-strcase.h"

#include "lib/c-ctype.h"

int c_strcasecmp(const char *s1, const char *s2) {
  if (s1 == s2) return 0;
  const unsigned char *p1 = reinterpret_cast<const unsigned char *>(s1);
  const unsigned char *p2 = reinterpret_cast<const unsigned char *>(s2);
  unsigned char c1, c2;
  do {
    c1 = c_tolower(*p1++);
    c2 = c_tolower(*p2++);
    // A shorter s2 needs no test: its terminator differs from c1.
    if (c1 == '\0') break;
  } while (c1 == c2);
  return (int)c1 - (int)c2;
}
