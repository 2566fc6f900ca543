/*
 * Chooses how to show a name given its translation: the name itself when there is no translation,
 * the translation alone when it already contains the name as a whole word, otherwise "translation
 * (name)". proper_name_utf8 also converts the UTF-8 spelling to the locale's encoding and prefers
 * it to the ASCII one. A result may be an argument, the string from libmoro_tralato or a new heap
 * block; callers cannot tell which, so they must not free it.
 */
#include "lib/propername.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>

#include "lib/c-strcase.h"
#include "lib/localcharset.h"
#include "lib/mbslen.h"
#include "lib/mbsstr.h"
#include "lib/mbuiter.h"
#include "lib/trim.h"
#include "lib/xalloc.h"
#include "lib/xstriconv.h"
#include "libmoro/libmoro.h"

static bool is_word_char(const mbchar &c) { return c.valid && iswalnum(c.wc); }

bool mbsstr_trimmed_wordbounded(const char *string, const char *sub) {
  char *tsub = trim2(sub, TRIM_BOTH);
  size_t tsub_len = strlen(tsub);
  size_t tsub_chars = MB_CUR_MAX == 1 ? tsub_len : mbslen(tsub);
  const char *start = string;
  // Whether the character right before STRING is alphanumeric: after a
  // failed candidate the search goes on one character later, and a match
  // found right there is not bounded by the start of the text.
  bool word_before_string = false;
  bool found = false;
  while (*string != '\0') {
    const char *match = mbsstr(string, tsub);
    if (match == nullptr) break;
    if (MB_CUR_MAX == 1) {
      bool before = match == start || !isalnum((unsigned char)match[-1]);
      const char *after_p = match + tsub_len;
      bool after = *after_p == '\0' || !isalnum((unsigned char)*after_p);
      if (before && after) {
        found = true;
        break;
      }
      if (*match == '\0') break;
      string = match + 1;
    } else {
      // When the match lies at string itself, the loop below does not run and only
      // word_before_string tells what precedes it. For "aa" in "aaa", the first try fails on the
      // "a" after it, and the second, one character on, fails because of the "a" before it.
      bool before = !word_before_string;
      mbuiter it;
      for (mbuiter_init(it, string); mbuiter_cur_ptr(it) < match; mbuiter_advance(it))
        before = !is_word_char(mbuiter_cur(it));
      // IT is now at the match.
      bool at_end = !mbuiter_avail(it);
      size_t first_length = at_end ? 0 : mbuiter_cur(it).length;
      word_before_string = !at_end && is_word_char(mbuiter_cur(it));
      for (size_t n = tsub_chars; n > 0 && mbuiter_avail(it); n--) mbuiter_advance(it);
      bool after = !mbuiter_avail(it) || !is_word_char(mbuiter_cur(it));
      if (before && after) {
        found = true;
        break;
      }
      if (at_end) break;
      // Moves on by one whole character, so that the next search starts at a character boundary.
      string = match + first_length;
    }
  }
  free(tsub);
  return found;
}

static char *name_with_translation(const char *translation, const char *name) {
  // The 4 covers the space, the two parentheses and the NUL: "Foo" and "Bar" take 3 + 3 + 4 = 10
  // bytes as "Foo (Bar)".
  size_t n = strlen(translation) + strlen(name) + 4;
  char *result = static_cast<char *>(xmalloc(n));
  snprintf(result, n, "%s (%s)", translation, name);
  return result;
}

const char *proper_name(const char *name) {
  const char *translation = libmoro_tralato(name);
  if (translation == name) return name;
  if (mbsstr_trimmed_wordbounded(translation, name)) return translation;
  return name_with_translation(translation, name);
}

const char *proper_name_utf8(const char *name_ascii, const char *name_utf8) {
  const char *translation = libmoro_tralato(name_ascii);
  const char *locale_code = locale_charset();
  char *alloc_name_converted = nullptr;
  const char *name_converted = nullptr;
  const char *name_converted_alt = nullptr;
  if (c_strcasecmp(locale_code, "UTF-8") == 0) {
    name_converted = name_utf8;
    name_converted_alt = name_utf8;
  } else {
    alloc_name_converted = xstr_iconv(name_utf8, "UTF-8", locale_code);
    name_converted = alloc_name_converted;
  }
  const char *name = name_converted != nullptr       ? name_converted
                     : name_converted_alt != nullptr ? name_converted_alt
                                                     : name_ascii;
  if (strcmp(translation, name_ascii) == 0) {
    // After a successful conversion name is the converted block itself, which goes to the caller
    // and must stay allocated.
    if (alloc_name_converted != nullptr && alloc_name_converted != name) free(alloc_name_converted);
    return name;
  }
  if (mbsstr_trimmed_wordbounded(translation, name_ascii) ||
      (name_converted != nullptr && mbsstr_trimmed_wordbounded(translation, name_converted)) ||
      (name_converted_alt != nullptr &&
       mbsstr_trimmed_wordbounded(translation, name_converted_alt))) {
    free(alloc_name_converted);
    return translation;
  }
  char *result = name_with_translation(translation, name);
  // name may be the converted block, so it can be freed only after its text has been copied into
  // result.
  free(alloc_name_converted);
  return result;
}
