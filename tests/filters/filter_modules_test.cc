// The Serbian transliteration and the quotation filters on single texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "src/common/filter-sr-latin.h"
#include "src/popipe/filter-quote.h"

namespace {

// Runs the filter on one text. The filter returns an allocated buffer through r and its length
// through n; the caller owns it, so it is copied by length and then freed.
std::string to_latin(const std::string &s) {
  char *r;
  size_t n;
  serbian_to_latin(s.data(), s.size(), &r, &n);
  std::string out(r, n);
  free(r);
  return out;
}

std::string quot(const std::string &s, bool bold = false) {
  char *r;
  size_t n;
  convert_ascii_quote_to_unicode(s.c_str(), s.size(), &r, &n, bold);
  std::string out(r, n);
  // The terminator sits just past the counted length, so the filter has to allocate at least n + 1
  // bytes.
  EXPECT_EQ(r[n], '\0');
  free(r);
  return out;
}

// A capital that becomes two letters takes its case from its neighbours: "Љубав" starts with "Lj",
// but "ЉA" gives "LJ", as Latin capitals count too. Letters outside the mapping and incomplete
// byte sequences pass through unchanged.
TEST(SerbianToLatin, Table) {
  struct {
    std::string in, out;
  } cases[] = {
      {"Добар дан, Ђорђе! Ћевапчићи у Џепу.", "Dobar dan, Đorđe! Ćevapčići u Džepu."},
      {"ЖЕНА ЧИТА ШЕСТ ЗЕЦА ХЕЈ", "ŽENA ČITA ŠEST ZECA HEJ"},
      {"Љубав", "Ljubav"},
      {"ЉУБАВ", "LJUBAV"},
      {"ЊЕГОШ", "NJEGOŠ"},
      {"ЏЏ", "DŽDŽ"},
      {"Џ", "Dž"},
      {"ЉA", "LJA"},  // followed by a Latin capital
      {"AЊ", "ANJ"},  // preceded by one
      {"aЉa", "aLja"},
      {"љубав њива џак", "ljubav njiva džak"},
      {"Ѐ ѐ Ѝ ѝ Ӣ ӣ Ӯ ӯ", "È è Ì ì Ī ī Ū ū"},
      {"Й Щ Ы ё Latin 123, Ljubav!", "Й Щ Ы ё Latin 123, Ljubav!"},
      {"Ћирилица и latinica", "Ćirilica i latinica"},
      {"abc\xD0", "abc\xD0"},  // a lead byte with nothing after it
      {"\xD0"
       "A",
       "\xD0"
       "A"},
      {"", ""},
  };
  for (const auto &c : cases) EXPECT_EQ(to_latin(c.in), c.out) << c.in;
}

TEST(SerbianToLatin, LargestGrowthFitsTheBuffer) {
  std::string in;
  for (int i = 0; i < 100; i++) in += "Џ";
  std::string out = to_latin(in);
  // Each "Џ" is two bytes in UTF-8 and becomes "DŽ", three bytes, so 200 bytes in give 300 out.
  EXPECT_EQ(out.size(), in.size() + in.size() / 2);
  EXPECT_EQ(out.substr(0, 6), "DŽDŽ");
}

// Straight single quotes convert only where their surroundings suggest a pair, so the apostrophe
// in "don't" stays. Empty and unclosed passages stay ASCII, and a second backtick restarts the
// passage.
TEST(Quotation, Table) {
  struct {
    std::string in, out;
  } cases[] = {
      {"say \"hello\" now", "say “hello” now"},
      {"empty \"\" stays", "empty \"\" stays"},
      {"run `make' first", "run ‘make’ first"},
      {"x`make'y", "x‘make’y"},
      {"don't do it", "don't do it"},
      {"the 'word' here", "the ‘word’ here"},
      {"the 'word'\nnext", "the ‘word’\nnext"},
      {"end 'word'", "end ‘word’"},
      {"'whole'", "'whole'"},
      {"'start' of line", "‘start’ of line"},
      {"line\n'end'", "line\n'end'"},
      {"a \"it's\" b", "a \"it's\" b"},
      // The closing quote of a cancelled passage opens the next one.
      {"a \"it's\" b\"c", "a \"it's“ b”c"},
      {"open \"never closed", "open \"never closed"},
      {"open `never closed", "open `never closed"},
      {"``x'", "`‘x’"},
      {"plain text", "plain text"},
      {"'", "'"},
      {"\"", "\""},
      {"", ""},
  };
  for (const auto &c : cases) EXPECT_EQ(quot(c.in), c.out) << c.in;
}

TEST(Quotation, BoldBracketsThePassage) {
  // The escape sequences go inside the Unicode marks, so the marks themselves are not bold.
  EXPECT_EQ(quot("say \"hi\" and `x'", true), "say “\x1B[1mhi\x1B[0m” and ‘\x1B[1mx\x1B[0m’");
  // Fifty quotes form 25 empty passages, so neither marks nor escapes may appear even with bold
  // on.
  std::string all(50, '"');
  EXPECT_EQ(quot(all, true), all);  // adjacent pairs stay ASCII
}

}  // namespace
