#include "src/common/class-lcs.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define CLASS_LCS_X86 1
#endif

namespace {

#ifdef CLASS_LCS_X86

// The recurrence of the bit-parallel subsequence length, V' = (V + (V & M))
// | (V & ~M) with the addition carrying from word to word, for G vectors of
// eight texts.  W words known at compile time (0: WORDS, the masks read
// from memory).  The lanes' words of classes are first copied side by side
// (a gather costs more than the sixteen steps of a word on some
// processors), then each word is shifted along: the permutation reads only
// the low four bits of each lane, which name the class.
template <size_t W, size_t G>
__attribute__((target("avx512f,avx512bw,popcnt"))) void lanes_avx512(
    const uint64_t *masks, size_t words, size_t qlen, const uint64_t *texts,
    const uint64_t *offsets, const uint64_t *steps, uint32_t *out) {
  constexpr size_t max_w = W ? W : class_lcs_max_words;
  constexpr size_t lanes = G * class_lcs_lanes;
  constexpr size_t segment = 8;  // words of each lane copied at a time
  const size_t nw = W ? W : words;
  __m512i v[G][max_w];
  for (size_t g = 0; g < G; g++)
    for (size_t w = 0; w < nw; w++) v[g][w] = _mm512_set1_epi64(-1);
  size_t longest = 0, chunks[lanes];
  for (size_t k = 0; k < lanes; k++) {
    longest = std::max<size_t>(longest, steps[k]);
    chunks[k] = (steps[k] + class_lcs_per_word - 1) / class_lcs_per_word;
  }
  const __m512i one = _mm512_set1_epi64(1);
  const __m512i zero = _mm512_setzero_si512();
  __m512i lo[W ? W : 1], hi[W ? W : 1];
  for (size_t w = 0; w < (W ? W : 1); w++) {
    lo[w] = _mm512_loadu_si512(masks + w * class_lcs_classes);
    hi[w] = _mm512_loadu_si512(masks + w * class_lcs_classes + 8);
  }
  alignas(64) uint64_t rows[segment][lanes];
  for (size_t first = 0; first * class_lcs_per_word < longest; first += segment) {
    const size_t count =
        std::min(segment, (longest + class_lcs_per_word - 1) / class_lcs_per_word - first);
    for (size_t c = 0; c < count; c++)
      for (size_t k = 0; k < lanes; k++)
        rows[c][k] = texts[first + c < chunks[k] ? offsets[k] + first + c : 0];
    for (size_t c = 0; c < count; c++) {
      __m512i cls[G];
#pragma GCC unroll 4
      for (size_t g = 0; g < G; g++) cls[g] = _mm512_load_si512(rows[c] + g * class_lcs_lanes);
      const size_t pos = (first + c) * class_lcs_per_word;
      const size_t stop = std::min(longest - pos, class_lcs_per_word);
      for (size_t j = 0; j < stop; j++) {
        __mmask8 carry[G];
#pragma GCC unroll 4
        for (size_t g = 0; g < G; g++) carry[g] = 0;
#pragma GCC unroll 4
        for (size_t w = 0; w < nw; w++) {
          __m512i l, h;
          if constexpr (W != 0) {
            l = lo[w];
            h = hi[w];
          } else {
            l = _mm512_loadu_si512(masks + w * class_lcs_classes);
            h = _mm512_loadu_si512(masks + w * class_lcs_classes + 8);
          }
#pragma GCC unroll 4
          for (size_t g = 0; g < G; g++) {
            __m512i old = v[g][w];
            __m512i m = _mm512_permutex2var_epi64(l, cls[g], h);
            __m512i sum = _mm512_add_epi64(old, _mm512_and_si512(old, m));
            if (nw > 1) {
              __mmask8 c1 = _mm512_cmplt_epu64_mask(sum, old);
              sum = _mm512_mask_add_epi64(sum, carry[g], sum, one);
              __mmask8 c2 = carry[g] & _mm512_cmpeq_epi64_mask(sum, zero);
              carry[g] = c1 | c2;
            }
            // sum | (old & ~m)
            v[g][w] = _mm512_ternarylogic_epi64(sum, old, m, 0xf4);
          }
        }
#pragma GCC unroll 4
        for (size_t g = 0; g < G; g++) cls[g] = _mm512_maskz_srli_epi64(0xff, cls[g], 4);
      }
    }
  }
  // The zero bits among the query's, counted in the lanes: a byte's bits
  // by a table of nibbles, the bytes summed per lane.
  const __m512i nibbles = _mm512_set4_epi32(0x04030302, 0x03020201, 0x03020201, 0x02010100);
  const __m512i low = _mm512_set1_epi8(15);
  for (size_t g = 0; g < G; g++) {
    __m512i sum = zero;
    for (size_t w = 0; w < nw && 64 * w < qlen; w++) {
      const size_t bits = std::min<size_t>(64, qlen - 64 * w);
      const uint64_t mask = bits == 64 ? ~(uint64_t)0 : ((uint64_t)1 << bits) - 1;
      __m512i z = _mm512_maskz_andnot_epi64(0xff, v[g][w], _mm512_set1_epi64((long long)mask));
      __m512i c = _mm512_add_epi8(
          _mm512_shuffle_epi8(nibbles, _mm512_and_si512(z, low)),
          _mm512_shuffle_epi8(nibbles, _mm512_and_si512(_mm512_maskz_srli_epi64(0xff, z, 4), low)));
      sum = _mm512_add_epi64(sum, _mm512_sad_epu8(c, zero));
    }
    _mm256_storeu_si256((__m256i *)(out + g * class_lcs_lanes),
                        _mm512_maskz_cvtepi64_epi32(0xff, sum));
  }
}

template <size_t W>
void groups_avx512(const uint64_t *masks, size_t words, size_t qlen, const uint64_t *texts,
                   const uint64_t *offsets, const uint64_t *steps, size_t groups, uint32_t *out) {
  switch (groups) {
    case 1:
      return lanes_avx512<W, 1>(masks, words, qlen, texts, offsets, steps, out);
    case 2:
      return lanes_avx512<W, 2>(masks, words, qlen, texts, offsets, steps, out);
    case 3:
      return lanes_avx512<W, 3>(masks, words, qlen, texts, offsets, steps, out);
    default:
      return lanes_avx512<W, 4>(masks, words, qlen, texts, offsets, steps, out);
  }
}

// Eight texts' counts to a vector, plane by plane: the low and the high
// nibbles spread to bytes (even and odd classes), each taken up to the
// query's count, summed by text.
template <size_t PLANES>
__attribute__((target("avx512f,avx512bw"))) uint64_t planes_avx512(const uint64_t *counts,
                                                                   size_t stride, size_t count,
                                                                   const unsigned char *pattern,
                                                                   uint32_t need, uint64_t among) {
  const __m512i nibble = _mm512_set1_epi8(15);
  // A count of 15 stands for any number: looked up as 255, the query's
  // count is taken whole.
  const __m512i widen = _mm512_set4_epi32((int)0xff0e0d0c, 0x0b0a0908, 0x07060504, 0x03020100);
  const __m512i goal = _mm512_set1_epi64(need);
  __m512i pat[2 * PLANES];
  for (size_t i = 0; i < 2 * PLANES; i++) pat[i] = _mm512_loadu_si512(pattern + 64 * i);
  uint64_t reaching = 0;
  if (count < 64) among &= ((uint64_t)1 << count) - 1;
  for (size_t first = 0; first < count; first += class_lcs_lanes) {
    // A group of eight none of which is asked for is not read at all: at a
    // million messages the counts come from memory.
    __mmask8 valid = (__mmask8)(among >> first);
    if (valid == 0) continue;
    __m512i sum = _mm512_setzero_si512();
    for (size_t h = 0; h < PLANES; h++) {
      __m512i x = _mm512_maskz_loadu_epi64(valid, counts + h * stride + first);
      __m512i lo = _mm512_shuffle_epi8(widen, _mm512_and_si512(x, nibble));
      __m512i hi =
          _mm512_shuffle_epi8(widen, _mm512_and_si512(_mm512_maskz_srli_epi64(0xff, x, 4), nibble));
      __m512i mlo = _mm512_min_epu8(lo, pat[2 * h]), mhi = _mm512_min_epu8(hi, pat[2 * h + 1]);
      sum = _mm512_add_epi64(sum, _mm512_add_epi64(_mm512_sad_epu8(mlo, _mm512_setzero_si512()),
                                                   _mm512_sad_epu8(mhi, _mm512_setzero_si512())));
    }
    reaching |= (uint64_t)(_mm512_cmpge_epu64_mask(sum, goal) & valid) << first;
  }
  return reaching;
}

#endif

}  // namespace

