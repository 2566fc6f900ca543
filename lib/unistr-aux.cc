/*
 * Converts single characters between code points and UTF-8 or UTF-16 units. One static decoder
 * validates UTF-8 for both UTF-8 readers, which differ in how they report a bad sequence: one
 * returns a length to skip, the other a negative code. The UTF-16 reader and the UTF-8 writer work
 * on their own, and no state is kept between calls.
 */
#include "lib/unistr-aux.h"

// Decodes the sequence at S (N > 0 units).  Returns the length and stores
// the character, or returns -1 (invalid; *BAD_LEN = units to skip) or -2
// (incomplete at the end of the N units).
static int decode_utf8(ucs4_t *puc, const uint8_t *s, size_t n, int *bad_len) {
  uint8_t c = s[0];
  *bad_len = 1;
  if (c < 0x80) {
    *puc = c;
    return 1;
  }
  int len;
  ucs4_t uc;
  uint8_t lo = 0x80, hi = 0xbf;  // the allowed range of the second byte
  // 0xc0 and 0xc1 are left out because they could only begin overlong forms of ASCII.
  if (c >= 0xc2 && c <= 0xdf) {
    len = 2;
    uc = c & 0x1f;
  } else if (c >= 0xe0 && c <= 0xef) {
    len = 3;
    uc = c & 0x0f;
    if (c == 0xe0) lo = 0xa0;
    if (c == 0xed) hi = 0x9f;  // no surrogates
  } else if (c >= 0xf0 && c <= 0xf4) {
    len = 4;
    uc = c & 0x07;
    if (c == 0xf0) lo = 0x90;
    if (c == 0xf4) hi = 0x8f;  // nothing above U+10FFFF
  } else {
    return -1;
  }
  for (int i = 1; i < len; i++) {
    // Tested byte by byte, so a wrong byte wins over a short buffer: with n = 2, e2 41 gives -1
    // but e2 82 gives -2.
    if ((size_t)i >= n) {
      *bad_len = i;
      return -2;
    }
    uint8_t b = s[i];
    uint8_t l = i == 1 ? lo : 0x80, h = i == 1 ? hi : 0xbf;
    if (b < l || b > h) {
      *bad_len = i;
      return -1;
    }
    uc = (uc << 6) | (b & 0x3f);
  }
  *puc = uc;
  return len;
}

extern "C" int u8_mbtouc_aux(ucs4_t *puc, const uint8_t *s, size_t n) {
  int bad_len;
  int r = decode_utf8(puc, s, n, &bad_len);
  if (r > 0) return r;
  *puc = 0xfffd;
  return bad_len;
}

extern "C" int u8_mbtoucr(ucs4_t *puc, const uint8_t *s, size_t n) {
  int bad_len;
  int r = decode_utf8(puc, s, n, &bad_len);
  if (r < 0) *puc = 0xfffd;
  return r;
}

extern "C" int u16_mbtouc_aux(ucs4_t *puc, const uint16_t *s, size_t n) {
  uint16_t c = s[0];
  if (c < 0xd800 || c >= 0xe000) {
    *puc = c;
    return 1;
  }
  // For example, d83d de00 gives 0x10000 + (0x3d << 10) + 0x200 = 0x1f600. A lone surrogate uses
  // one unit, so the next unit is decoded afresh.
  if (c < 0xdc00 && n >= 2 && s[1] >= 0xdc00 && s[1] < 0xe000) {
    *puc = 0x10000 + ((ucs4_t)(c - 0xd800) << 10) + (s[1] - 0xdc00);
    return 2;
  }
  *puc = 0xfffd;
  return 1;
}

extern "C" int u8_uctomb_aux(uint8_t *s, ucs4_t uc, ptrdiff_t n) {
  int count;
  if (uc < 0x80)
    count = 1;
  else if (uc < 0x800)
    count = 2;
  else if (uc < 0x10000) {
    if (uc >= 0xd800 && uc < 0xe000) return -1;
    count = 3;
  } else if (uc < 0x110000)
    count = 4;
  else
    return -1;
  // Tested before the first store, so a buffer that is too small stays untouched.
  if (n < count) return -2;
  switch (count) {
    case 1:
      s[0] = uc;
      break;
    case 2:
      s[0] = 0xc0 | (uc >> 6);
      s[1] = 0x80 | (uc & 0x3f);
      break;
    case 3:
      s[0] = 0xe0 | (uc >> 12);
      s[1] = 0x80 | ((uc >> 6) & 0x3f);
      s[2] = 0x80 | (uc & 0x3f);
      break;
    default:
      s[0] = 0xf0 | (uc >> 18);
      s[1] = 0x80 | ((uc >> 12) & 0x3f);
      s[2] = 0x80 | ((uc >> 6) & 0x3f);
      s[3] = 0x80 | (uc & 0x3f);
      break;
  }
  return count;
}
