/*
 * Finds one string inside another, by characters in multibyte locales and by bytes otherwise. Both
 * naive searches count their comparisons; after ten starting positions, once these average five or
 * more per position and cover the needle's length, they hand over to the matching
 * Knuth-Morris-Pratt function. That function allocates a shift table, has kmp_fill_table fill it,
 * and returns false if the allocation fails, in which case the naive search carries on and does
 * not try again.
 */
#include "lib/mbsstr.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lib/malloca.h"
#include "lib/mbslen.h"
#include "lib/mbuiter.h"

// Fills the Knuth-Morris-Pratt table of the M units of NEEDLE (table[1] up
// to table[M - 1]): after a mismatch with i units matched, the match may go
// on table[i] units further on.  The byte and the character searches differ
// only in what a unit is.
template <typename Unit, typename Equal>
static void kmp_fill_table(const Unit *needle, size_t m, size_t *table, Equal equal) {
  table[1] = 1;
  // After round i, j is the length of the longest proper prefix of the needle that also ends its
  // first i units, and the shift is i - j. For "ababc", table[4] is 4 - 2 = 2: with "abab"
  // matched, the needle moves two units and its first two stay matched.
  size_t j = 0;
  for (size_t i = 2; i < m; i++) {
    const Unit &b = needle[i - 1];
    for (;;) {
      if (equal(b, needle[j])) {
        table[i] = i - ++j;
        break;
      }
      if (j == 0) {
        table[i] = i;
        break;
      }
      // Falls back to the next shorter prefix that may still be extended. Entries up to j are
      // filled already, as j is below i, and each shift is at least 1, so j shrinks and the loop
      // ends.
      j = j - table[j];
    }
  }
}

bool knuth_morris_pratt(const char *haystack, const char *needle, size_t m, const char **resultp) {
  // At least two entries: the table is written at index 1 even for m = 1.
  size_t entries = m < 2 ? 2 : m;
  if (entries > SIZE_MAX / sizeof(size_t)) return false;
  size_t *table = static_cast<size_t *>(malloca(entries * sizeof(size_t)));
  if (table == nullptr) return false;
  kmp_fill_table(needle, m, table, [](char a, char b) { return a == b; });
  const char *result = nullptr;
  size_t j = 0;
  const char *rhaystack = haystack;
  const char *phaystack = haystack;
  // rhaystack is the start of the current candidate and phaystack is always rhaystack + j.
  // phaystack never moves back, so the loop takes at most about twice the haystack's length in
  // steps.
  while (*phaystack != '\0') {
    if ((unsigned char)needle[j] == (unsigned char)*phaystack) {
      j++;
      phaystack++;
      if (j == m) {
        result = rhaystack;
        break;
      }
    } else if (j > 0) {
      rhaystack += table[j];
      j -= table[j];
    } else {
      rhaystack++;
      phaystack++;
    }
  }
  freea(table);
  *resultp = result;
  return true;
}

bool knuth_morris_pratt_multibyte(const char *haystack, const char *needle, const char **resultp) {
  size_t m = mbslen(needle);
  size_t entries = m < 2 ? 2 : m;
  if (entries > SIZE_MAX / (sizeof(mbchar) + sizeof(size_t))) return false;
  // Holds two arrays, the needle's characters and right behind them the table, so one freea
  // releases both.
  void *block = malloca(entries * (sizeof(mbchar) + sizeof(size_t)));
  if (block == nullptr) return false;
  mbchar *needle_mbchars = static_cast<mbchar *>(block);
  size_t *table = reinterpret_cast<size_t *>(needle_mbchars + entries);
  {
    mbuiter it;
    size_t k = 0;
    for (mbuiter_init(it, needle); mbuiter_avail(it); mbuiter_advance(it), k++)
      mb_copy(&needle_mbchars[k], &mbuiter_cur(it));
  }
  kmp_fill_table(needle_mbchars, m, table,
                 [](const mbchar &a, const mbchar &b) { return mb_equal(a, b); });
  const char *result = nullptr;
  size_t j = 0;
  mbuiter rhaystack, phaystack;
  mbuiter_init(rhaystack, haystack);
  mbuiter_init(phaystack, haystack);
  while (mbuiter_avail(phaystack)) {
    if (mb_equal(needle_mbchars[j], mbuiter_cur(phaystack))) {
      j++;
      mbuiter_advance(phaystack);
      if (j == m) {
        result = mbuiter_cur_ptr(rhaystack);
        break;
      }
    } else if (j > 0) {
      size_t count = table[j];
      j -= count;
      // The shift counts characters, which may differ in byte length, so rhaystack has to be
      // walked.
      for (; count > 0; count--) {
        mbuiter_avail(rhaystack);
        mbuiter_advance(rhaystack);
      }
    } else {
      mbuiter_avail(rhaystack);
      mbuiter_advance(rhaystack);
      mbuiter_advance(phaystack);
    }
  }
  freea(block);
  *resultp = result;
  return true;
}