uint64_t class_counts_reaching(const uint64_t *counts, size_t stride, size_t planes, size_t count,
                               const unsigned char *pattern, uint32_t need, uint64_t among) {
#ifdef CLASS_LCS_X86
  if (class_lcs_vectorized()) {
    switch (planes) {
      case 1:
        return planes_avx512<1>(counts, stride, count, pattern, need, among);
      case 2:
        return planes_avx512<2>(counts, stride, count, pattern, need, among);
      case 3:
        return planes_avx512<3>(counts, stride, count, pattern, need, among);
      case 4:
        return planes_avx512<4>(counts, stride, count, pattern, need, among);
    }
  }
#endif
  return class_counts_reaching_portable(counts, stride, planes, count, pattern, need, among);
}

bool class_lcs_vectorized() {
#ifdef CLASS_LCS_X86
  static const bool supported = __builtin_cpu_supports("avx512f") &&
                                __builtin_cpu_supports("avx512bw") &&
                                __builtin_cpu_supports("popcnt");
  return supported;
#else
  return false;
#endif
}

void class_lcs(const uint64_t *masks, size_t words, size_t qlen, const uint64_t *texts,
               const uint64_t *offsets, const uint64_t *steps, size_t count, uint32_t *out) {
  if (count == 0) return;
#ifdef CLASS_LCS_X86
  if (class_lcs_vectorized()) {
    // Whole vectors: the lanes past COUNT take no steps.
    size_t groups = (count + class_lcs_lanes - 1) / class_lcs_lanes;
    uint64_t offs[class_lcs_batch], lens[class_lcs_batch];
    uint32_t res[class_lcs_batch];
    std::copy(offsets, offsets + count, offs);
    std::copy(steps, steps + count, lens);
    std::fill(offs + count, offs + groups * class_lcs_lanes, 0);
    std::fill(lens + count, lens + groups * class_lcs_lanes, 0);
    switch (words) {
      case 1:
        groups_avx512<1>(masks, words, qlen, texts, offs, lens, groups, res);
        break;
      case 2:
        groups_avx512<2>(masks, words, qlen, texts, offs, lens, groups, res);
        break;
      case 3:
        groups_avx512<3>(masks, words, qlen, texts, offs, lens, groups, res);
        break;
      case 4:
        groups_avx512<4>(masks, words, qlen, texts, offs, lens, groups, res);
        break;
      default:
        groups_avx512<0>(masks, words, qlen, texts, offs, lens, groups, res);
        break;
    }
    std::copy(res, res + count, out);
    return;
  }
#endif
  class_lcs_portable(masks, words, qlen, texts, offsets, steps, count, out);
}

