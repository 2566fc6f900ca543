// Plural formulas: parsing, evaluation for the common languages, the header
// defaults, and the checks of an expression against nplurals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "libtralatosrc/format.h"
#include "libtralatosrc/plural-exp.h"
#include "libtralatosrc/read-catalog.h"

namespace {

// Returns null for a language the table lacks; the caller must check before parsing.
const char *value_of(const char *lang) {
  for (size_t i = 0; i < plural_table_size; i++)
    if (strcmp(plural_table[i].lang, lang) == 0) return plural_table[i].value;
  return nullptr;
}

TEST(PluralExpression, CommonLanguagesChooseTheRightForm) {
  struct {
    const char *lang;
    unsigned long nplurals;
    // forms for n = 0, 1, 2, 3, 5, 11, 21, 22, 25, 101, 111, 112
    const char *forms;
  } cases[] = {
      {"ja", 1, "000000000000"}, {"de", 2, "101111111111"}, {"fr", 2, "001111111111"},
      {"ru", 3, "201122012022"}, {"pl", 3, "201122212222"}, {"cs", 3, "201122222222"},
      {"lt", 3, "201112011022"}, {"lv", 3, "201111011011"}, {"ga", 3, "201222222222"},
      {"sl", 4, "301233333033"}, {"is", 2, "101111011011"}, {"ar", 6, "012334444544"},
      {"ro", 3, "101111222111"},
  };
  // Position k here goes with digit k of forms. For "ru", "201122012022" says 0 takes form 2, 1
  // form 0, 2 and 3 form 1, 5 and 11 form 2, and 21 form 0 again.
  const unsigned long ns[] = {0, 1, 2, 3, 5, 11, 21, 22, 25, 101, 111, 112};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.lang);
    const char *value = value_of(c.lang);
    ASSERT_NE(value, nullptr);
    plural_expression *e = nullptr;
    unsigned long nplurals = 0;
    ASSERT_TRUE(parse_plural_forms(value, &e, &nplurals));
    EXPECT_EQ(nplurals, c.nplurals);
    for (size_t k = 0; k < sizeof ns / sizeof ns[0]; k++) {
      bool error = false;
      EXPECT_EQ(plural_eval(e, ns[k], &error), (unsigned long)(c.forms[k] - '0')) << "n=" << ns[k];
      EXPECT_FALSE(error);
    }
    free_plural_expression(e);
  }
}

TEST(PluralExpression, EveryTableRowIsValid) {
  for (size_t i = 0; i < plural_table_size; i++) {
    SCOPED_TRACE(plural_table[i].lang);
    plural_expression *e = nullptr;
    unsigned long nplurals = 0;
    ASSERT_TRUE(parse_plural_forms(plural_table[i].value, &e, &nplurals));
    // 0 means no complaint: no division by zero and no value at or beyond nplurals was met. The
    // message and the distribution may both be null.
    EXPECT_EQ(check_plural_eval(e, nplurals, nullptr, nullptr), 0);
    free_plural_expression(e);
  }
}

TEST(PluralExpression, SyntaxAndLimits) {
  struct {
    const char *formula;
    bool valid;
  } cases[] = {
      {"n != 1", true},
      {"(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2", true},
      {"!(n % 10)", true},
      {"n >", false},
      {"n ? 1", false},
      {"(n", false},
      {"m != 1", false},
      {"n != 1 junk", false},
      {"99999999999999999999999 > n", false},
      {"", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.formula);
    plural_expression *e = parse_plural_expression(c.formula);
    EXPECT_EQ(e != nullptr, c.valid);
    // Also reached with a null pointer, for the formulas that are refused.
    free_plural_expression(e);
  }
  // Deep nesting is refused instead of exhausting the stack.
  std::string deep = std::string(100000, '(') + "n" + std::string(100000, ')');
  EXPECT_EQ(parse_plural_expression(deep.c_str()), nullptr);
  std::string nots = std::string(100000, '!') + "n";
  EXPECT_EQ(parse_plural_expression(nots.c_str()), nullptr);
  // A sum needs no brackets, but each operator adds a level to a left-associative tree, so a long
  // chain has to be limited too.
  std::string chain = "n";
  for (int i = 0; i < 100000; i++) chain += "+n";
  EXPECT_EQ(parse_plural_expression(chain.c_str()), nullptr);
  // Moderate nesting is fine.
  std::string moderate = std::string(30, '(') + "n" + std::string(30, ')');
  plural_expression *e = parse_plural_expression(moderate.c_str());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(plural_eval(e, 7), 7u);
  free_plural_expression(e);
}

