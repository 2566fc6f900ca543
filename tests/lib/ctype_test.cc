/*
 * Checks the ASCII-only character and string helpers, whose answers must not vary with the locale.
 * The class tests run the predicates over bytes outside ASCII and then compare them with the
 * standard functions on codes 0 to 127. The string tests cover case-insensitive comparison, with
 * and without a length limit, and plain substring search.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

#include "lib/c-ctype.h"
#include "lib/c-strcase.h"
#include "lib/c-strstr.h"

TEST(AsciiClasses, HighBytesAndEofAreInNoClass) {
  for (int c : {0xE9, 0x80, 0xFF, EOF}) {
    EXPECT_FALSE(c_isalpha(c)) << c;
    EXPECT_FALSE(c_isalnum(c)) << c;
    EXPECT_FALSE(c_ispunct(c)) << c;
    EXPECT_FALSE(c_isprint(c)) << c;
    EXPECT_FALSE(c_isgraph(c)) << c;
    EXPECT_FALSE(c_isspace(c)) << c;
    EXPECT_FALSE(c_iscntrl(c)) << c;
    EXPECT_FALSE(c_isascii(c)) << c;
    EXPECT_EQ(c_tolower(c), c);
    EXPECT_EQ(c_toupper(c), c);
  }
}

TEST(AsciiClasses, AgreeWithTheCLocaleOnAscii) {
  // The standard functions follow the current locale, so it is pinned here. They may return any
  // nonzero value for true, hence the !! in the comparisons.
  setlocale(LC_ALL, "C");
  for (int c = 0; c < 128; c++) {
    EXPECT_EQ(c_isalnum(c), !!isalnum(c)) << c;
    EXPECT_EQ(c_isalpha(c), !!isalpha(c)) << c;
    EXPECT_EQ(c_isblank(c), !!isblank(c)) << c;
    EXPECT_EQ(c_iscntrl(c), !!iscntrl(c)) << c;
    EXPECT_EQ(c_isdigit(c), !!isdigit(c)) << c;
    EXPECT_EQ(c_isgraph(c), !!isgraph(c)) << c;
    EXPECT_EQ(c_islower(c), !!islower(c)) << c;
    EXPECT_EQ(c_isprint(c), !!isprint(c)) << c;
    EXPECT_EQ(c_ispunct(c), !!ispunct(c)) << c;
    EXPECT_EQ(c_isspace(c), !!isspace(c)) << c;
    EXPECT_EQ(c_isupper(c), !!isupper(c)) << c;
    EXPECT_EQ(c_isxdigit(c), !!isxdigit(c)) << c;
    EXPECT_EQ(c_tolower(c), tolower(c)) << c;
    EXPECT_EQ(c_toupper(c), toupper(c)) << c;
  }
  // These codes sit directly outside A-Z (65 to 90) and a-z (97 to 122), where an off-by-one range
  // check would convert them.
  for (int c : {64, 91, 96, 123}) {
    EXPECT_EQ(c_tolower(c), c);
    EXPECT_EQ(c_toupper(c), c);
  }
}

static int sign(int v) { return (v > 0) - (v < 0); }

TEST(AsciiCase, Compare) {
  struct {
    // Bytes from 0x80 up are not case-folded, so 0xC9 sorts before 0xE9. In the last row the
    // letters tie and 0xFF must beat 0x01, which needs an unsigned comparison.
    const char *a, *b;
    int expected;
  } cases[] = {
      {"UTF-8", "utf-8", 0}, {"abc", "abd", -1},   {"ab", "abc", -1},     {"Z", "a", 1},
      {"", "", 0},           {"\xc9", "\xe9", -1}, {"a\xff", "A\x01", 1},
  };
  for (auto &c : cases) EXPECT_EQ(sign(c_strcasecmp(c.a, c.b)), c.expected) << c.a << " " << c.b;
  const char *same = "x";
  EXPECT_EQ(c_strcasecmp(same, same), 0);
}

TEST(AsciiCase, CompareBounded) {
  // Twelve bytes end just before the colon, so the rest of the header is not compared.
  EXPECT_EQ(c_strncasecmp("Content-Type: x", "content-type", 12), 0);
  EXPECT_NE(c_strncasecmp("Content-Typo", "content-type", 12), 0);
  EXPECT_EQ(c_strncasecmp("abc", "xyz", 0), 0);
  EXPECT_LT(c_strncasecmp("ab", "abc", 5), 0);
  EXPECT_EQ(c_strncasecmp("ab", "AB", 5), 0);
}

TEST(AsciiSearch, ByteWise) {
  const char *h = "Plural-Forms: nplurals=2;";
  EXPECT_EQ(c_strstr(h, "nplurals"), h + 14);
  EXPECT_EQ(c_strstr(h, ""), h);
  EXPECT_EQ(c_strstr(h, "Nplurals"), nullptr);
  EXPECT_EQ(c_strstr("", "a"), nullptr);
}
