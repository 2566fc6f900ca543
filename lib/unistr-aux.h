// UTF-8 and UTF-16 conversion of single characters.  The declarations match
// libunistring's <unistr.h>; the forms u8_mbtouc, u16_mbtouc and u8_uctomb
// (ASCII and non-surrogate units directly, everything else through the
// functions below) are provided here as well.
#ifndef TRALATOLIB_UNISTR_AUX_H
#define TRALATOLIB_UNISTR_AUX_H

#include <unistr.h>

extern "C" {
// Decodes one character from at most N units at S into *PUC and returns the
// units used, at least 1; an invalid or incomplete sequence gives U+FFFD
// and the length of its longest valid-looking prefix.
int u8_mbtouc_aux(ucs4_t *puc, const uint8_t *s, size_t n);
int u16_mbtouc_aux(ucs4_t *puc, const uint16_t *s, size_t n);
// Like u8_mbtouc_aux, but -1 for an invalid and -2 for an incomplete
// sequence (*PUC = U+FFFD then).
int u8_mbtoucr(ucs4_t *puc, const uint8_t *s, size_t n);
// Encodes UC into at most N bytes at S: the bytes written, -1 when UC is
// not a character (a surrogate or above U+10FFFF), -2 when N is too small.
int u8_uctomb_aux(uint8_t *s, ucs4_t uc, ptrdiff_t n);
}

// The single-character forms, always through the functions above: the
// library's own inline forms fall back to its internal copies when the
// compiler does not inline them, which decode surrogates differently.
inline int tralato_u8_mbtouc(ucs4_t *puc, const uint8_t *s, size_t n) {
  if (s[0] < 0x80) {
    *puc = s[0];
    return 1;
  }
  return u8_mbtouc_aux(puc, s, n);
}
inline int tralato_u16_mbtouc(ucs4_t *puc, const uint16_t *s, size_t n) {
  if (s[0] < 0xd800 || s[0] >= 0xe000) {
    *puc = s[0];
    return 1;
  }
  return u16_mbtouc_aux(puc, s, n);
}
inline int tralato_u8_uctomb(uint8_t *s, ucs4_t uc, ptrdiff_t n) {
  if (uc < 0x80 && n > 0) {
    s[0] = (uint8_t)uc;
    return 1;
  }
  return u8_uctomb_aux(s, uc, n);
}
#undef u8_mbtouc
#undef u16_mbtouc
#undef u8_uctomb
#define u8_mbtouc tralato_u8_mbtouc
#define u16_mbtouc tralato_u16_mbtouc
#define u8_uctomb tralato_u8_uctomb

#endif
