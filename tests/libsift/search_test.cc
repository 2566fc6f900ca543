// The matchers as the search program calls them: whole buffers, newline as
// line end, only "matched or not" and the line reported.
#include "libsift/search.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <random>
#include <string>

namespace {

size_t find(const matcher &m, const std::string &patterns, const std::string &text,
            bool ignore_case = false, size_t *len = nullptr) {
  void *c = m.compile(patterns.data(), patterns.size(), ignore_case, false, false, '\n');
  size_t l = 0;
  size_t r = m.execute(c, text.data(), text.size(), &l, false);
  m.free(c);
  if (len) *len = l;
  return r;
}

TEST(Matchers, Cases) {
  struct {
    const matcher *m;
    std::string patterns, text;
    bool icase;
    size_t offset;
  } cases[] = {
      {&matcher_grep, "", "", false, SIZE_MAX},  // no line in an empty buffer
      {&matcher_grep, "", "\n", false, 0},       // one empty line
      {&matcher_grep, "^$", "x", false, SIZE_MAX},
      {&matcher_grep, "a\\+b", "xx\nyaab\n", false, 3},
      {&matcher_grep, "a+b", "aab", false, SIZE_MAX},
      {&matcher_grep, "a+b", "a+b", false, 0},
      {&matcher_egrep, "a+b", "aab", false, 0},
      {&matcher_egrep, "(x|y){2}", "ab\nxy", false, 3},
      {&matcher_grep, "FILE", "open file", true, 0},
      {&matcher_egrep, "FILE", "open file", false, SIZE_MAX},
      {&matcher_grep, "^b$", "a\nb\nc", false, 2},
      {&matcher_grep, "a\n", "xay", false, 0},  // "a" alone
      {&matcher_grep, "\na", "zzz", false, 0},  // the empty pattern and "a"
      {&matcher_grep, "q\nz", "zzz", false, 0},
      {&matcher_fgrep, "a.b", "axb\na.b", false, 4},
      {&matcher_fgrep, "", "", false, 0},
      {&matcher_fgrep, "Dog\ncat", "hot DOG\n", true, 0},
      {&matcher_fgrep, "dog", "hot DOG\n", true, 0},
      {&matcher_fgrep, "dog", "hot DOG\n", false, SIZE_MAX},
      {&matcher_fgrep, "two\nlines", "one\nof two", false, 4},
  };
  for (const auto &c : cases)
    EXPECT_EQ(find(*c.m, c.patterns, c.text, c.icase), c.offset)
        << "pattern '" << c.patterns << "' text '" << c.text << "'";
}

TEST(Matchers, ReportedLineLength) {
  size_t len = 0;
  EXPECT_EQ(find(matcher_fgrep, "b", "a\nxbx\nc", false, &len), 2u);
  EXPECT_EQ(len, 4u);  // the line with its newline
  EXPECT_EQ(find(matcher_grep, "b", "a\nxbx", false, &len), 2u);
  EXPECT_EQ(len, 3u);
}

TEST(Matchers, FixedStringsStartAtCharacters) {
  if (setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  // "\xA9" is the second byte of U+00E9 ("\xC3\xA9") and stands alone later.
  std::string key = "\xA9";
  EXPECT_EQ(find(matcher_fgrep, key, "caf\xC3\xA9"), SIZE_MAX);
  EXPECT_EQ(find(matcher_fgrep, key, "caf\xC3\xA9\n\xA9"), 6u);
  // Bytes of multibyte characters are compared as they are under -i.
  EXPECT_EQ(find(matcher_fgrep, "\xC3\x89", "\xC3\xA9", true), SIZE_MAX);
  setlocale(LC_ALL, "C");
}

// Fixed strings against a naive line search on random buffers.
TEST(Matchers, FixedRandomAgainstNaive) {
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; round++) {
    int alphabet = 2 + (int)(rng() % 4);
    auto letter = [&]() { return rng() % 8 == 0 ? '\n' : (char)('a' + rng() % alphabet); };
    std::string patterns;
    std::vector<std::string> keys;
    size_t n = 1 + rng() % 5;
    for (size_t k = 0; k < n; k++) {
      std::string key(1 + rng() % 4, ' ');
      for (char &c : key) c = (char)('a' + rng() % alphabet);
      keys.push_back(key);
      patterns += (k ? "\n" : "") + key;
    }
    std::string text(rng() % 80, ' ');
    for (char &c : text) c = letter();
    size_t want = SIZE_MAX;
    size_t first = SIZE_MAX;
    for (const std::string &k : keys) first = std::min(first, text.find(k));
    if (first != std::string::npos && first != SIZE_MAX) {
      size_t nl = text.rfind('\n', first);
      want = nl == std::string::npos ? 0 : nl + 1;
    }
    ASSERT_EQ(find(matcher_fgrep, patterns, text), want) << patterns << " / " << text;
  }
}

TEST(MatchersDeathTest, SyntaxErrorIsFatal) {
  EXPECT_EXIT(find(matcher_grep, "a[b", "x"), testing::ExitedWithCode(1), "Unmatched \\[");
  EXPECT_EXIT(find(matcher_egrep, "*a\n(b", "x"), testing::ExitedWithCode(1),
              "Unmatched \\( or \\\\\\(");
}

}  // namespace
