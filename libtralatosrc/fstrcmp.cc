// Similarity of two strings, for the fuzzy matching of messages: the share
// of the bytes that belong to a longest common subsequence,
// 2 * LCS / (len1 + len2).  The merger calls it from many threads at once,
// so every call works on its own scratch space.
#include <cstring>
#include <vector>

#include "libtralatosrc/format.h"

// The number of insertions and deletions that turn a into b (no
// substitutions), when it is at most max_d; otherwise max_d + 1.  Myers'
// O(ND) walk over the diagonals, stopped at max_d.
static size_t bounded_edit_distance(const char *a, size_t n, const char *b, size_t m,
                                    size_t max_d) {
  if (n == 0 || m == 0) return n + m <= max_d ? n + m : max_d + 1;
  // v[k + offset]: the furthest x reached on diagonal k = x - y; -1 when the
  // diagonal was not reached yet.
  const long offset = (long)max_d + 1;
  std::vector<long> v(2 * (size_t)offset + 1, -1);
  const long ln = (long)n, lm = (long)m;
  for (long d = 0; d <= (long)max_d; d++) {
    long kmin = -d < -lm ? -lm : -d;
    long kmax = d > ln ? ln : d;
    // Keep the parity of d.
    if (((kmin + d) & 1) != 0) kmin++;
    for (long k = kmin; k <= kmax; k += 2) {
      long x;
      if (d == 0) {
        x = 0;
      } else {
        // From diagonal k + 1 by an insertion (y grows) or from k - 1 by a
        // deletion (x grows), whichever reaches further inside the grid.
        long from_up = k + 1 <= d - 1 ? v[k + 1 + offset] : -1;
        long from_left = k - 1 >= -(d - 1) ? v[k - 1 + offset] : -1;
        if (from_left >= 0) from_left++;
        if (from_left > ln) from_left = -1;
        if (from_up >= 0 && from_up - k > lm) from_up = -1;
        x = from_up > from_left ? from_up : from_left;
        if (x < 0) continue;
      }
      long y = x - k;
      while (x < ln && y < lm && a[x] == b[y]) {
        x++;
        y++;
      }
      v[k + offset] = x;
      if (x >= ln && y >= lm) return (size_t)d;
    }
  }
  return max_d + 1;
}

// Similarity of s1 and s2 in [0, 1]; exact when it is above lower_bound,
// otherwise some value not above lower_bound.
static double fstrcmp_bounded(const char *s1, const char *s2, double lower_bound) {
  size_t l1 = strlen(s1), l2 = strlen(s2);
  size_t total = l1 + l2;
  if (total == 0) return 1.0;
  // The length test: the subsequence cannot be longer than the shorter
  // string.
  size_t shorter = l1 < l2 ? l1 : l2;
  double upper = 2.0 * (double)shorter / (double)total;
  if (upper <= lower_bound) return upper;
  // A common prefix and suffix belong to some longest common subsequence.
  size_t prefix = 0;
  while (prefix < shorter && s1[prefix] == s2[prefix]) prefix++;
  size_t suffix = 0;
  while (suffix < shorter - prefix && s1[l1 - 1 - suffix] == s2[l2 - 1 - suffix]) suffix++;
  // The result is (total - d) / total; it exceeds lower_bound only while d
  // stays below (1 - lower_bound) * total.
  double limit = (1.0 - (lower_bound > 0 ? lower_bound : 0.0)) * (double)total;
  size_t max_d = limit >= (double)total ? total : (size_t)limit;
  if (max_d > 0 && (double)max_d >= limit) max_d--;
  if (lower_bound < 0) max_d = total;
  size_t d = bounded_edit_distance(s1 + prefix, l1 - prefix - suffix, s2 + prefix,
                                   l2 - prefix - suffix, max_d);
  if (d > max_d) {
    double r = (double)(total - (d < total ? d : total)) / (double)total;
    return r <= lower_bound ? r : lower_bound;
  }
  return (double)(total - d) / (double)total;
}

// A message whose context differs from the one looked up (the msgid being
// equally similar) ranks just below one that has the same context or none.
static constexpr double context_penalty = 1e-5;

double fuzzy_search_goal_function(const message *mp, const char *msgctxt, const char *msgid,
                                  double lower_bound) {
  bool same_context = !mp->msgctxt.has_value() ||
                      (msgctxt != nullptr && *mp->msgctxt == msgctxt);
  double penalty = same_context ? 0.0 : context_penalty;
  double w = fstrcmp_bounded(msgid, mp->msgid.c_str(), lower_bound + penalty);
  w -= penalty;
  return w < 0 ? 0 : w;
}
