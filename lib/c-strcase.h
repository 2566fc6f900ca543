// Comparison ignoring ASCII case only (never the locale's idea of case).
#ifndef TRALATOLIB_C_STRCASE_H
#define TRALATOLIB_C_STRCASE_H
#include <cstddef>
// 0 when equal ignoring ASCII case; otherwise the sign gives the order
// (bytes from 128 up compare by their unsigned value, a proper prefix first).
int c_strcasecmp(const char *s1, const char *s2);
// The same for at most the first N bytes.
int c_strncasecmp(const char *s1, const char *s2, size_t n);
#endif
