/*
 * Counts bytes with strlen in single-byte locales and steps an mbuiter over the characters
 * otherwise.
 */
#include "lib/mbslen.h"

#include <cstdlib>
#include <cstring>

#include "lib/mbuiter.h"

size_t mbslen(const char *s) {
  if (MB_CUR_MAX == 1) return strlen(s);
  size_t count = 0;
  mbuiter it;
  for (mbuiter_init(it, s); mbuiter_avail(it); mbuiter_advance(it)) count++;
  return count;
}
