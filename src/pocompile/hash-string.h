// The string hash of the MO file's hash table.
#ifndef SRC_HASH_STRING_H
#define SRC_HASH_STRING_H

#include <cstdint>

// Covers the bytes up to the first NUL; the result stays below 2^28.
uint32_t hash_string(const char *s);

#endif
