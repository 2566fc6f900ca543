// UTF-8 and UTF-16 conversion of single characters.  The declarations match
// libunistring's <unistr.h>, whose inline forms u8_mbtouc, u16_mbtouc and
// u8_uctomb (ASCII and non-surrogate units directly, everything else through
// the functions below) this header provides as well.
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

#endif