void class_lcs_portable(const uint64_t *masks, size_t words, size_t qlen, const uint64_t *texts,
                        const uint64_t *offsets, const uint64_t *steps, size_t count,
                        uint32_t *out) {
  uint64_t v[class_lcs_max_words];
  for (size_t k = 0; k < count; k++) {
    for (size_t w = 0; w < words; w++) v[w] = ~(uint64_t)0;
    for (size_t pos = 0; pos < steps[k]; pos++) {
      unsigned c = (unsigned)(texts[offsets[k] + pos / class_lcs_per_word] >>
                                  (4 * (pos % class_lcs_per_word)) &
                              15);
      const uint64_t *m = masks + c;
      bool carry = false;
      for (size_t w = 0; w < words; w++) {
        uint64_t old = v[w], u = old & m[w * class_lcs_classes], sum;
        bool c1 = __builtin_add_overflow(old, u, &sum);
        bool c2 = __builtin_add_overflow(sum, (uint64_t)carry, &sum);
        carry = c1 | c2;
        v[w] = sum | (old & ~m[w * class_lcs_classes]);
      }
    }
    out[k] = (uint32_t)zero_bits(v, qlen);
  }
}

void class_count_pattern(const unsigned char *query_counts, unsigned char *pattern) {
  // Byte j of a lane of eight holds class 2 j (low nibbles) or 2 j + 1.
  for (size_t b = 0; b < 64; b++) {
    pattern[b] = query_counts[2 * (b % 8)];
    pattern[64 + b] = query_counts[2 * (b % 8) + 1];
  }
}

uint64_t class_counts_reaching_portable(const uint64_t *counts, size_t stride, size_t planes,
                                        size_t count, const unsigned char *pattern, uint32_t need,
                                        uint64_t among) {
  uint64_t reaching = 0;
  for (size_t k = 0; k < count; k++) {
    if (!(among >> k & 1)) continue;
    uint32_t common = 0;
    for (size_t h = 0; h < planes; h++)
      for (size_t c = 0; c < class_lcs_classes; c++) {
        unsigned have = (unsigned)(counts[h * stride + k] >> (4 * c) & 15);
        unsigned q = pattern[h * 128 + (c % 2) * 64 + c / 2];
        common += have == 15 ? q : std::min(have, q);
      }
    if (common >= need) reaching |= (uint64_t)1 << k;
  }
  return reaching;
}
