#include "src/pocompile/hash-string.h"

#include "libmoro/mo-file.h"

// The writer must hash exactly as the run-time lookup does.
uint32_t hash_string(const char *s) { return moro::mo_hash_string(s); }
