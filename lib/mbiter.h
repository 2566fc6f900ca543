// Iteration over the characters of a multibyte string with an explicit end
// (NUL bytes are characters like any other):
//
//   mbiter it; mbiter_init(it, s, s + n);
//   for (; mbiter_avail(it); mbiter_advance(it)) use(mbiter_cur(it));
#ifndef TRALATOLIB_MBITER_H
#define TRALATOLIB_MBITER_H

#include <cstring>
#include <cwchar>

#include "lib/mbchar.h"

struct mbiter {
  const char *end;  // one past the last byte
  bool shifted;
  mbstate_t state;
  bool decoded;
  mbchar cur;
};

inline void mbiter_multi_next(mbiter *iter) {
  if (iter->decoded) return;
  if (!iter->shifted && is_basic(*iter->cur.ptr)) {
    iter->cur.length = 1;
    iter->cur.wc = (unsigned char)*iter->cur.ptr;
    iter->cur.valid = true;
  } else {
    iter->shifted = true;
    size_t avail = iter->end - iter->cur.ptr;
    size_t n = mbrtowc(&iter->cur.wc, iter->cur.ptr, avail, &iter->state);
    if (n == (size_t)-1) {
      iter->cur.length = 1;
      iter->cur.valid = false;
    } else if (n == (size_t)-2) {
      iter->cur.length = avail;
      iter->cur.valid = false;
    } else {
      iter->cur.length = n == 0 ? 1 : n;
      iter->cur.valid = true;
      if (mbsinit(&iter->state)) iter->shifted = false;
    }
  }
  iter->decoded = true;
}

inline void mbiter_init(mbiter &iter, const char *s, const char *end) {
  iter.end = end;
  iter.shifted = false;
  memset(&iter.state, 0, sizeof iter.state);
  iter.decoded = false;
  iter.cur.ptr = s;
}
inline bool mbiter_avail(const mbiter &iter) { return iter.cur.ptr < iter.end; }
inline const mbchar &mbiter_cur(mbiter &iter) {
  mbiter_multi_next(&iter);
  return iter.cur;
}
inline const char *mbiter_cur_ptr(const mbiter &iter) { return iter.cur.ptr; }
inline void mbiter_advance(mbiter &iter) {
  mbiter_multi_next(&iter);
  iter.cur.ptr += iter.cur.length;
  iter.decoded = false;
}

#endif
