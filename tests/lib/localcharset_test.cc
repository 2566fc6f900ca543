#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <langinfo.h>
#include <string>

#include "lib/localcharset.h"
#include "tests/harness/harness.h"
#include "tests/lib/process_state.h"

namespace {
// The alias table is read once per process, so each case runs in a child.
using process_state_test::in_child;

std::string charset_with_dir(const std::string &dir, const char *locale = "C") {
  return in_child([&] {
    if (dir == "<unset>")
      unsetenv("CHARSETALIASDIR");
    else
      setenv("CHARSETALIASDIR", dir.c_str(), 1);
    setlocale(LC_ALL, locale);
    return std::string(locale_charset());
  });
}
}  // namespace

TEST(LocaleCharset, AliasFileLookup) {
  harness::temp_dir d;
  d.write("charset.alias",
          "# platform names to canonical ones\n"
          "\n"
          "ANSI_X3.4-1968 ASCII-SPECIAL\n"
          "   \t\n"
          "* UTF-8\n");
  harness::temp_dir star;
  star.write("charset.alias", "* UTF-8\n");
  harness::temp_dir empty;

  const std::string platform = in_child([] {
    setlocale(LC_ALL, "C");
    return std::string(nl_langinfo(CODESET));
  });
  // A pair listed before "*" wins for its own alias.
  EXPECT_EQ(charset_with_dir(d.path()), "ASCII-SPECIAL");
  EXPECT_EQ(charset_with_dir(d.path() + "/"), "ASCII-SPECIAL");
  // "*" matches every code set.
  EXPECT_EQ(charset_with_dir(star.path()), "UTF-8");
  EXPECT_EQ(charset_with_dir(star.path(), "C.UTF-8"), "UTF-8");
  EXPECT_EQ(charset_with_dir(d.path(), "C.UTF-8"), "UTF-8");
  // No file: the platform's own name.
  EXPECT_EQ(charset_with_dir(empty.path()), platform);
  // An empty CHARSETALIASDIR is ignored (the build's library directory).
  EXPECT_EQ(charset_with_dir(""), charset_with_dir("<unset>"));
}

TEST(LocaleCharset, LongWordsAndTruncatedPairs) {
  harness::temp_dir d;
  // A 60-byte word is read as 50 bytes and a 10-byte word; the dangling
  // last word makes no pair.
  std::string longword(60, 'L');
  d.write("charset.alias", longword + " ANSI_X3.4-1968 CANON\nlonely\n");
  // Pairs: (50 L, 10 L), (ANSI_X3.4-1968, CANON)
  EXPECT_EQ(charset_with_dir(d.path()), "CANON");
}

TEST(LocaleCharset, SymlinkedAliasFileIsNotFollowed) {
  harness::temp_dir real, linked;
  real.write("charset.alias", "* FROM-LINK\n");
  ASSERT_EQ(symlink(real.file("charset.alias").c_str(), linked.file("charset.alias").c_str()), 0);
  EXPECT_EQ(charset_with_dir(real.path()), "FROM-LINK");
  EXPECT_NE(charset_with_dir(linked.path()), "FROM-LINK");
}

TEST(LocaleCharset, ChangesAfterFirstReadHaveNoEffect) {
  harness::temp_dir a, b;
  a.write("charset.alias", "* FIRST\n");
  b.write("charset.alias", "* SECOND\n");
  std::string r = in_child([&] {
    setenv("CHARSETALIASDIR", a.path().c_str(), 1);
    std::string first = locale_charset();
    setenv("CHARSETALIASDIR", b.path().c_str(), 1);
    return first + "," + locale_charset();
  });
  EXPECT_EQ(r, "FIRST,FIRST");
}
