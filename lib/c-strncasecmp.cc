/*
 * Compares like c_strcasecmp, but stops after n byte pairs at the latest.
 */
#include "lib/c-strcase.h"

#include "lib/c-ctype.h"

int c_strncasecmp(const char *s1, const char *s2, size_t n) {
  if (s1 == s2 || n == 0) return 0;
  const unsigned char *p1 = reinterpret_cast<const unsigned char *>(s1);
  const unsigned char *p2 = reinterpret_cast<const unsigned char *>(s2);
  unsigned char c1, c2;
  do {
    c1 = c_tolower(*p1++);
    c2 = c_tolower(*p2++);
    // Counted after the pair is read; n is not 0 on entry, so it cannot wrap.
    if (--n == 0 || c1 == '\0') break;
  } while (c1 == c2);
  return (int)c1 - (int)c2;
}
