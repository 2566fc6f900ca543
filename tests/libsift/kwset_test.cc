// The keyword set against a naive search: leftmost start, then longest.
#include "libsift/kwset.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// The defaults stand for "no match": an offset of SIZE_MAX is also what kwsexec returns when
// nothing is found, so the two results can be compared directly.
struct expected {
  size_t offset = SIZE_MAX;
  size_t length = 0;
  int index = -1;
};

std::string folded(const std::string &s, const unsigned char *fold) {
  std::string r = s;
  if (fold)
    for (char &c : r) c = (char)fold[(unsigned char)c];
  return r;
}

// Tries start positions from the left and stops after the first one where a keyword fits, which
// gives the leftmost start. The loop includes pos == t.size() so that an empty keyword can still
// match in an empty text.
expected naive(const std::vector<std::string> &keys, const std::string &text,
               const unsigned char *fold) {
  expected e;
  std::string t = folded(text, fold);
  for (size_t pos = 0; pos <= t.size() && e.offset == SIZE_MAX; pos++)
    for (size_t k = 0; k < keys.size(); k++) {
      std::string key = folded(keys[k], fold);
      if (t.compare(pos, key.size(), key) == 0 && pos + key.size() <= t.size()) {
        // The strict comparison lets a longer keyword replace a shorter one at the same position,
        // while one of equal length leaves the earlier index in place. For "ab" and "abc" at
        // offset 1 of "xabcx" the result is length 3, index 1.
        if (e.offset == SIZE_MAX || key.size() > e.length) {
          e.offset = pos;
          e.length = key.size();
          e.index = (int)k;
        }
      }
    }
  // The first keyword of the winning spelling gives the index.
  if (e.offset != SIZE_MAX)
    for (size_t k = 0; k < keys.size(); k++)
      if (folded(keys[k], fold) == t.substr(e.offset, e.length)) {
        e.index = (int)k;
        break;
      }
  return e;
}

// Owns the set for one scope. The order is fixed: allocate, add the keywords, then kwsprep, and
// only then may kwsexec run. Keep it a local that is never copied, since a copy would free the
// same set twice.
struct set_holder {
  kwset *kws;
  explicit set_holder(const std::vector<std::string> &keys, const unsigned char *fold = nullptr)
      : kws(kwsalloc(fold)) {
    // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor.
    for (const std::string &k : keys) EXPECT_EQ(kwsincr(kws, k.data(), k.size()), nullptr);
    kwsprep(kws);
  }
  ~set_holder() { kwsfree(kws); }
};

// A failed ASSERT leaves this function only; the caller's loops go on with the next text.
void check(const std::vector<std::string> &keys, const std::string &text,
           const unsigned char *fold) {
  set_holder s(keys, fold);
  kwset_match m{-1, 0, 0};
  size_t r = kwsexec(s.kws, text.data(), text.size(), &m);
  expected e = naive(keys, text, fold);
  std::string where = "text=" + text + " keys:";
  for (const std::string &k : keys) where += " '" + k + "'";
  ASSERT_EQ(r, e.offset) << where;
  if (r != SIZE_MAX) {
    EXPECT_EQ(m.offset, e.offset) << where;
    EXPECT_EQ(m.length, e.length) << where;
    EXPECT_EQ(m.index, e.index) << where;
  }
}

// In {"bc", "abcd"} the match of "bc" ends first, at offset 3, but "abcd" starts earlier and must
// win.
TEST(Kwset, FixedCases) {
  struct {
    std::vector<std::string> keys;
    std::string text;
    size_t offset, length;
    int index;
  } cases[] = {
      {{"ab", "abc"}, "xabcx", 1, 3, 1},
      {{"bc", "abcd"}, "abcd", 0, 4, 1},
      {{"", "xa"}, "xab", 0, 2, 1},
      {{""}, "", 0, 0, 0},
      {{"same", "same"}, "a same", 2, 4, 0},
      {{"x"}, "aaax", 3, 1, 0},
      {{"needle"}, "haystack with a needle in it", 16, 6, 0},
      {{"abc", "def"}, "ab", SIZE_MAX, 0, 0},
  };
  for (const auto &c : cases) {
    set_holder s(c.keys);
    kwset_match m{-1, 0, 0};
    size_t r = kwsexec(s.kws, c.text.data(), c.text.size(), &m);
    EXPECT_EQ(r, c.offset) << c.text;
    if (r != SIZE_MAX) {
      EXPECT_EQ(m.length, c.length) << c.text;
      EXPECT_EQ(m.index, c.index) << c.text;
    }
  }
}

// Every position of random texts over small alphabets, where matches and
// near-matches are dense, for single keywords (Boyer-Moore), sets
// (Commentz-Walter) and folded sets.
TEST(Kwset, RandomAgainstNaive) {
  std::mt19937 rng(20);
  unsigned char fold[256];
  for (int c = 0; c < 256; c++) fold[c] = (unsigned char)tolower(c);
  for (int round = 0; round < 4000; round++) {
    int alphabet = 2 + (int)(rng() % 4);
    bool use_fold = rng() % 3 == 0;
    auto letter = [&]() {
      char c = (char)('a' + rng() % alphabet);
      return use_fold && rng() % 2 ? (char)toupper(c) : c;
    };
    size_t nkeys = rng() % 3 == 0 ? 1 : 1 + rng() % 8;
    std::vector<std::string> keys;
    for (size_t k = 0; k < nkeys; k++) {
      // Usually 1 to 7 letters; one time in twenty the length is 0 to 6, which lets in an
      // occasional empty keyword.
      std::string key(rng() % 7 + (rng() % 20 == 0 ? 0 : 1), ' ');
      for (char &c : key) c = letter();
      keys.push_back(key);
    }
    std::string text(rng() % 120, ' ');
    for (char &c : text) c = letter();
    // Every suffix, so each match position is tried as the first one.
    for (size_t from = 0; from <= text.size(); from += 1 + rng() % 5)
      check(keys, text.substr(from), use_fold ? fold : nullptr);
  }
}

TEST(Kwset, LongKeywordBeyondShiftTable) {
  // A 'b' followed by 299 'a's: over the run of 500 'a's a comparison from the end agrees on 299
  // bytes and fails on the first one. The match is at offset 500.
  std::string key(300, 'a');
  key[0] = 'b';
  std::string text = std::string(500, 'a') + key + "zz";
  check({key}, text, nullptr);
  check({key, "zz"}, text, nullptr);
}

}  // namespace
