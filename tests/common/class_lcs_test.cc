#include "src/common/class-lcs.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The subsequence of two class strings by the textbook table, the padding
// class matching nothing.
uint32_t plain_lcs(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b) {
  std::vector<uint32_t> row(b.size() + 1, 0);
  for (unsigned char x : a) {
    uint32_t diagonal = 0;
    for (size_t j = 0; j < b.size(); j++) {
      uint32_t up = row[j + 1];
      row[j + 1] = x == b[j] && x != class_lcs_pad ? diagonal + 1 : std::max(row[j], up);
      diagonal = up;
    }
  }
  return row[b.size()];
}

// Batches of every size up to full, texts of lengths around the ends of a
// word of classes and of the copied segments, queries of one to ten words
// (the vector form has its own code for one to four and for more), some
// query classes that no text holds: the vector form and the portable one
// must both give the table's length.
TEST(ClassSubsequence, AgreesWithThePlainTable) {
  std::mt19937 rng(5);
  const size_t query_lengths[] = {1, 7, 32, 63, 64, 65, 128, 129, 250, 640};
  const size_t text_lengths[] = {0, 1, 15, 16, 17, 40, 127, 128, 129, 200, 300};
  for (size_t qlen : query_lengths) {
    // A narrow alphabet for long common subsequences, a wide one for short.
    for (unsigned alphabet : {3u, 16u}) {
      auto draw = [&] { return (unsigned char)(rng() % alphabet); };
      std::vector<unsigned char> query(qlen);
      for (unsigned char &c : query) c = draw();
      size_t words = (qlen + 63) / 64;
      std::vector<uint64_t> masks(words * class_lcs_classes, 0);
      for (size_t i = 0; i < qlen; i++)
        if (query[i] != class_lcs_pad)
          masks[i / 64 * class_lcs_classes + query[i]] |= (uint64_t)1 << (i % 64);
      for (size_t count = 1; count <= class_lcs_batch; count += count < 9 ? 1 : 7) {
        std::vector<std::vector<unsigned char>> texts(count);
        std::vector<uint64_t> packed(1, ~(uint64_t)0), offsets, steps;
        for (size_t k = 0; k < count; k++) {
          size_t len = text_lengths[rng() % std::size(text_lengths)];
          for (size_t i = 0; i < len; i++) {
            unsigned char c = draw();
            // The texts never hold the padding class.
            texts[k].push_back(c == class_lcs_pad ? 0 : c);
          }
          offsets.push_back(packed.size());
          steps.push_back(len);
          for (size_t i = 0; i < len; i += class_lcs_per_word) {
            uint64_t w = ~(uint64_t)0;
            for (size_t j = 0; j < class_lcs_per_word && i + j < len; j++)
              w = (w & ~((uint64_t)15 << (4 * j))) | (uint64_t)texts[k][i + j] << (4 * j);
            packed.push_back(w);
          }
        }
        std::vector<uint32_t> vectorized(count), portable(count);
        class_lcs(masks.data(), words, qlen, packed.data(), offsets.data(), steps.data(), count,
                  vectorized.data());
        class_lcs_portable(masks.data(), words, qlen, packed.data(), offsets.data(), steps.data(),
                           count, portable.data());
        for (size_t k = 0; k < count; k++) {
          SCOPED_TRACE(testing::Message()
                       << "query " << qlen << " alphabet " << alphabet << " text "
                       << texts[k].size() << " lane " << k << " of " << count);
          uint32_t expected = plain_lcs(query, texts[k]);
          EXPECT_EQ(portable[k], expected);
          EXPECT_EQ(vectorized[k], expected);
        }
      }
    }
  }
}

// The counts' filter against a plain count, in one to four planes of
// sixteen classes laid apart: saturated counts stand for any number,
// partial words of texts, every threshold around the sums.
TEST(ClassSubsequence, CountsReachAsCountedPlainly) {
  std::mt19937 rng(3);
  for (int round = 0; round < 200; round++) {
    const size_t planes = 1 + round % 4;
    std::vector<unsigned char> query(planes * class_lcs_classes);
    for (unsigned char &q : query) q = (unsigned char)(round % 7 == 0 ? rng() % 256 : rng() % 20);
    std::vector<unsigned char> pattern(128 * planes);
    for (size_t h = 0; h < planes; h++)
      class_count_pattern(query.data() + h * class_lcs_classes, pattern.data() + 128 * h);
    size_t count = 1 + rng() % 64, stride = count + rng() % 5;
    std::vector<uint64_t> counts(planes * stride, ~(uint64_t)0);
    std::vector<uint32_t> common(count, 0);
    for (size_t k = 0; k < count; k++)
      for (size_t h = 0; h < planes; h++) {
        counts[h * stride + k] = 0;
        for (size_t c = 0; c < class_lcs_classes; c++) {
          unsigned have = rng() % 3 == 0 ? 15 : rng() % 15;
          unsigned q = query[h * class_lcs_classes + c];
          counts[h * stride + k] |= (uint64_t)have << (4 * c);
          common[k] += have == 15 ? q : std::min<unsigned>(have, q);
        }
      }
    for (uint32_t need : {0u, common[0], common[0] + 1, common[count - 1], 60u, 4000u}) {
      uint64_t expected = 0;
      for (size_t k = 0; k < count; k++)
        if (common[k] >= need) expected |= (uint64_t)1 << k;
      SCOPED_TRACE(testing::Message()
                   << "round " << round << " planes " << planes << " need " << need);
      EXPECT_EQ(class_counts_reaching(counts.data(), stride, planes, count, pattern.data(), need),
                expected);
      EXPECT_EQ(class_counts_reaching_portable(counts.data(), stride, planes, count, pattern.data(),
                                               need),
                expected);
      // Asked for some texts only, whole groups of eight left out among them.
      uint64_t among = ((uint64_t)rng() << 32 | rng()) & 0xff00ff0000ffff0full;
      EXPECT_EQ(
          class_counts_reaching(counts.data(), stride, planes, count, pattern.data(), need, among),
          expected & among);
      EXPECT_EQ(class_counts_reaching_portable(counts.data(), stride, planes, count, pattern.data(),
                                               need, among),
                expected & among);
    }
  }
}

}  // namespace
