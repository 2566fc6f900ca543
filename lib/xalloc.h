// Checked allocation: these never return null; exhausted memory ends the
// program with "memory exhausted".
#ifndef TRALATOLIB_XALLOC_H
#define TRALATOLIB_XALLOC_H

#include <cstddef>
#include <cstdint>
#include <string>

extern int xmalloc_exit_failure;

[[noreturn]] void xalloc_die();
// Routes failed allocations of the C++ library (operator new, and a
// std::bad_alloc that escapes) to xalloc_die, so that they end the program
// like ours do: "memory exhausted", status 1, temporary files removed.
void xalloc_install_handlers();
void *xmalloc(size_t size);
void *xnmalloc(size_t n, size_t s);
void *xzalloc(size_t size);
void *xcalloc(size_t n, size_t s);
void *xrealloc(void *p, size_t size);
void *fixup_null_alloc(size_t n);
inline void *xnboundedmalloc(size_t n, size_t bound, size_t s) {
  if (n > bound) xalloc_die();
  return xmalloc(n * s);
}
char *xstrdup(const char *s);
char *xasprintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The same as a std::string.
std::string xstringprintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// DIRECTORY '/' NAME SUFFIX; no '/' after an empty directory or one that
// already ends in '/'.
char *xconcatenated_filename(const char *directory, const char *filename, const char *suffix);
// Adds two sizes, giving SIZE_MAX on overflow.
inline size_t xsum(size_t a, size_t b) {
  size_t s = a + b;
  return s >= a ? s : SIZE_MAX;
}

#endif
