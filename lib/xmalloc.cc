/*
 * Wraps the C allocators and string builders so that exhausted memory ends in xalloc_die instead
 * of a null result. The allocators pass a null from malloc, calloc or realloc to fixup_null_alloc,
 * which tells a permitted null for zero bytes from a real failure. Formatting goes through
 * vformat, and strings returned as char * are copied with xstrdup for the caller to free. The
 * installed handlers bring operator new to the same end.
 */
#include "lib/xalloc.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <error.h>

#include <exception>
#include <new>

#include "libmoro/libmoro.h"

int xmalloc_exit_failure = 1;

void xalloc_die() {
  error(xmalloc_exit_failure, 0, "%s", _("memory exhausted"));
  exit(EXIT_FAILURE);  // in case the exit status was 0
}

static std::terminate_handler previous_terminate;

static void new_failed() { xalloc_die(); }

static void terminate_on_exception() {
  if (std::exception_ptr e = std::current_exception()) {
    // Rethrowing reveals the exception's type; one that is not bad_alloc is swallowed here and
    // left to the previous handler.
    try {
      std::rethrow_exception(e);
    } catch (const std::bad_alloc &) {
      xalloc_die();
    } catch (...) {}
  }
  if (previous_terminate != nullptr) previous_terminate();
  abort();
}

void xalloc_install_handlers() {
  std::set_new_handler(new_failed);
  std::terminate_handler old = std::set_terminate(terminate_on_exception);
  // On a second call the old handler is this one; storing it would make it call itself endlessly.
  if (old != terminate_on_exception) previous_terminate = old;
}

void *fixup_null_alloc(size_t n) {
  if (n == 0) {
    void *p = malloc(1);
    if (p != nullptr) return p;
  }
  xalloc_die();
}

void *xmalloc(size_t size) {
  void *p = malloc(size);
  return p != nullptr ? p : fixup_null_alloc(size);
}

void *xnmalloc(size_t n, size_t s) {
  if (s != 0 && n > SIZE_MAX / s) xalloc_die();
  return xmalloc(n * s);
}

void *xzalloc(size_t size) { return memset(xmalloc(size), 0, size); }

void *xcalloc(size_t n, size_t s) {
  // The retry below must never be asked for a wrapped product.
  if (s != 0 && n > SIZE_MAX / s) xalloc_die();
  void *p = calloc(n, s);
  return p != nullptr ? p : fixup_null_alloc(n * s);
}

void *xrealloc(void *p, size_t size) {
  if (p == nullptr) return xmalloc(size);
  // With size 0 this may free P and return null; the caller then gets a fresh one-byte block.
  void *q = realloc(p, size);
  return q != nullptr ? q : fixup_null_alloc(size);
}

char *xstrdup(const char *s) {
  size_t n = strlen(s) + 1;
  return static_cast<char *>(memcpy(xmalloc(n), s, n));
}

static std::string vformat(const char *format, va_list ap) {
  va_list ap2;
  // The first vsnprintf uses up its list, so it gets a copy and AP remains for the second.
  va_copy(ap2, ap);
  char small[256];
  int n = vsnprintf(small, sizeof small, format, ap2);
  va_end(ap2);
  if (n < 0) xalloc_die();
  // n excludes the final NUL: 255 characters still fit, 256 need the second pass.
  if ((size_t)n < sizeof small) return std::string(small, n);
  std::string s((size_t)n, '\0');
  vsnprintf(s.data(), (size_t)n + 1, format, ap);
  return s;
}

std::string xstringprintf(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string s = vformat(format, ap);
  va_end(ap);
  return s;
}

char *xasprintf(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string s = vformat(format, ap);
  va_end(ap);
  return xstrdup(s.c_str());
}

char *xconcatenated_filename(const char *directory, const char *filename, const char *suffix) {
  size_t dl = strlen(directory);
  bool need_slash = dl > 0 && directory[dl - 1] != '/';
  std::string s(directory);
  if (need_slash) s += '/';
  s += filename;
  if (suffix != nullptr) s += suffix;
  return xstrdup(s.c_str());
}
