/*
 * Tests character set conversion at three levels: by charset names, through an open descriptor on
 * C strings, and through a descriptor on counted memory. The string functions return an allocated
 * result that the caller frees, or null with errno set. The memory function returns a status and
 * passes its buffer and length in and out. Several tests share one descriptor between calls, so
 * leftover shift state and buffer ownership matter.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "lib/striconv.h"
#include "lib/xstriconv.h"

namespace {
// Ties a descriptor to a scope so that an early return from a failed assertion still closes it.
// iconv_open reports failure as (iconv_t)-1, which must not be passed to iconv_close.
struct descriptor {
  iconv_t cd;
  descriptor(const char *to, const char *from) : cd(iconv_open(to, from)) {}
  ~descriptor() {
    if (cd != (iconv_t)-1) iconv_close(cd);
  }
};
}  // namespace

TEST(Conversion, TrivialCasesNeedNoDescriptor) {
  // Empty text succeeds even with an unknown charset, whereas "x" with the same name fails below
  // with EINVAL. Equal names, compared without regard to case, give a copy of the text.
  char *r = str_iconv("", "UTF-8", "NO-SUCH-CHARSET");
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r, "");
  free(r);
  r = str_iconv("caf\xc3\xa9", "UTF-8", "utf-8");
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r, "caf\xc3\xa9");
  free(r);
  errno = 0;
  EXPECT_EQ(str_iconv("x", "UTF-8", "NO-SUCH-CHARSET"), nullptr);
  EXPECT_EQ(errno, EINVAL);
}

TEST(Conversion, RoundTrip) {
  char *latin1 = str_iconv("caf\xc3\xa9", "UTF-8", "ISO-8859-1");
  ASSERT_NE(latin1, nullptr);
  EXPECT_STREQ(latin1, "caf\xe9");
  char *back = xstr_iconv(latin1, "ISO-8859-1", "UTF-8");
  EXPECT_STREQ(back, "caf\xc3\xa9");
  free(latin1);
  free(back);
}

TEST(Conversion, UnrepresentableAndInvalidFailWithEilseq) {
  // The rows are a letter missing from ASCII, the euro sign missing from ISO-8859-1, and a byte
  // that is never valid in UTF-8. The last literal is split because "b" would otherwise be read as
  // part of the hex escape.
  struct {
    const char *text, *from, *to;
  } cases[] = {
      {"caf\xc3\xa9", "UTF-8", "ASCII"},
      {"\xe2\x82\xac", "UTF-8", "ISO-8859-1"},
      {"a\xff"
       "b",
       "UTF-8", "ISO-8859-1"},
  };
  for (auto &c : cases) {
    // Cleared first so that a value left by an earlier call cannot satisfy the check.
    errno = 0;
    EXPECT_EQ(str_iconv(c.text, c.from, c.to), nullptr) << c.text << " to " << c.to;
    EXPECT_EQ(errno, EILSEQ);
    errno = 0;
    EXPECT_EQ(xstr_iconv(c.text, c.from, c.to), nullptr);
    EXPECT_EQ(errno, EILSEQ);
  }
}

TEST(Conversion, ApproximationCountsAsFailure) {
  // With transliteration the converter substitutes and reports it.
  descriptor d("ASCII//TRANSLIT", "UTF-8");
  ASSERT_NE(d.cd, (iconv_t)-1);
  errno = 0;
  EXPECT_EQ(str_cd_iconv("caf\xc3\xa9", d.cd), nullptr);
  EXPECT_EQ(errno, EILSEQ);
}

TEST(Conversion, IncompleteTailIsDropped) {
  // 0xC3 opens a two-byte sequence that the text never finishes. Unlike an invalid byte, this is
  // no error, and the converted "ab" is returned.
  char *r = str_iconv("ab\xc3", "UTF-8", "ISO-8859-1");
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r, "ab");
  free(r);
}

TEST(Conversion, CallerBufferReusedOnlyWhenLargeEnough) {
  descriptor d("ISO-8859-1", "UTF-8");
  ASSERT_NE(d.cd, (iconv_t)-1);
  char buf[16];
  memset(buf, '#', sizeof buf);
  // On entry the pair describes the caller's buffer and its capacity; on return it holds the
  // result and its length. The five input bytes become three, which fit in 16.
  char *result = buf;
  size_t length = sizeof buf;
  ASSERT_EQ(mem_cd_iconv("\xc3\xa9t\xc3\xa9", 5, d.cd, &result, &length), 0);
  EXPECT_EQ(result, buf);
  EXPECT_EQ(std::string(result, length), "\xe9t\xe9");

  // Three result bytes do not fit in two, so a new block is returned, which the caller must free,
  // and the small buffer stays untouched.
  char small[2] = {'#', '#'};
  result = small;
  length = sizeof small;
  ASSERT_EQ(mem_cd_iconv("\xc3\xa9t\xc3\xa9", 5, d.cd, &result, &length), 0);
  EXPECT_NE(result, small);
  EXPECT_EQ(std::string(result, length), "\xe9t\xe9");
  EXPECT_EQ(small[0], '#');
  EXPECT_EQ(small[1], '#');
  free(result);

  // An empty result: length 0, the pointer left alone.
  result = small;
  length = 2;
  ASSERT_EQ(mem_cd_iconv("", 0, d.cd, &result, &length), 0);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(result, small);
}

TEST(Conversion, StatefulTargetIsCountedWithItsClosingShift) {
  descriptor d("ISO-2022-JP", "UTF-8");
  if (d.cd == (iconv_t)-1) GTEST_SKIP() << "no ISO-2022-JP converter";
  // Leave the descriptor in a shifted state, as an earlier caller might.
  char kanji[] = "\xe6\x97\xa5";
  char *in = kanji;
  // This conversion ends inside the kanji set without a closing shift. The next call must reset
  // the descriptor, or an escape sequence would come before the "a".
  size_t inleft = 3;
  char out[16];
  char *outp = out;
  size_t outleft = sizeof out;
  ASSERT_NE(iconv(d.cd, &in, &inleft, &outp, &outleft), (size_t)-1);
  const char *text = "a\xe6\x97\xa5\xe6\x9c\xac";  // "a" + two kanji
  char *r = str_cd_iconv(text, d.cd);
  ASSERT_NE(r, nullptr);
  std::string s(r);
  free(r);
  // Starts in ASCII, shifts to JIS X 0208, and shifts back at the end.
  EXPECT_EQ(s.substr(0, 1), "a");
  EXPECT_EQ(s.substr(1, 3), "\x1b$B");
  ASSERT_GE(s.size(), 3u);
  EXPECT_EQ(s.substr(s.size() - 3), "\x1b(B");
  // One byte for "a", three for the shift, two for each of the two kanji and three for the shift
  // back make 11.
  EXPECT_EQ(s.size(), 1u + 3 + 4 + 3);
  // Converted back, it is the same text.
  descriptor back("UTF-8", "ISO-2022-JP");
  char *u = str_cd_iconv(s.c_str(), back.cd);
  ASSERT_NE(u, nullptr);
  EXPECT_STREQ(u, text);
  free(u);
}

TEST(Conversion, LargeInputSpansScratchBuffer) {
  std::string text;
  for (int i = 0; i < 5000; i++) text += "\xc3\xa9";
  char *r = str_iconv(text.c_str(), "UTF-8", "UTF-16LE");
  // UTF-16 contains NUL bytes, so check through mem_cd_iconv instead.
  free(r);
  descriptor d("UTF-16LE", "UTF-8");
  // A null buffer of length 0 makes the function allocate one. Each U+00E9 becomes the bytes E9
  // 00, so 5000 characters give 10000 bytes.
  char *result = nullptr;
  size_t length = 0;
  ASSERT_EQ(mem_cd_iconv(text.data(), text.size(), d.cd, &result, &length), 0);
  EXPECT_EQ(length, 10000u);
  EXPECT_EQ((unsigned char)result[0], 0xe9);
  EXPECT_EQ(result[1], 0);
  free(result);
}
