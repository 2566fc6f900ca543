#include "lib/striconv.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "lib/c-strcase.h"

// Brings CD back to its initial state; for a stateful target this is where
// the closing shift sequence is produced, so both passes must count it.
static size_t reset_and_flush(iconv_t cd, char **outp, size_t *outleft) {
  return iconv(cd, nullptr, nullptr, outp, outleft);
}

// One conversion of the whole input, either counting (OUT null: through a
// scratch buffer) or into OUT of OUTSIZE bytes.  The bytes produced, or -1.
static int convert_pass(const char *src, size_t srclen, iconv_t cd, char *out, size_t outsize,
                        size_t *countp) {
  char scratch[4096];
  size_t count = 0;
  // Start every pass from the initial state, whatever the caller left.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char *inptr = const_cast<char *>(src);
  size_t insize = srclen;
  while (insize > 0) {
    char *outptr = out != nullptr ? out + count : scratch;
    size_t outleft = out != nullptr ? outsize - count : sizeof scratch;
    size_t before = outleft;
    size_t res = iconv(cd, &inptr, &insize, &outptr, &outleft);
    count += before - outleft;
    if (res == (size_t)-1) {
      if (errno == E2BIG) {
        if (out != nullptr) return -1;  // more output than counted
        continue;
      }
      if (errno == EINVAL) break;  // incomplete character at the end: dropped
      return -1;
    }
    if (res > 0) {
      // Approximated characters: not an exact conversion.
      errno = EILSEQ;
      return -1;
    }
  }
  for (;;) {
    char *outptr = out != nullptr ? out + count : scratch;
    size_t outleft = out != nullptr ? outsize - count : sizeof scratch;
    size_t before = outleft;
    size_t res = reset_and_flush(cd, &outptr, &outleft);
    count += before - outleft;
    if (res == (size_t)-1) {
      if (errno == E2BIG && out == nullptr) continue;
      return -1;
    }
    break;
  }
  *countp = count;
  return 0;
}

int mem_cd_iconv(const char *src, size_t srclen, iconv_t cd, char **resultp, size_t *lengthp) {
  size_t count;
  if (convert_pass(src, srclen, cd, nullptr, 0, &count) < 0) return -1;
  if (count == 0) {
    *lengthp = 0;
    return 0;
  }
  char *result;
  bool allocated = false;
  if (*resultp != nullptr && *lengthp >= count) {
    result = *resultp;
  } else {
    result = static_cast<char *>(malloc(count));
    if (result == nullptr) {
      errno = ENOMEM;
      return -1;
    }
    allocated = true;
  }
  size_t written = 0;
  int rc = convert_pass(src, srclen, cd, result, count, &written);
  if (rc < 0 || written != count) {
    // The second pass disagreeing with the first cannot happen once both
    // start from the initial state; refuse rather than return a short text.
    int saved = rc < 0 ? errno : EILSEQ;
    if (allocated) free(result);
    errno = saved;
    return -1;
  }
  *resultp = result;
  *lengthp = count;
  return 0;
}

char *str_cd_iconv(const char *src, iconv_t cd) {
  char *result = nullptr;
  size_t length = 0;
  if (mem_cd_iconv(src, strlen(src), cd, &result, &length) < 0) return nullptr;
  char *final = static_cast<char *>(realloc(result, length + 1));
  if (final == nullptr) {
    free(result);
    errno = ENOMEM;
    return nullptr;
  }
  final[length] = '\0';
  return final;
}

char *str_iconv(const char *src, const char *from_codeset, const char *to_codeset) {
  if (*src == '\0' || c_strcasecmp(from_codeset, to_codeset) == 0) {
    char *copy = strdup(src);
    if (copy == nullptr) errno = ENOMEM;
    return copy;
  }
  iconv_t cd = iconv_open(to_codeset, from_codeset);
  if (cd == (iconv_t)-1) return nullptr;
  char *result = str_cd_iconv(src, cd);
  if (result == nullptr) {
    int saved = errno;
    iconv_close(cd);
    errno = saved;
    return nullptr;
  }
  if (iconv_close(cd) < 0) {
    int saved = errno;
    free(result);
    errno = saved;
    return nullptr;
  }
  return result;
}
