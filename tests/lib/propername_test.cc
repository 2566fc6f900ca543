#include <gtest/gtest.h>

#include <clocale>

#include "lib/propername.h"

namespace {
class scoped_locale {
 public:
  explicit scoped_locale(const char *name) { ok_ = setlocale(LC_ALL, name) != nullptr; }
  ~scoped_locale() { setlocale(LC_ALL, "C"); }
  bool ok() const { return ok_; }

 private:
  bool ok_;
};
}  // namespace

TEST(AuthorNames, NoTranslationGivesTheArgumentItself) {
  const char *name = "Jane Doe";
  EXPECT_EQ(proper_name(name), name);
}

TEST(AuthorNames, Utf8SpellingWhereTheLocaleCanShowIt) {
  const char *ascii = "Francois Pinard";
  const char *utf8 = "Fran\xc3\xa7ois Pinard";
  {
    scoped_locale c("C");
    EXPECT_EQ(proper_name_utf8(ascii, utf8), ascii);
  }
  {
    scoped_locale u("C.UTF-8");
    ASSERT_TRUE(u.ok());
    EXPECT_EQ(proper_name_utf8(ascii, utf8), utf8);
  }
}

TEST(AuthorNames, WordBoundedSearch) {
  struct {
    const char *string, *sub;
    bool expected;
  } cases[] = {
      {"Bruno Haible", "Bruno Haible", true},
      {"Bruno Haible (\xd0\x91\xd1\x80\xd1\x83\xd0\xbd\xd0\xbe)", "Bruno Haible", true},
      {"xBruno Haible", "Bruno Haible", false},
      {"Bruno Haible2", "Bruno Haible", false},
      {"Bruno Haiblex and Bruno Haible", "Bruno Haible", true},  // second occurrence
      {"Bruno Haible", "  Bruno Haible \t", true},                 // sub is trimmed
      {"Bruno", "Bruno Haible", false},
      {"", "x", false},
  };
  for (const char *loc : {"C", "C.UTF-8"}) {
    scoped_locale l(loc);
    ASSERT_TRUE(l.ok());
    for (auto &c : cases)
      EXPECT_EQ(mbsstr_trimmed_wordbounded(c.string, c.sub), c.expected)
          << loc << ": [" << c.string << "] [" << c.sub << "]";
  }
  scoped_locale u("C.UTF-8");
  // A non-ASCII letter right after the match is part of the word.
  EXPECT_FALSE(mbsstr_trimmed_wordbounded("Jos\xc3\xa9", "Jos"));
  EXPECT_TRUE(mbsstr_trimmed_wordbounded("\xc2\xbbJos\xc2\xab", "Jos"));
}
