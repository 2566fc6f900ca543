/*
 * Checks UTF-8 and UTF-16 conversion against fixed tables and one exhaustive round trip. The UTF-8
 * tables run the lenient and the strict decoder over the same bytes: the lenient ones put U+FFFD
 * in place of bad input and still return a length to advance by, while the strict one returns a
 * negative result. The round trip feeds the encoder's output back through the strict decoder.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/unistr-aux.h"

struct decode_case {
  std::string bytes;
  int length;  // u8_mbtouc_aux's result
  ucs4_t uc;
  // Negative on failure: -2 when the input ends inside a sequence that is valid so far, -1 when
  // more bytes could not repair it. So E2 82 gives -2, but E2 82 58 gives -1.
  int strict;  // u8_mbtoucr's result
};

TEST(Utf8, DecodeCases) {
  const decode_case cases[] = {
      {"A", 1, 'A', 1},
      {"\xc3\xa9", 2, 0xe9, 2},
      {"\xe2\x82\xac", 3, 0x20ac, 3},
      {"\xf0\x9f\x98\x80", 4, 0x1f600, 4},
      {"\xf4\x8f\xbf\xbf", 4, 0x10ffff, 4},
      {"\x80", 1, 0xfffd, -1},              // stray continuation byte
      {"\xc0\x80", 1, 0xfffd, -1},          // overlong
      {"\xe0\x80\x80", 1, 0xfffd, -1},      // overlong
      {"\xed\xa0\x80", 1, 0xfffd, -1},      // surrogate
      {"\xf4\x90\x80\x80", 1, 0xfffd, -1},  // above U+10FFFF
      {"\xc3", 1, 0xfffd, -2},              // incomplete
      {"\xe2\x82", 2, 0xfffd, -2},          // incomplete
      {"\xe2\x82X", 2, 0xfffd, -1},         // broken after two bytes
      {"\xff", 1, 0xfffd, -1},
  };
  for (const auto &c : cases) {
    const uint8_t *s = reinterpret_cast<const uint8_t *>(c.bytes.data());
    ucs4_t uc = 0;
    EXPECT_EQ(u8_mbtouc_aux(&uc, s, c.bytes.size()), c.length) << testing::PrintToString(c.bytes);
    EXPECT_EQ(uc, c.uc);
    ucs4_t uc2 = 0;
    EXPECT_EQ(u8_mbtoucr(&uc2, s, c.bytes.size()), c.strict) << testing::PrintToString(c.bytes);
    // After a strict failure only the return value is checked, not what uc2 holds.
    if (c.strict > 0) {
      EXPECT_EQ(uc2, c.uc);
    }
    ucs4_t uc3 = 0;
    EXPECT_EQ(u8_mbtouc(&uc3, s, c.bytes.size()), c.length);
    EXPECT_EQ(uc3, c.uc);
  }
}

TEST(Utf8, EncodeCases) {
  struct {
    ucs4_t uc;
    int room;
    // The byte count, or -2 when room is too small (U+20AC needs 3 bytes, room is 2), or -1 when
    // the value has no encoding.
    int result;
    std::string bytes;
  } cases[] = {
      {0x41, 1, 1, "A"},
      {0x7f, 1, 1, "\x7f"},
      {0x80, 6, 2, "\xc2\x80"},
      {0x20ac, 6, 3, "\xe2\x82\xac"},
      {0x1f600, 6, 4, "\xf0\x9f\x98\x80"},
      {0x20ac, 2, -2, ""},
      {0xd800, 6, -1, ""},
      {0x110000, 6, -1, ""},
  };
  for (auto &c : cases) {
    uint8_t buf[8] = {0};
    EXPECT_EQ(u8_uctomb(buf, c.uc, c.room), c.result) << std::hex << c.uc;
    if (c.result > 0) {
      EXPECT_EQ(std::string(reinterpret_cast<char *>(buf), c.result), c.bytes);
    }
  }
}

TEST(Utf8, RoundTripEveryScalarValue) {
  for (ucs4_t uc = 0; uc < 0x110000; uc++) {
    // Surrogates are not scalar values and have no valid UTF-8 form to round-trip.
    if (uc >= 0xd800 && uc < 0xe000) continue;
    uint8_t buf[6];
    int n = u8_uctomb_aux(buf, uc, 6);
    ASSERT_GT(n, 0) << uc;
    ucs4_t back;
    ASSERT_EQ(u8_mbtoucr(&back, buf, n), n) << uc;
    ASSERT_EQ(back, uc);
  }
}

TEST(Utf16, SurrogatePairs) {
  // Decodes as 0x10000 + (0x3d << 10) + 0x200 = 0x1f600.
  const uint16_t pair[] = {0xd83d, 0xde00};
  ucs4_t uc;
  EXPECT_EQ(u16_mbtouc(&uc, pair, 2), 2);
  EXPECT_EQ(uc, 0x1f600u);
  EXPECT_EQ(u16_mbtouc(&uc, pair, 1), 1);  // truncated
  EXPECT_EQ(uc, 0xfffdu);
  const uint16_t lone_low[] = {0xde00, 0x41};
  EXPECT_EQ(u16_mbtouc(&uc, lone_low, 2), 1);
  EXPECT_EQ(uc, 0xfffdu);
  const uint16_t plain[] = {0x20ac};
  EXPECT_EQ(u16_mbtouc(&uc, plain, 1), 1);
  EXPECT_EQ(uc, 0x20acu);
}
