// Iteration over the characters of a NUL-terminated multibyte string:
//
//   mbuiter it; mbuiter_init(it, s);
//   for (; mbuiter_avail(it); mbuiter_advance(it)) use(mbuiter_cur(it));
#ifndef TRALATOLIB_MBUITER_H
#define TRALATOLIB_MBUITER_H

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "lib/mbchar.h"

struct mbuiter {
  bool shifted;  // the state may differ from the initial one
  mbstate_t state;
  bool decoded;  // cur describes the character at the current position
  mbchar cur;
};

inline void mbuiter_multi_next(mbuiter *iter) {
  if (iter->decoded) return;
  if (*iter->cur.ptr == '\0') {
    // The terminating NUL, whatever state an invalid or incomplete sequence
    // before it left behind: the iteration never steps past it.
    iter->cur.length = 1;
    iter->cur.wc = 0;
    iter->cur.valid = true;
    memset(&iter->state, 0, sizeof iter->state);
    iter->shifted = false;
  } else if (!iter->shifted && is_basic(*iter->cur.ptr)) {
    iter->cur.length = 1;
    iter->cur.wc = (unsigned char)*iter->cur.ptr;
    iter->cur.valid = true;
  } else {
    iter->shifted = true;
    // Offer the bytes before the terminating NUL only: with the NUL the
    // converter would call an incomplete tail invalid and split it into
    // bytes, while the tail is one (invalid) character.
    size_t avail = strnlen(iter->cur.ptr, MB_CUR_MAX);
    size_t n = mbrtowc(&iter->cur.wc, iter->cur.ptr, avail, &iter->state);
    if (n == (size_t)-1) {
      iter->cur.length = 1;
      iter->cur.valid = false;
    } else if (n == (size_t)-2) {
      iter->cur.length = strlen(iter->cur.ptr);
      iter->cur.valid = false;
    } else {
      iter->cur.length = n;
      iter->cur.valid = true;
      if (mbsinit(&iter->state)) iter->shifted = false;
    }
  }
  iter->decoded = true;
}

inline void mbuiter_init(mbuiter &iter, const char *s) {
  iter.shifted = false;
  memset(&iter.state, 0, sizeof iter.state);
  iter.decoded = false;
  iter.cur.ptr = s;
}
inline bool mbuiter_avail(mbuiter &iter) {
  mbuiter_multi_next(&iter);
  return !mb_isnul(iter.cur);
}
inline const mbchar &mbuiter_cur(mbuiter &iter) {
  mbuiter_multi_next(&iter);
  return iter.cur;
}
inline const char *mbuiter_cur_ptr(const mbuiter &iter) { return iter.cur.ptr; }
inline void mbuiter_advance(mbuiter &iter) {
  mbuiter_multi_next(&iter);
  iter.cur.ptr += iter.cur.length;
  iter.decoded = false;
}

#endif
