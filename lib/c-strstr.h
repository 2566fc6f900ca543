#ifndef TRALATOLIB_C_STRSTR_H
#define TRALATOLIB_C_STRSTR_H
// The first byte-wise occurrence of NEEDLE in HAYSTACK, or null; an empty
// needle gives HAYSTACK.  Linear time, independent of the locale.
const char *c_strstr(const char *haystack, const char *needle);
inline char *c_strstr(char *haystack, const char *needle) {
  return const_cast<char *>(c_strstr(static_cast<const char *>(haystack), needle));
}
#endif
