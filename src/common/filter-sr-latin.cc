// Serbian Cyrillic to Latin.  The letters of U+0400 to U+04EF are two UTF-8
// bytes; each Latin spelling is at most three, so the result is at most
// 1.5 times the input.
#include "src/common/filter-sr-latin.h"

#include <cstdlib>
#include <cstring>

#include "lib/xalloc.h"

// One cell per code point from U+0400: the Latin spelling, NUL-padded;
// an empty cell leaves the letter as it is.
static const char table[240][4] = {
    "\xC3\x88", "", "\xC4\x90", "", "", "", "", "",                // 0400 Ѐ, 0402 Ђ
    "J", "Lj", "Nj", "\xC4\x86", "", "\xC3\x8C", "", "D\xC5\xBE",  // 0408 - 040F
    "A", "B", "V", "G", "D", "E", "\xC5\xBD", "Z",                 // 0410 - 0417
    "I", "", "K", "L", "M", "N", "O", "P",                         // 0418 - 041F
    "R", "S", "T", "U", "F", "H", "C", "\xC4\x8C",                 // 0420 - 0427
    "\xC5\xA0", "", "", "", "", "", "", "",                        // 0428 - 042F
    "a", "b", "v", "g", "d", "e", "\xC5\xBE", "z",                 // 0430 - 0437
    "i", "", "k", "l", "m", "n", "o", "p",                         // 0438 - 043F
    "r", "s", "t", "u", "f", "h", "c", "\xC4\x8D",                 // 0440 - 0447
    "\xC5\xA1", "", "", "", "", "", "", "",                        // 0448 - 044F
    "\xC3\xA8", "", "\xC4\x91", "", "", "", "", "",                // 0450 ѐ, 0452 ђ
    "j", "lj", "nj", "\xC4\x87", "", "\xC3\xAC", "", "d\xC5\xBE",  // 0458 - 045F
    // 0460 - 04DF: nothing.
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "\xC4\xAA", "\xC4\xAB", "", "", "", "", "", "", "", "",
    "", "", "\xC5\xAA",
    "\xC5\xAB",  // 04E0 - 04EF: Ӣ ӣ Ӯ ӯ
};
static_assert(sizeof table / sizeof table[0] == 240);

// Whether the character at P (inside [text, end)) starts with an upper-case
// letter: an ASCII capital, or a Cyrillic capital of U+0400 to U+042F,
// U+04E2 or U+04EE.
static bool upper_at(const unsigned char *p, const unsigned char *end) {
  if (p >= end) return false;
  if (*p >= 'A' && *p <= 'Z') return true;
  if (end - p < 2) return false;
  if (p[0] == 0xD0 && p[1] >= 0x80 && p[1] <= 0xAF) return true;
  return p[0] == 0xD3 && (p[1] == 0xA2 || p[1] == 0xAE);
}

// The same for the character that ends just before P.
static bool upper_before(const unsigned char *text, const unsigned char *p) {
  if (p - text >= 1 && p[-1] >= 'A' && p[-1] <= 'Z') return true;
  return p - text >= 2 && upper_at(p - 2, p);
}

void serbian_to_latin(const char *str, size_t len, char **resultp, size_t *lengthp) {
  size_t allocated = len + len / 2;
  char *out = (char *)xmalloc(allocated != 0 ? allocated : 1);
  size_t n = 0;
  const unsigned char *text = (const unsigned char *)str;
  const unsigned char *end = text + len;
  for (const unsigned char *p = text; p < end;) {
    if (*p >= 0xD0 && *p <= 0xD3 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
      unsigned int cp = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
      if (cp >= 0x400 && cp <= 0x4EF && table[cp - 0x400][0] != '\0') {
        const char *latin = table[cp - 0x400];
        if ((cp == 0x409 || cp == 0x40A || cp == 0x40F) &&
            (upper_at(p + 2, end) || upper_before(text, p)))
          latin = cp == 0x409 ? "LJ" : cp == 0x40A ? "NJ" : "D\xC5\xBD";
        size_t l = strnlen(latin, 4);
        memcpy(out + n, latin, l);
        n += l;
        p += 2;
        continue;
      }
    }
    out[n++] = (char)*p++;
  }
  if (n > allocated) abort();
  *resultp = (char *)xrealloc(out, n != 0 ? n : 1);
  *lengthp = n;
}
