// The locale alias lookup: case, long lines, lines without value, and the
// lazy reading of the path's directories.
#include <gtest/gtest.h>

#include <string>

#include "src/pocreate/localealias.h"
#include "tests/harness/harness.h"

namespace {

std::string lookup(const char *name) {
  const char *v = _nl_expand_alias(name);
  return v != nullptr ? v : "(none)";
}

TEST(LocaleAlias, LinesOfOneFile) {
  harness::temp_dir dir;
  std::string long_alias(450, 'x');
  dir.write("a/locale.alias",
            "# comment\n"
            "\n"
            "  francais \t fr_FR.ISO-8859-1  trailing words\n"
            "novalue\n"
            "   #indented comment\n" +
                std::string(390, 'p') + " value_cut_at_399_chars_is_kept_until_there\n" +
                long_alias +
                " hidden_value\n"
                "after_long de_DE\n");
  locale_alias_path_reset(dir.file("a").c_str());
  EXPECT_EQ(lookup("francais"), "fr_FR.ISO-8859-1");
  EXPECT_EQ(lookup("FrAnCaIs"), "fr_FR.ISO-8859-1");
  EXPECT_EQ(lookup("novalue"), "(none)");
  EXPECT_EQ(lookup("trailing"), "(none)");
  // The buffer holds 399 characters: the value is cut there, and the rest
  // of the line does not become a line of its own.
  EXPECT_EQ(lookup(std::string(390, 'p').c_str()), "value_cu");
  EXPECT_EQ(lookup("value_cut_at_399_chars_is_kept_until_there"), "(none)");
  EXPECT_EQ(lookup(long_alias.substr(0, 399).c_str()), "(none)");
  EXPECT_EQ(lookup("hidden_value"), "(none)");
  EXPECT_EQ(lookup("after_long"), "de_DE");
}

TEST(LocaleAlias, DirectoriesAreReadInOrderAndOnce) {
  harness::temp_dir dir;
  dir.write("one/locale.alias", "deutsch de_DE.ISO-8859-1\n");
  dir.write("two/locale.alias", "deutsch de_AT.UTF-8\nnederlands nl_NL\n");
  std::string path = "::" + dir.file("missing") + ":" + dir.file("one") + "::" + dir.file("two");
  locale_alias_path_reset(path.c_str());
  // Found in the first directory: the earlier file wins.
  EXPECT_EQ(lookup("deutsch"), "de_DE.ISO-8859-1");
  // A name of the second file only.
  EXPECT_EQ(lookup("nederlands"), "nl_NL");
  // Both files have been read; what they say now is not read again.
  dir.write("one/locale.alias", "deutsch de_DE.ISO-8859-1\nlater fr_FR\n");
  EXPECT_EQ(lookup("later"), "(none)");
  EXPECT_EQ(lookup("deutsch"), "de_DE.ISO-8859-1");
}

TEST(LocaleAlias, ManyPairsSurviveTheTableGrowing) {
  harness::temp_dir dir;
  std::string text;
  for (int i = 0; i < 3000; i++)
    text += "alias" + std::to_string(i) + " value" + std::to_string(i) + "\n";
  dir.write("d/locale.alias", text);
  locale_alias_path_reset(dir.file("d").c_str());
  const char *first = _nl_expand_alias("alias0");
  ASSERT_NE(first, nullptr);
  for (int i : {0, 99, 100, 101, 1024, 2999})
    EXPECT_EQ(lookup(("ALIAS" + std::to_string(i)).c_str()), "value" + std::to_string(i));
  EXPECT_STREQ(first, "value0");
}

}  // namespace
