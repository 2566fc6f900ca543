/*
 * Tests substring search, length, iteration and trimming on multibyte strings. Search results are
 * turned into byte offsets and compared with fixed answers or with a plain byte search. Many
 * checks run first in the locale the process starts with and again under a scoped UTF-8 locale,
 * since the functions decode text by the current locale. The fixed inputs include invalid bytes,
 * unfinished characters and embedded NULs.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <random>
#include <string>

#include "lib/mbiter.h"
#include "lib/mbslen.h"
#include "lib/mbsstr.h"
#include "lib/mbuiter.h"
#include "lib/strnlen1.h"
#include "lib/trim.h"
#include "tests/harness/harness.h"
#include "tests/lib/process_state.h"

namespace {
using process_state_test::scoped_locale;

// Gives a byte offset, not a character count, or -1 for no match, so that it can be compared
// directly with plain_offset.
long find_offset(const std::string &h, const std::string &n) {
  const char *r = mbsstr(h.c_str(), n.c_str());
  return r == nullptr ? -1 : r - h.c_str();
}

long plain_offset(const std::string &h, const std::string &n) {
  size_t r = h.find(n);
  return r == std::string::npos ? -1 : (long)r;
}

// Strings made mostly of "a" give many long partial matches, which is where a search can restart
// at the wrong place. Only ASCII is generated, so a byte search is a valid reference in UTF-8 too.
// The seed is fixed to make failures repeatable.
void cross_check_random(unsigned seed) {
  std::mt19937 rng(seed);
  for (int iter = 0; iter < 3000; iter++) {
    std::string h, n;
    // Haystacks have 0 to 79 characters and needles 1 to 14, so a needle may be longer than its
    // haystack.
    int hl = rng() % 80, nl = 1 + rng() % 14;
    for (int i = 0; i < hl; i++) h += "ab"[rng() % 100 < 85 ? 0 : 1];
    for (int i = 0; i < nl; i++) n += "ab"[rng() % 100 < 85 ? 0 : 1];
    ASSERT_EQ(find_offset(h, n), plain_offset(h, n)) << h << " / " << n;
  }
}
}  // namespace

TEST(MultibyteSearch, EmptyNeedleAndHaystack) {
  const char *h = "abc";
  EXPECT_EQ(mbsstr(h, ""), h);
  EXPECT_EQ(mbsstr("", "a"), nullptr);
  const char *e = "";
  EXPECT_EQ(mbsstr(e, ""), e);
}

TEST(MultibyteSearch, SwitchToKmpGivesSameAnswer) {
  // Every start before the match agrees for nine characters and fails on the tenth. The only match
  // begins at 1000 - 9 = 991.
  std::string needle = std::string(9, 'a') + "b";
  std::string hay = std::string(1000, 'a') + "b";
  EXPECT_EQ(find_offset(hay, needle), 991);
  EXPECT_EQ(find_offset(std::string(1000, 'a'), needle), -1);
  // One-byte needles and needles that never get past the first byte.
  EXPECT_EQ(find_offset(std::string(500, 'a') + "b", "b"), 500);
  scoped_locale utf8("C.UTF-8");
  ASSERT_TRUE(utf8.ok());
  EXPECT_EQ(find_offset(hay, needle), 991);
  std::string uneedle, uhay;
  for (int i = 0; i < 9; i++) uneedle += "\xc3\xa9";
  uneedle += "b";
  for (int i = 0; i < 1000; i++) uhay += "\xc3\xa9";
  uhay += "b";
  // The match is again at character 991, but each character before it takes two bytes.
  EXPECT_EQ(find_offset(uhay, uneedle), 991 * 2);
}

TEST(MultibyteSearch, RandomCrossCheck) {
  cross_check_random(1);
  scoped_locale utf8("C.UTF-8");
  ASSERT_TRUE(utf8.ok());
  cross_check_random(2);
}

TEST(MultibyteSearch, KmpDirect) {
  const char *r = nullptr;
  // The return value tells whether the search could run; the answer arrives through the pointer,
  // null for no match. Here "abcab" matches at offset 2 and then fails, and its ending "ab" is
  // reused as the start of the match at offset 5.
  ASSERT_TRUE(knuth_morris_pratt("xxabcabcabd", "abcabd", 6, &r));
  EXPECT_STREQ(r, "abcabd");
  ASSERT_TRUE(knuth_morris_pratt("xyz", "y", 1, &r));
  EXPECT_STREQ(r, "yz");
  ASSERT_TRUE(knuth_morris_pratt("xyz", "q", 1, &r));
  EXPECT_EQ(r, nullptr);
  // A needle long enough for a heap table.
  std::string n(3000, 'a');
  n += 'b';
  std::string h = std::string(5000, 'a') + "b";
  ASSERT_TRUE(knuth_morris_pratt(h.c_str(), n.c_str(), n.size(), &r));
  // The match needs the last 3000 of the 5000 letters, so it starts at 2000.
  EXPECT_EQ(r, h.c_str() + 2000);
}

TEST(MultibyteSearch, MatchesOnlyAtCharacterBoundaries) {
  // In Shift_JIS the second byte of katakana A (0x83 0x41) is the letter A.
  std::string hay = "x\x83\x41y";
  EXPECT_EQ(find_offset(hay, "A"), 2);  // single-byte locale: any byte position
  std::string dir = harness::make_locale("ja_JP.SHIFT_JIS");
  if (dir.empty()) GTEST_SKIP() << "no Shift_JIS locale";
  // glibc looks in LOCPATH when a locale is loaded, so the variable is needed only around the
  // switch.
  setenv("LOCPATH", dir.c_str(), 1);
  scoped_locale sjis("ja_JP.SHIFT_JIS");
  unsetenv("LOCPATH");
  if (!sjis.ok()) GTEST_SKIP() << "Shift_JIS locale not loadable";
  EXPECT_EQ(find_offset(hay, "A"), -1);
  // The "A" at offset 2 is the tail of a two-byte character and is passed over; the appended one
  // at 4 is a character of its own.
  EXPECT_EQ(find_offset(hay + "A", "A"), 4);
  EXPECT_EQ(find_offset(hay, "\x83\x41y"), 1);
  EXPECT_EQ(mbslen(hay.c_str()), 3u);
}

TEST(MultibyteLength, InvalidAndIncompleteBytes) {
  EXPECT_EQ(mbslen("abc"), 3u);
  scoped_locale utf8("C.UTF-8");
  ASSERT_TRUE(utf8.ok());
  // The literal is split because "b" is a hex digit and would extend the escape before it.
  EXPECT_EQ(mbslen("a\xc3\xa9"
                   "b"),
            3u);
  EXPECT_EQ(mbslen("a\xff"
                   "b"),
            3u);                        // invalid byte in the middle
  EXPECT_EQ(mbslen("ab\xe2\x82"), 3u);  // incomplete tail counts once
  EXPECT_EQ(mbslen(""), 0u);
}

TEST(MultibyteIterators, BoundedIteratorStepsOverNul) {
  scoped_locale utf8("C.UTF-8");
  ASSERT_TRUE(utf8.ok());
  // Subtracting one from the size drops the implicit terminator but keeps the embedded NUL,
  // leaving five bytes that form four characters.
  const char s[] = "\xc3\xa9\0x\xff";
  mbiter it;
  std::vector<size_t> lengths;
  std::vector<bool> valid;
  for (mbiter_init(it, s, s + sizeof s - 1); mbiter_avail(it); mbiter_advance(it)) {
    lengths.push_back(mbiter_cur(it).length);
    valid.push_back(mbiter_cur(it).valid);
  }
  EXPECT_EQ(lengths, (std::vector<size_t>{2, 1, 1, 1}));
  EXPECT_EQ(valid, (std::vector<bool>{true, true, true, false}));
  // A copied character that owns its bytes keeps them.
  mbchar a, b;
  memcpy(a.copy_room, "\xc3\xa9", 2);
  a.ptr = a.copy_room;
  a.length = 2;
  a.valid = true;
  a.wc = 0xe9;
  // The copy must point into its own storage; keeping the source's pointer would tie it to the
  // lifetime of the original.
  mb_copy(&b, &a);
  EXPECT_EQ(b.ptr, b.copy_room);
  EXPECT_TRUE(mb_equal(a, b));
}

TEST(Strnlen1, CountsTheNul) {
  EXPECT_EQ(strnlen1("abc", 10), 4u);
  // The limit is reached before the NUL, so only the two bytes examined are counted.
  EXPECT_EQ(strnlen1("abc", 2), 2u);
  EXPECT_EQ(strnlen1("", 5), 1u);
}

TEST(Trim, BothModes) {
  struct {
    const char *s;
    int how;
    const char *expected;
  } cases[] = {
      {"  a b  ", TRIM_BOTH, "a b"},
      {"  a b  ", TRIM_LEADING, "a b  "},
      {"  a b  ", TRIM_TRAILING, "  a b"},
      {" \t\n ", TRIM_BOTH, ""},
      {" \t\n ", TRIM_LEADING, ""},
      {" \t\n ", TRIM_TRAILING, ""},
      {"", TRIM_BOTH, ""},
      {"x", TRIM_BOTH, "x"},
  };
  // Running the same table in both locales covers single-byte and multibyte text.
  for (const char *loc : {"C", "C.UTF-8"}) {
    scoped_locale l(loc);
    ASSERT_TRUE(l.ok());
    for (auto &c : cases) {
      char *r = trim2(c.s, c.how);
      EXPECT_STREQ(r, c.expected) << loc << " [" << c.s << "] " << c.how;
      free(r);
    }
  }
  scoped_locale utf8("C.UTF-8");
  // U+3000 IDEOGRAPHIC SPACE is white space; an invalid byte is not.
  char *r = trim2("\xe3\x80\x80name\xe3\x80\x80", TRIM_BOTH);
  EXPECT_STREQ(r, "name");
  free(r);
  r = trim2(" name\xff ", TRIM_BOTH);
  EXPECT_STREQ(r, "name\xff");
  free(r);
}
