#include "lib/c-strstr.h"

#include <cstring>

const char *c_strstr(const char *haystack, const char *needle) {
  // The C library's byte search never consults the locale and is linear.
  return strstr(haystack, needle);
}
