// Similarity of two strings, for the fuzzy matching of messages: the share
// of the bytes that belong to a longest common subsequence,
// 2 * LCS / (len1 + len2).  The merger calls it from many threads at once,
// so every call works on its own scratch space.
#include <cstdint>
#include <cstring>
#include <vector>

#include "libtralatosrc/format.h"

// The length of a longest common subsequence of a (n bytes) and b (m
// bytes), computed with bit vectors: bit i of v stands for position i of a,
// and each byte of b updates every position at once (the recurrence of
// Crochemore, Iliopoulos, Pinzon and Reid), 64 positions per word.  The
// zero bits of v count the subsequence.
static size_t lcs_length(const char *a, size_t n, const char *b, size_t m) {
  if (n == 0 || m == 0) return 0;
  const size_t words = (n + 63) / 64;
  // One row of match bits per byte value that occurs in a; a byte of b that
  // a lacks changes nothing and is skipped.
  unsigned char row_of[256];
  memset(row_of, 0xff, sizeof row_of);
  size_t rows = 0;
  for (size_t i = 0; i < n; i++) {
    unsigned char c = (unsigned char)a[i];
    if (row_of[c] == 0xff) row_of[c] = (unsigned char)rows++;
  }
  // Small strings stay on the stack; every call has its own space.
  uint64_t small_match[256];
  uint64_t small_v[1];
  std::vector<uint64_t> large_match, large_v;
  uint64_t *match, *v;
  if (words == 1) {
    memset(small_match, 0, rows * sizeof small_match[0]);
    match = small_match;
    v = small_v;
  } else {
    large_match.assign(rows * words, 0);
    large_v.resize(words);
    match = large_match.data();
    v = large_v.data();
  }
  for (size_t i = 0; i < n; i++)
    match[(size_t)row_of[(unsigned char)a[i]] * words + i / 64] |= (uint64_t)1 << (i % 64);
  for (size_t w = 0; w < words; w++) v[w] = ~(uint64_t)0;
  for (size_t j = 0; j < m; j++) {
    unsigned char r = row_of[(unsigned char)b[j]];
    if (r == 0xff) continue;
    const uint64_t *mj = match + (size_t)r * words;
    uint64_t carry = 0;
    for (size_t w = 0; w < words; w++) {
      uint64_t old = v[w];
      uint64_t u = old & mj[w];
      uint64_t sum = old + u;
      uint64_t c1 = sum < old;
      uint64_t sum2 = sum + carry;
      uint64_t c2 = sum2 < sum;
      carry = c1 | c2;
      v[w] = sum2 | (old & ~mj[w]);
    }
  }
  size_t zeros = 0;
  for (size_t w = 0; w < words; w++) {
    uint64_t x = ~v[w];
    if (w == words - 1 && n % 64 != 0) x &= ((uint64_t)1 << (n % 64)) - 1;
    zeros += (size_t)__builtin_popcountll(x);
  }
  return zeros;
}

// Similarity of s1 and s2 in [0, 1]; exact when it is above lower_bound,
// otherwise some value not above lower_bound: two cheap upper bounds decide
// first, so most poor candidates cost a pass over their bytes.
static double fstrcmp_bounded(const char *s1, const char *s2, double lower_bound) {
  size_t l1 = strlen(s1), l2 = strlen(s2);
  size_t total = l1 + l2;
  if (total == 0) return 1.0;
  // The length test: the subsequence cannot be longer than the shorter
  // string.
  size_t shorter = l1 < l2 ? l1 : l2;
  double upper = 2.0 * (double)shorter / (double)total;
  if (upper <= lower_bound) return upper;
  // The byte counts bound the subsequence too: no byte value can be matched
  // more often than the rarer of its two counts.
  if (lower_bound > 0) {
    size_t count[256] = {0};
    for (size_t i = 0; i < l1; i++) count[(unsigned char)s1[i]]++;
    size_t common = 0;
    for (size_t i = 0; i < l2; i++) {
      size_t &c = count[(unsigned char)s2[i]];
      if (c > 0) {
        c--;
        common++;
      }
    }
    double bag = 2.0 * (double)common / (double)total;
    if (bag <= lower_bound) return bag;
  }
  // A common prefix and suffix belong to some longest common subsequence.
  size_t prefix = 0;
  while (prefix < shorter && s1[prefix] == s2[prefix]) prefix++;
  size_t suffix = 0;
  while (suffix < shorter - prefix && s1[l1 - 1 - suffix] == s2[l2 - 1 - suffix]) suffix++;
  // The shorter middle part goes into the bit vectors.
  const char *m1 = s1 + prefix, *m2 = s2 + prefix;
  size_t n1 = l1 - prefix - suffix, n2 = l2 - prefix - suffix;
  size_t lcs =
      prefix + suffix + (n1 <= n2 ? lcs_length(m1, n1, m2, n2) : lcs_length(m2, n2, m1, n1));
  return 2.0 * (double)lcs / (double)total;
}

// A message with the context looked up, or none, ranks just above an
// equally similar one with another context; being a bonus rather than a
// penalty, it lets a same-context candidate right at the threshold pass.
double fuzzy_search_goal_function(const message *mp, const char *msgctxt, const char *msgid,
                                  double lower_bound) {
  bool same_context = !mp->msgctxt.has_value() || (msgctxt != nullptr && *mp->msgctxt == msgctxt);
  double bonus = same_context ? FUZZY_CONTEXT_BONUS : 0.0;
  return fstrcmp_bounded(msgid, mp->msgid.c_str(), lower_bound - bonus) + bonus;
}
