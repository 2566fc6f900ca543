// One character of a multibyte string, as decoded by the iterators of
// mbuiter.h and mbiter.h.  Invalid and incomplete byte sequences are
// characters of their own that equal only the same bytes.
#ifndef TRALATOLIB_MBCHAR_H
#define TRALATOLIB_MBCHAR_H

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <cwctype>

struct mbchar {
  const char *ptr;     // first byte of the character
  size_t length;       // its length in bytes
  bool valid;          // the bytes form a valid character
  wchar_t wc;          // the character, when valid
  char copy_room[24];  // a character whose ptr points here owns its bytes
};

// Bytes that are a character by themselves in every supported encoding.
extern const unsigned int is_basic_table[256 / 32];
inline bool is_basic(char c) {
  unsigned char u = (unsigned char)c;
  return (is_basic_table[u >> 5] >> (u & 31)) & 1;
}

inline bool mb_isnul(const mbchar &mc) { return mc.valid && mc.wc == 0; }
inline bool mb_equal(const mbchar &a, const mbchar &b) {
  if (a.valid && b.valid) return a.wc == b.wc;
  return a.length == b.length && memcmp(a.ptr, b.ptr, a.length) == 0;
}
inline bool mb_isalnum(const mbchar &mc) { return mc.valid && iswalnum(mc.wc); }
inline bool mb_isspace(const mbchar &mc) { return mc.valid && iswspace(mc.wc); }

// Copies OLD into NEW; bytes that OLD owns are copied into NEW's room.
inline void mb_copy(mbchar *new_mc, const mbchar *old_mc) {
  if (old_mc->ptr == old_mc->copy_room) {
    memcpy(new_mc->copy_room, old_mc->copy_room, old_mc->length);
    new_mc->ptr = new_mc->copy_room;
  } else {
    new_mc->ptr = old_mc->ptr;
  }
  new_mc->length = old_mc->length;
  new_mc->valid = old_mc->valid;
  if (old_mc->valid) new_mc->wc = old_mc->wc;
}

#endif
