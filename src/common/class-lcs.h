// The longest common subsequence of a query and many texts at once, over
// byte classes instead of bytes.  Equal bytes fall in one class, so the
// length is never below that of the bytes themselves: a bound that sees the
// order of the bytes, which counts of bytes cannot.  With sixteen classes
// balanced by how often the bytes occur it comes close to the exact length
// on natural text, while eight texts step together in the lanes of one
// vector register.
#ifndef SRC_COMMON_CLASS_LCS_H
#define SRC_COMMON_CLASS_LCS_H

#include <cstddef>
#include <cstdint>

constexpr size_t class_lcs_classes = 16;
// The class of the padding after a text's end and of a query byte that no
// text holds: it matches nothing.
constexpr unsigned char class_lcs_pad = 15;
// A text's classes are kept sixteen to a 64-bit word, position 16 c + j in
// bits 4 j to 4 j + 3 of word c, the last word padded with class_lcs_pad.
constexpr size_t class_lcs_per_word = 16;
// Texts computed together: up to four vectors of eight lanes, so that the
// steps of one overlap the others'.
constexpr size_t class_lcs_lanes = 8;
constexpr size_t class_lcs_batch = 4 * class_lcs_lanes;
// Longest queries, in 64-bit words.
constexpr size_t class_lcs_max_words = 16;

// Bits set in X, without a library call where the compiler may not use the
// processor's instruction.
inline size_t bit_count(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return (size_t)((x * 0x0101010101010101ull) >> 56);
}

// The zero bits among the lowest BITS bits of a multiword vector whose
// words lie STRIDE apart: in the bit-parallel subsequence, the length of a
// longest common subsequence of the query's first BITS bytes and the text
// read so far.
inline size_t zero_bits(const uint64_t *v, size_t bits, size_t stride = 1) {
  size_t zeros = 0;
  size_t k = 0;
  for (; (k + 1) * 64 <= bits; k++) zeros += bit_count(~v[k * stride]);
  if (bits % 64 != 0) zeros += bit_count(~v[k * stride] & (((uint64_t)1 << (bits % 64)) - 1));
  return zeros;
}

// Whether this processor runs the vector form; without it the bound costs
// as much as the exact subsequence and is not worth computing.
bool class_lcs_vectorized();

// MASKS holds WORDS * class_lcs_classes words, word after word of the
// query: bit i of masks[w * class_lcs_classes + c] is set when the query's
// byte 64 w + i is in class c (never for class_lcs_pad); WORDS is at most
// class_lcs_max_words.  TEXTS[0] must be all padding.  For each of the
// COUNT texts (at most class_lcs_batch), its words at TEXTS + OFFSETS[k],
// STEPS[k] positions; OUT[k] receives the length over the query's QLEN
// bytes.
void class_lcs(const uint64_t *masks, size_t words, size_t qlen, const uint64_t *texts,
               const uint64_t *offsets, const uint64_t *steps, size_t count, uint32_t *out);

// The same, one text and one step at a time (for tests, and where the
// vector form is missing).
void class_lcs_portable(const uint64_t *masks, size_t words, size_t qlen, const uint64_t *texts,
                        const uint64_t *offsets, const uint64_t *steps, size_t count,
                        uint32_t *out);

// The bytes a query and each of COUNT texts (at most 64) have in common as
// multisets of classes, against NEED: bit k of the result is set when text
// k reaches it.  The classes come sixteen to a plane, PLANES of them (one
// to four): COUNTS[h * STRIDE + k] holds text k's count of class c of
// plane h in bits 4 c to 4 c + 3, 15 standing for "15 or more"; PATTERN
// holds the query's counts (at most 255), 128 bytes a plane, as
// class_count_pattern lays them out.  Cheaper than the subsequence by an
// order of magnitude, and order-blind: a filter before it.  Only the
// texts whose bit is set in AMONG are counted (the others' bits are clear
// in the result).
uint64_t class_counts_reaching(const uint64_t *counts, size_t stride, size_t planes, size_t count,
                               const unsigned char *pattern, uint32_t need,
                               uint64_t among = ~(uint64_t)0);
uint64_t class_counts_reaching_portable(const uint64_t *counts, size_t stride, size_t planes,
                                        size_t count, const unsigned char *pattern, uint32_t need,
                                        uint64_t among = ~(uint64_t)0);
// A plane's PATTERN (128 bytes) from the query's count of each of its
// sixteen classes.
void class_count_pattern(const unsigned char *query_counts, unsigned char *pattern);

#endif
