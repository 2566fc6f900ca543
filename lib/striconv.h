// Exact character-set conversion of memory blocks and strings through the
// POSIX iconv interface.  A conversion the converter could only approximate
// (a character the target set lacks) fails with EILSEQ, like an invalid
// input sequence; an incomplete character at the very end is dropped.
#ifndef TRALATOLIB_STRICONV_H
#define TRALATOLIB_STRICONV_H
#include <cstddef>
#include <iconv.h>
// Converts SRCLEN bytes at SRC with CD.  0 on success with *RESULTP and
// *LENGTHP describing the converted bytes (no NUL added): the caller's
// buffer *RESULTP is reused when it is not null and *LENGTHP is large
// enough, else a new one is allocated (the caller frees it).  An empty
// result sets *LENGTHP to 0 and leaves *RESULTP alone.  -1 with errno on
// failure; the caller's buffer is then untouched.
int mem_cd_iconv(const char *src, size_t srclen, iconv_t cd, char **resultp, size_t *lengthp);
// A new NUL-terminated converted string, or null with errno.
char *str_cd_iconv(const char *src, iconv_t cd);
// The same between two named character sets; an empty string or two names
// equal ignoring ASCII case give a plain copy.
char *str_iconv(const char *src, const char *from_codeset, const char *to_codeset);
#endif
