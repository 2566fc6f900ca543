#include <gtest/gtest.h>
#include <unistr.h>

#include <string>

#include "libtralatosrc/utf8-valid.h"

namespace {

bool reference(const std::string &s) {
  return u8_check(reinterpret_cast<const uint8_t *>(s.data()), s.size()) == nullptr;
}

// Every pair of leading bytes with a choice of the bytes after them, at
// each offset within a block and near its end, so that the block-wise ASCII
// skip hands over at every position and a sequence cut by the end of the
// string is seen.
TEST(Utf8Valid, AgreesWithTheLibraryOnAllShortSequences) {
  const unsigned char tails[] = {0x00, 0x41, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xff};
  const std::string prefixes[] = {"", "abcdefghijklm", "abcdefghijklmnopqrst"};
  size_t mismatches = 0;
  for (const std::string &prefix : prefixes)
    for (unsigned a = 0x80; a < 0x100; a++)
      for (unsigned b = 0; b < 0x100; b++)
        for (unsigned char c : tails)
          for (unsigned char d : tails)
            for (int cut = 2; cut <= 4; cut++) {
              std::string s = prefix;
              s += char(a);
              s += char(b);
              if (cut > 2) s += char(c);
              if (cut > 3) s += char(d);
              if (utf8_valid(s.data(), s.size()) != reference(s) && mismatches++ < 10)
                ADD_FAILURE() << "prefix " << prefix.size() << ": " << std::hex << a << ' ' << b
                              << ' ' << unsigned(c) << ' ' << unsigned(d) << " cut " << cut;
            }
  EXPECT_EQ(mismatches, 0u);
}

TEST(Utf8Valid, LongMixedText) {
  struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain ASCII text that runs over more than one block of sixteen", true},
      {"öffnen schließen wählen 保存 ファイル Seite открыть été 😀 end", true},
      {std::string(40, 'x') + "\xd0\xbe\xd1", false},           // cut at the end
      {std::string(40, 'x') + "\xed\xa0\x80" + "tail", false},  // surrogate
      {"\xe4\xbf\x9d\xe5\xad\x98" + std::string(31, 'y') + "\xc0\xaf", false},
      {"\xf4\x8f\xbf\xbf and \xf0\x90\x80\x80", true},
      {"\xf4\x90\x80\x80", false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(utf8_valid(c.text.data(), c.text.size()), c.valid) << c.text;
    EXPECT_EQ(reference(c.text), c.valid) << c.text;
  }
}

}  // namespace
