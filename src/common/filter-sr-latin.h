// Serbian transliteration from Cyrillic to Latin script, on UTF-8 text.
#ifndef SRC_FILTER_SR_LATIN_H
#define SRC_FILTER_SR_LATIN_H

#include <cstddef>

// Transliterates LEN bytes of UTF-8 text at STR; *RESULTP receives a new
// heap buffer (not NUL-terminated, free it with free) of *LENGTHP bytes.
// Bytes that are not transliterated Cyrillic letters are copied.
void serbian_to_latin(const char *str, size_t len, char **resultp, size_t *lengthp);

#endif
