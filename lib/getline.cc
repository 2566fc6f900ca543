/*
 * Passes lines through from getline, but calls xalloc_die when memory runs out.
 */
#include "lib/getline.h"

#include <cerrno>
#include <cstdlib>

#include "lib/xalloc.h"

ssize_t rpl_getline(char **lineptr, size_t *n, FILE *stream) {
  errno = 0;
  ssize_t r = getline(lineptr, n, stream);
  if (r < 0 && errno == ENOMEM) xalloc_die();
  return r;
}
