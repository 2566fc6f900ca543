// The conversions of striconv.h, except that exhausted memory ends the
// program; other failures are returned as there (-1 or null, errno kept).
#ifndef TRALATOLIB_XSTRICONV_H
#define TRALATOLIB_XSTRICONV_H
#include "lib/striconv.h"
int xmem_cd_iconv(const char *src, size_t srclen, iconv_t cd, char **resultp, size_t *lengthp);
char *xstr_cd_iconv(const char *src, iconv_t cd);
char *xstr_iconv(const char *src, const char *from_codeset, const char *to_codeset);
#endif
