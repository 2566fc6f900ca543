#ifndef TRALATOLIB_MBSSTR_H
#define TRALATOLIB_MBSSTR_H
#include <cstddef>
// The first occurrence of NEEDLE in HAYSTACK as a sequence of characters of
// the locale's encoding (so a match starts only at a character boundary),
// or null; an empty needle gives HAYSTACK.  Starts naively and switches to
// Knuth-Morris-Pratt once the naive search has shown itself costly, so the
// worst case stays linear.
const char *mbsstr(const char *haystack, const char *needle);
inline char *mbsstr(char *haystack, const char *needle) {
  return const_cast<char *>(mbsstr(static_cast<const char *>(haystack), needle));
}
// Knuth-Morris-Pratt on bytes with a needle of M bytes, and on characters;
// false when the table cannot be obtained (*RESULTP unset), else true with
// *RESULTP the first occurrence or null.
bool knuth_morris_pratt(const char *haystack, const char *needle, size_t m, const char **resultp);
bool knuth_morris_pratt_multibyte(const char *haystack, const char *needle, const char **resultp);
#endif
