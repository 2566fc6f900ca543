#pragma once

#include <cstddef>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The first byte above ASCII in [P, END), or END.  Blocks of 32 bytes with
// one test, and the last partial block read whole from END backwards, so
// that no run ends in a loop byte by byte unless the string is shorter
// than a block.
inline const unsigned char *utf8_skip_ascii(const unsigned char *p, const unsigned char *end) {
#ifdef __SSE2__
  auto load = [](const unsigned char *q) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(q));
  };
  if (end - p >= 16) {
    while (end - p >= 32) {
      __m128i a = load(p), b = load(p + 16);
      if (_mm_movemask_epi8(_mm_or_si128(a, b)) != 0) {
        unsigned ma = unsigned(_mm_movemask_epi8(a));
        return p +
               (ma != 0 ? __builtin_ctz(ma) : 16 + __builtin_ctz(unsigned(_mm_movemask_epi8(b))));
      }
      p += 32;
    }
    if (end - p >= 16) {
      unsigned m = unsigned(_mm_movemask_epi8(load(p)));
      if (m != 0) return p + __builtin_ctz(m);
      p += 16;
    }
    if (p == end) return end;
    unsigned rest = unsigned(end - p);
    unsigned m = unsigned(_mm_movemask_epi8(load(end - 16))) >> (16 - rest);
    return m != 0 ? p + __builtin_ctz(m) : end;
  }
#endif
  while (p < end && *p < 0x80) p++;
  return p;
}

// Whether the N bytes at S are well-formed UTF-8: no stray continuation
// bytes, no overlong forms, no surrogates, nothing above U+10FFFF.
// Translations mix ASCII runs with a few characters above it, so the ASCII
// runs are skipped a block at a time and only the characters above it are
// taken apart one by one.
inline bool utf8_valid(const char *s, size_t n) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(s);
  const unsigned char *end = p + n;
  // A continuation byte is 10xxxxxx: XOR with 0x80 leaves less than 0x40.
  auto cont = [](unsigned char b) { return unsigned(b ^ 0x80) < 0x40; };
  for (;;) {
    p = utf8_skip_ascii(p, end);
    if (p == end) return true;
    // Characters above ASCII come in runs: the next one is tested before
    // going back to the block-wise skip.
    do {
      unsigned c = *p;
      size_t left = size_t(end - p);
      if (c < 0xc2) return false;  // a continuation byte, or a 2-byte overlong form
      if (c < 0xe0) {
        if (left < 2 || !cont(p[1])) return false;
        p += 2;
      } else if (c < 0xf0) {
        if (left < 3 || !cont(p[1]) || !cont(p[2])) return false;
        if (c == 0xe0 && p[1] < 0xa0) return false;   // overlong
        if (c == 0xed && p[1] >= 0xa0) return false;  // surrogate
        p += 3;
      } else if (c < 0xf5) {
        if (left < 4 || !cont(p[1]) || !cont(p[2]) || !cont(p[3])) return false;
        if (c == 0xf0 && p[1] < 0x90) return false;   // overlong
        if (c == 0xf4 && p[1] >= 0x90) return false;  // above U+10FFFF
        p += 4;
      } else {
        return false;
      }
    } while (p < end && *p >= 0x80);
  }
}
