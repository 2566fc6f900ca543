/*
 * Folds the bytes, taken as unsigned, into a 28-bit hash, mixing the top four bits back in at each
 * step; an empty string gives 0.
 */
#include "src/hash-string.h"

uint32_t hash_string(const char *s) {
  uint32_t h = 0;
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p != '\0'; p++) {
    h = (h << 4) + *p;
    uint32_t g = h & 0xF0000000u;
    if (g != 0) {
      h ^= g >> 24;
      h ^= g;
    }
  }
  return h;
}
