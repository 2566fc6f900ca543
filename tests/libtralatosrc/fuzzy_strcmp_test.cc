// The similarity of messages used by fuzzy matching.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "libtralatosrc/format.h"

namespace {

// The length 2 counts the NUL that ends "x". The caller frees the result with message_free.
message *msg(const char *msgctxt, const char *msgid) {
  source_position pos{"t.po", 1};
  return message_alloc(msgctxt ? std::optional<std::string>(msgctxt) : std::nullopt, msgid,
                       std::nullopt, "x", 2, pos);
}

// The ratio 2 * LCS / (len1 + len2) computed the slow way.
double reference_ratio(const std::string &a, const std::string &b) {
  // Two empty strings would divide 0 by 0 below; they count as equal. One empty string needs no
  // case of its own: its table has nothing beyond row or column 0, so the ratio is 0.
  if (a.empty() && b.empty()) return 1.0;
  std::vector<std::vector<int>> t(a.size() + 1, std::vector<int>(b.size() + 1, 0));
  // t[i][j] is the LCS length of the first i bytes of a and the first j of b. For "kitten" and
  // "sitting" the last cell is 4 ("ittn"), which gives 8 / 13, about 0.615.
  for (size_t i = 1; i <= a.size(); i++)
    for (size_t j = 1; j <= b.size(); j++)
      t[i][j] = a[i - 1] == b[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
  return 2.0 * t[a.size()][b.size()] / (double)(a.size() + b.size());
}

TEST(FuzzyGoal, MatchesTheLcsRatio) {
  const char *pairs[][2] = {
      {"", ""},
      {"abc", ""},
      {"open file", "open files"},
      {"kitten", "sitting"},
      {"abcdef", "fedcba"},
      {"Save as...", "Save all"},
      {"aaaa", "aa"},
      {"x", "y"},
      {"the quick brown fox", "the quack brown box"},
  };
  for (auto &p : pairs) {
    SCOPED_TRACE(std::string(p[0]) + " / " + p[1]);
    message *m = msg(nullptr, p[1]);
    // The bound 0.0 leaves no room for an early stop, so the exact value comes back. Neither side
    // has a context here, and that earns the bonus.
    EXPECT_NEAR(fuzzy_search_goal_function(m, nullptr, p[0], 0.0),
                reference_ratio(p[0], p[1]) + FUZZY_CONTEXT_BONUS, 1e-9);
    message_free(m);
  }
}

TEST(FuzzyGoal, LongAndRandomStringsMatchTheReference) {
  // Lengths across several 64-bit words, small alphabets for long common
  // subsequences, and bytes above 0x7f.
  unsigned int seed = 12345;
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  for (int round = 0; round < 300; round++) {
    size_t la = next() % 200, lb = next() % 200;
    const char alphabet[] = "ab\xc3\xa9 c";
    size_t k = 2 + next() % 4;
    std::string a, b;
    for (size_t i = 0; i < la; i++) a += alphabet[next() % k];
    for (size_t i = 0; i < lb; i++) b += alphabet[next() % k];
    SCOPED_TRACE(round);
    message *m = msg(nullptr, b.c_str());
    double expected = reference_ratio(a, b) + FUZZY_CONTEXT_BONUS;
    EXPECT_NEAR(fuzzy_search_goal_function(m, nullptr, a.c_str(), 0.0), expected, 1e-9);
    double bound = (next() % 100) / 100.0;
    double got = fuzzy_search_goal_function(m, nullptr, a.c_str(), bound);
    // Exactness is required only above the bound. At or below it the function may stop early and
    // return any value up to the bound, with 1e-12 allowed for rounding.
    if (expected > bound)
      EXPECT_NEAR(got, expected, 1e-9);
    else
      EXPECT_LE(got, bound + 1e-12);
    message_free(m);
  }
}

TEST(FuzzyGoal, BoundOnlyAllowsEarlyStopBelowIt) {
  std::string a = "The file %s could not be opened for reading";
  std::string b = "The file %s could not be opened for writing";
  message *m = msg(nullptr, b.c_str());
  double exact = reference_ratio(a, b) + FUZZY_CONTEXT_BONUS;
  // The strings share 40 of their 43 bytes in order, so the ratio is 80 / 86, about 0.93, well
  // above 0.6.
  EXPECT_NEAR(fuzzy_search_goal_function(m, nullptr, a.c_str(), 0.6), exact, 1e-9);
  // Above the true value: any result not above the bound will do.
  EXPECT_LE(fuzzy_search_goal_function(m, nullptr, a.c_str(), 0.99), 0.99);
  message_free(m);
  message *s = msg(nullptr, "ab");
  // Two bytes against sixteen reach at most 4 / 18, about 0.22, so the lengths alone settle that
  // the bound is missed.
  EXPECT_LE(fuzzy_search_goal_function(s, nullptr, "abcdefghijklmnop", 0.6), 0.6);
  message_free(s);
}

TEST(FuzzyGoal, ContextBreaksTies) {
  message *same = msg("menu", "Open");
  message *other = msg("dialog", "Open");
  message *none = msg(nullptr, "Open");
  // A candidate without a context earns the bonus just as one with the same context does; only
  // "dialog" against "menu" goes without it.
  double w_same = fuzzy_search_goal_function(same, "menu", "Open", 0.0);
  double w_other = fuzzy_search_goal_function(other, "menu", "Open", 0.0);
  double w_none = fuzzy_search_goal_function(none, "menu", "Open", 0.0);
  EXPECT_DOUBLE_EQ(w_same, 1.0 + FUZZY_CONTEXT_BONUS);
  EXPECT_DOUBLE_EQ(w_none, 1.0 + FUZZY_CONTEXT_BONUS);
  EXPECT_DOUBLE_EQ(w_other, 1.0);
  // A candidate with another context must beat the bound by its own merit.
  EXPECT_LE(fuzzy_search_goal_function(other, "menu", "Open", w_other), w_other);
  message_free(same);
  message_free(other);
  message_free(none);
}

TEST(FuzzyGoal, ReentrantAcrossThreads) {
  std::string base(2000, 'a');
  for (size_t i = 0; i < base.size(); i += 7) base[i] = 'b';
  std::string other = base;
  for (size_t i = 0; i < other.size(); i += 13) other[i] = 'c';
  message *m = msg(nullptr, other.c_str());
  double expected = fuzzy_search_goal_function(m, nullptr, base.c_str(), 0.0);
  std::vector<std::thread> threads;
  std::vector<double> got(8);
  // Each thread writes only its own element of got, which has its full size before the first
  // thread starts. t is captured by value because the loop goes on changing it.
  for (int t = 0; t < 8; t++)
    threads.emplace_back([&, t] {
      for (int k = 0; k < 5; k++)
        got[t] = fuzzy_search_goal_function(m, nullptr, base.c_str(), 0.0);
    });
  for (auto &t : threads) t.join();
  for (double g : got) EXPECT_DOUBLE_EQ(g, expected);
  message_free(m);
}

}  // namespace