static const char *mbsstr_multibyte(const char *haystack, const char *needle) {
  mbuiter iter_needle;
  mbuiter_init(iter_needle, needle);
  if (!mbuiter_avail(iter_needle)) return haystack;

  bool try_kmp = true;
  size_t outer_loop_count = 0;
  size_t comparison_count = 0;
  size_t last_ccount = 0;
  mbuiter iter_needle_last_ccount = iter_needle;  // measures the needle lazily
  bool needle_measured = false;

  mbuiter iter_haystack;
  mbuiter_init(iter_haystack, haystack);
  for (;; mbuiter_advance(iter_haystack)) {
    if (!mbuiter_avail(iter_haystack)) return nullptr;
    if (try_kmp && outer_loop_count >= 10 && comparison_count >= 5 * outer_loop_count) {
      // The naive search is getting costly; switch once it has walked at
      // least the needle's length (measured only by comparisons made).
      if (!needle_measured) {
        // Walks only as far as the comparisons made since the last check, so measuring never
        // outweighs the search itself. If the first check comes at 50 comparisons, a 60-character
        // needle stays unmeasured and the next check resumes at its 51st character.
        size_t count = comparison_count - last_ccount;
        for (; count > 0 && mbuiter_avail(iter_needle_last_ccount); count--)
          mbuiter_advance(iter_needle_last_ccount);
        last_ccount = comparison_count;
        if (!mbuiter_avail(iter_needle_last_ccount)) needle_measured = true;
      }
      if (needle_measured) {
        const char *result;
        // Restarts from the beginning because iter_haystack may be in a shift state that a bare
        // pointer cannot carry. The positions already rejected cannot match, so the result is the
        // same.
        if (knuth_morris_pratt_multibyte(haystack, needle, &result)) return result;
        try_kmp = false;
      }
    }
    outer_loop_count++;
    comparison_count++;
    if (mb_equal(mbuiter_cur(iter_haystack), mbuiter_cur(iter_needle))) {
      mbuiter rhaystack = iter_haystack;
      mbuiter_advance(rhaystack);
      mbuiter rneedle = iter_needle;
      mbuiter_advance(rneedle);
      for (;; mbuiter_advance(rhaystack), mbuiter_advance(rneedle)) {
        if (!mbuiter_avail(rneedle)) return mbuiter_cur_ptr(iter_haystack);
        // Later starts have even fewer characters left, so none can match: "abc" in "xab" ends
        // here when the start at "a" runs out after "b".
        if (!mbuiter_avail(rhaystack)) return nullptr;
        comparison_count++;
        if (!mb_equal(mbuiter_cur(rhaystack), mbuiter_cur(rneedle))) break;
      }
    }
  }
}

static const char *mbsstr_bytes(const char *haystack, const char *needle) {
  if (*needle == '\0') return haystack;
  bool try_kmp = true;
  size_t outer_loop_count = 0;
  size_t comparison_count = 0;
  size_t last_ccount = 0;
  const char *needle_last_ccount = needle;  // null once the needle was walked
  unsigned char b = *needle++;
  for (;; haystack++) {
    if (*haystack == '\0') return nullptr;
    if (try_kmp && outer_loop_count >= 10 && comparison_count >= 5 * outer_loop_count) {
      if (needle_last_ccount != nullptr) {
        needle_last_ccount += strnlen(needle_last_ccount, comparison_count - last_ccount);
        if (*needle_last_ccount == '\0') needle_last_ccount = nullptr;
        last_ccount = comparison_count;
      }
      if (needle_last_ccount == nullptr) {
        const char *result;
        // Bytes carry no shift state, so this search goes on from the current position; needle was
        // moved past its first byte, hence needle - 1.
        if (knuth_morris_pratt(haystack, needle - 1, strlen(needle - 1), &result)) return result;
        try_kmp = false;
      }
    }
    outer_loop_count++;
    comparison_count++;
    if ((unsigned char)*haystack == b) {
      const char *rhaystack = haystack + 1;
      const char *rneedle = needle;
      for (;; rhaystack++, rneedle++) {
        if (*rneedle == '\0') return haystack;
        if (*rhaystack == '\0') return nullptr;
        comparison_count++;
        if (*rhaystack != *rneedle) break;
      }
    }
  }
}

const char *mbsstr(const char *haystack, const char *needle) {
  // MB_CUR_MAX follows the current locale, so the choice depends on setlocale having run before.
  if (MB_CUR_MAX > 1) return mbsstr_multibyte(haystack, needle);
  return mbsstr_bytes(haystack, needle);
}
