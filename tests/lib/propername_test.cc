#include <gtest/gtest.h>

#include <clocale>
#include <functional>

#include "lib/propername.h"
#include "tests/lib/process_state.h"

namespace {
using process_state_test::in_child;
using process_state_test::scoped_locale;
}  // namespace

TEST(AuthorNames, NoTranslationGivesTheArgumentItself) {
  const char *name = "Jane Doe";
  EXPECT_EQ(proper_name(name), name);
}

TEST(AuthorNames, Utf8SpellingWhereTheLocaleCanShowIt) {
  const char *ascii = "Francois Lemaire";
  const char *utf8 = "Fran\xc3\xa7ois Lemaire";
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
      {"Jana Novak", "Jana Novak", true},
      {"Jana Novak (\xd0\x91\xd1\x80\xd1\x83\xd0\xbd\xd0\xbe)", "Jana Novak", true},
      {"xJana Novak", "Jana Novak", false},
      {"Jana Novak2", "Jana Novak", false},
      {"Jana Novakx and Jana Novak", "Jana Novak", true},  // second occurrence
      {"Jana Novak", "  Jana Novak \t", true},             // sub is trimmed
      {"Jana", "Jana Novak", false},
      {"", "x", false},
      // A candidate right after a failed one still has a letter before it.
      {"aaa", "aa", false},
      {"aaa aa", "aa", true},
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

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "libmoro/libmoro.h"
#include "tests/harness/harness.h"
#include "tests/libmoro/mo_builder.h"

namespace {
// A minimal MO file: the header entry and ENTRIES, sorted, no hash table.
std::string mo_file(const std::map<std::string, std::string> &entries) {
  mo_test::builder b;
  b.with_hash = false;
  b.entries.assign(entries.begin(), entries.end());
  b.entries.push_back({"", "Content-Type: text/plain; charset=UTF-8\n"});
  return b.build();
}

}  // namespace

TEST(AuthorNames, WithTranslations) {
  harness::temp_dir d;
  d.write("xx/LC_MESSAGES/names.mo",
          mo_file({
              {"Otto Berger", "Otto Berger (\xd0\xa3\xd0\xbb\xd1\x8c\xd1\x80\xd0\xb8\xd1\x85)"},
              {"Jana Novak", "\xd0\x91\xd1\x80\xd1\x83\xd0\xbd\xd0\xbe"},
              {"Jane Doe", "XJane Doe"},
              {"Francois Lemaire", "Francois Lemaire"},
              {"Jose Perez", "\xd0\xa5\xd0\xbe\xd1\x81\xd0\xb5 (Jos\xc3\xa9 P\xc3\xa9rez)"},
          }));
  struct {
    const char *ascii, *utf8, *expected;
  } cases[] = {
      // The name is a word of the translation: the translation alone.
      {"Otto Berger", nullptr, "Otto Berger (\xd0\xa3\xd0\xbb\xd1\x8c\xd1\x80\xd0\xb8\xd1\x85)"},
      // Not contained: the given name follows in parentheses.
      {"Jana Novak", nullptr, "\xd0\x91\xd1\x80\xd1\x83\xd0\xbd\xd0\xbe (Jana Novak)"},
      // Contained only inside a longer word.
      {"Jane Doe", nullptr, "XJane Doe (Jane Doe)"},
      // A translation repeating the ASCII spelling counts as none.
      {"Francois Lemaire", "Fran\xc3\xa7ois Lemaire", "Fran\xc3\xa7ois Lemaire"},
      // Containing the UTF-8 spelling but not the ASCII one.
      {"Jose Perez", "Jos\xc3\xa9 P\xc3\xa9rez",
       "\xd0\xa5\xd0\xbe\xd1\x81\xd0\xb5 (Jos\xc3\xa9 P\xc3\xa9rez)"},
  };
  for (auto &c : cases) {
    std::string r = in_child([&] {
      if (setlocale(LC_ALL, "C.UTF-8") == nullptr) return std::string("<no C.UTF-8>");
      setenv("LANGUAGE", "xx", 1);
      libmoro_bindtextdomain("names", d.path().c_str());
      libmoro_textdomain("names");
      return std::string(c.utf8 != nullptr ? proper_name_utf8(c.ascii, c.utf8)
                                           : proper_name(c.ascii));
    });
    EXPECT_EQ(r, c.expected) << c.ascii;
  }
}
