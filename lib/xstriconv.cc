/*
 * Calls the matching striconv function and, on failure, tests errno before anything else can
 * change it: ENOMEM ends the program, other errors go back to the caller.
 */
#include "lib/xstriconv.h"

#include <cerrno>

#include "lib/xalloc.h"

int xmem_cd_iconv(const char *src, size_t srclen, iconv_t cd, char **resultp, size_t *lengthp) {
  int r = mem_cd_iconv(src, srclen, cd, resultp, lengthp);
  if (r < 0 && errno == ENOMEM) xalloc_die();
  return r;
}

char *xstr_cd_iconv(const char *src, iconv_t cd) {
  char *r = str_cd_iconv(src, cd);
  if (r == nullptr && errno == ENOMEM) xalloc_die();
  return r;
}

char *xstr_iconv(const char *src, const char *from_codeset, const char *to_codeset) {
  char *r = str_iconv(src, from_codeset, to_codeset);
  if (r == nullptr && errno == ENOMEM) xalloc_die();
  return r;
}
