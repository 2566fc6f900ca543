/*
 * Checks the language table's lookups in both directions, from English name to code and from
 * locale code back to name, then the table's own contents, and finally the plural count read from
 * a catalog header. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/common/lang-table.h"
#include "src/common/plural-count.h"

namespace {

std::string code_of(const char *name) {
  // A failed lookup gives null, which must not reach the std::string constructor, so it becomes a
  // marker that the cases can compare.
  const char *c = language_code_of_english_name(name, strlen(name));
  return c ? c : "(none)";
}

TEST(LanguageTable, EnglishNameToCode) {
  struct {
    const char *name, *code;
  } cases[] = {
      {"Chinese (traditional)", "zh_TW"},
      {"Chinese", "zh"},
      {"Austrian", "de_AT"},
      {"French", "fr"},
      {"(Afan) Oromo", "om"},
      {"Paez", "pbb"},
      {"Zapotec", "zap"},
      {"french", "(none)"},
      {"Fren", "(none)"},
      {"", "(none)"},
  };
  for (const auto &c : cases) EXPECT_EQ(code_of(c.name), c.code) << c.name;
  // Only the given length counts.
  EXPECT_STREQ(language_code_of_english_name("French <fr@li.org>", 6), "fr");
}

TEST(LanguageTable, CodeToEnglishName) {
  EXPECT_STREQ(language_english_name("kok", "kok"), "Konkani");
  // The full locale is matched before the bare language: pt_BR has its own name, while pt_PT falls
  // back to that of pt.
  EXPECT_STREQ(language_english_name("pt_BR", "pt"), "Brazilian Portuguese");
  EXPECT_STREQ(language_english_name("pt_PT", "pt"), "Portuguese");
  EXPECT_EQ(language_english_name("xx_YY", "xx"), nullptr);
}

TEST(LanguageTable, PlainAsciiNamesAndExpectedSizes) {
  EXPECT_EQ(language_table_size, 269u);
  EXPECT_EQ(language_variant_table_size, 8u);
  // The cast matters where char is signed: a byte such as 0xC3 would be negative and pass the
  // comparison.
  for (size_t i = 0; i < language_table_size; i++)
    for (const char *p = language_table[i].english; *p; p++)
      EXPECT_LT((unsigned char)*p, 0x80) << language_table[i].code;
}

TEST(PluralCount, FromHeader) {
  EXPECT_EQ(get_plural_count("Content-Type: text/plain; charset=UTF-8\n"
                             "Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n==2 ? 1 : 2);\n"),
            3u);
  EXPECT_EQ(get_plural_count("Plural-Forms: nplurals=1; plural=0;\n"), 1u);
  // Without a Plural-Forms field, or without a header, the count is 2.
  EXPECT_EQ(get_plural_count("Content-Type: text/plain; charset=UTF-8\n"), 2u);
  EXPECT_EQ(get_plural_count(nullptr), 2u);
}

}  // namespace