TEST(PluralExpression, DivisionByZeroIsReportedNotRaised) {
  // Both n - n and the literal 0 are zero divisors for any n. The result is 0, and only the flag
  // tells it from a real 0.
  plural_expression *e = parse_plural_expression("n / (n - n) + n % 0");
  ASSERT_NE(e, nullptr);
  bool error = false;
  EXPECT_EQ(plural_eval(e, 5, &error), 0u);
  EXPECT_TRUE(error);
  free_plural_expression(e);
}

TEST(PluralExpression, PluralFormsValues) {
  plural_expression *e = nullptr;
  unsigned long n = 0;
  // Leading blanks and the final semicolon are accepted. For n = 0 neither n%10==1 nor n holds,
  // which leaves form 2.
  EXPECT_TRUE(parse_plural_forms(" nplurals=3; plural=n%10==1 ? 0 : n ? 1 : 2;", &e, &n));
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(plural_eval(e, 0), 2u);
  free_plural_expression(e);
  // Both parts are required, and nplurals must be a number from 1 up to some limit. On failure e
  // stays null, so there is nothing to free.
  for (const char *bad :
       {"nplurals=0; plural=0;", "plural=n != 1;", "nplurals=2;", "nplurals=two; plural=n != 1;",
        "nplurals=2; plural=n !=;", "nplurals=100000000000; plural=0;"}) {
    SCOPED_TRACE(bad);
    e = nullptr;
    EXPECT_FALSE(parse_plural_forms(bad, &e, &n));
    EXPECT_EQ(e, nullptr);
  }
}

TEST(PluralExpression, ExtractFallsBackToTwoForms) {
  const plural_expression *e = nullptr;
  unsigned long n = 0;
  extract_plural_expression(nullptr, &e, &n);
  // The fallback is the shared germanic_plural object itself, as the address shows, so it must not
  // be freed.
  EXPECT_EQ(e, &germanic_plural);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(plural_eval(e, 1), 0u);
  EXPECT_EQ(plural_eval(e, 0), 1u);
  extract_plural_expression("Content-Type: text/plain; charset=UTF-8\n", &e, &n);
  EXPECT_EQ(e, &germanic_plural);
  // The count 3 is readable but the formula is not. Formula and count fall back together, because
  // a two-form formula would not fit three forms.
  extract_plural_expression("Plural-Forms: nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : (;\n", &e, &n);
  EXPECT_EQ(e, &germanic_plural);
  EXPECT_EQ(n, 2u);
  extract_plural_expression(
      "Project-Id-Version: x\nPlural-Forms: nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;\n", &e, &n);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(plural_eval(e, 2), 1u);
  EXPECT_EQ(plural_eval(e, 7), 2u);
}

int reports = 0;
void counting_xerror(int, const message *, const char *, size_t, size_t, int, const char *) {
  reports++;
}

TEST(PluralExpression, EvalCheckAndDistribution) {
  // po_xerror is global to the process, so it is put back at the end.
  auto saved = po_xerror;
  po_xerror = counting_xerror;
  reports = 0;
  // Only n = 0 reaches form 2: other values take form 0 or 1.
  plural_expression *e = parse_plural_expression("n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2");
  ASSERT_NE(e, nullptr);
  plural_distribution d;
  EXPECT_EQ(check_plural_eval(e, 3, nullptr, &d), 0);
  ASSERT_EQ(d.often.size(), 3u);
  EXPECT_TRUE(d.often[0]);  // 1, 21, 31, ...
  EXPECT_TRUE(d.often[1]);
  EXPECT_FALSE(d.often[2]);  // only 0
  ASSERT_NE(d.histogram, nullptr);
  EXPECT_FALSE(d.histogram(&d, 0, 30, 0));  // only 1 and 21 in [0, 30]: a few
  EXPECT_TRUE(d.histogram(&d, 0, 40, 0));   // 1, 21 and 31
  EXPECT_EQ(reports, 0);
  // Values beyond nplurals and division by zero are reported once each.
  EXPECT_GT(check_plural_eval(e, 2, nullptr, nullptr), 0);
  EXPECT_EQ(reports, 1);
  free_plural_expression(e);
  // The divisor is 0 at n = 3; the one report brings the count to 2.
  e = parse_plural_expression("n / (n - 3)");
  EXPECT_GT(check_plural_eval(e, 2, nullptr, nullptr), 0);
  EXPECT_EQ(reports, 2);
  free_plural_expression(e);
  po_xerror = saved;
}

}  // namespace
