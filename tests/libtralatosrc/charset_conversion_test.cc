/*
 * Checks how catalog charsets are named, stepped through and converted, from single strings up to
 * whole domain lists. The conversion tests parse a small catalog from memory, convert its messages
 * in place and then search the same list again, so they cover the header, the text and the lookup
 * by msgid together. Conversions that cannot succeed end the process, so those cases run as death
 * tests that match the message on stderr. Charset arguments to the message list functions are
 * canonical pointers, obtained from the po_charset constants or from po_charset_canonicalize.
 */
#include <gtest/gtest.h>

#include "libtralatosrc/po-charset.h"
#include "po_test_util.h"

using potest::parse;

namespace {

// Aliases and spellings in any case lead to one shared pointer per charset. EXPECT_EQ on these
// values compares addresses, which is the point; EXPECT_STREQ is used where the spelling of the
// canonical name matters.
TEST(PoCharset, CanonicalNamesCompareByPointer) {
  EXPECT_EQ(po_charset_canonicalize("utf-8"), po_charset_utf8);
  EXPECT_EQ(po_charset_canonicalize("UTF8"), po_charset_utf8);
  EXPECT_EQ(po_charset_canonicalize("us-ascii"), po_charset_ascii);
  EXPECT_EQ(po_charset_canonicalize("ANSI_X3.4-1968"), po_charset_ascii);
  EXPECT_STREQ(po_charset_canonicalize("latin1"), "ISO-8859-1");
  EXPECT_STREQ(po_charset_canonicalize("sjis"), "SHIFT_JIS");
  EXPECT_EQ(po_charset_canonicalize("big5"), po_charset_canonicalize("BIG5"));
  EXPECT_EQ(po_charset_canonicalize("CHARSET"), nullptr);
  EXPECT_EQ(po_charset_canonicalize("no-such-charset"), nullptr);
  // Known to the converter but no superset of ASCII: no catalog's charset.
  EXPECT_EQ(po_charset_canonicalize("CP933"), nullptr);
  EXPECT_EQ(po_charset_canonicalize("IBM037"), nullptr);
  EXPECT_STREQ(po_charset_canonicalize("UTF-16"), "UTF-16");
  EXPECT_STREQ(po_charset_canonicalize("cp1125"), "CP1125");
  EXPECT_EQ(po_charset_canonicalize(""), nullptr);
  EXPECT_TRUE(po_is_charset_weird_cjk(po_charset_canonicalize("GBK")));
  EXPECT_FALSE(po_is_charset_weird_cjk(po_charset_canonicalize("EUC-JP")));
  EXPECT_EQ(header_charset("Content-Type: text/plain; charset=ISO-8859-2\nX: y\n"), "ISO-8859-2");
  // A header without a charset field gives an empty string.
  EXPECT_EQ(header_charset("X: y\n"), "");
}

// An iterator returns the byte length of the character at its argument. In "\xb3\\" the second
// byte has the value of a backslash but belongs to the BIG5 character, so a scanner that stepped
// by bytes would see an escape.
TEST(PoCharset, CharacterIterators) {
  struct {
    const char *charset;
    std::string text;
    size_t first_len;
  } cases[] = {
      {"BIG5", "\xb3\\x", 2},     {"BIG5", "a", 1},
      {"SHIFT_JIS", "\x95\\", 2}, {"SHIFT_JIS", "\xb1", 1},  // half-width katakana
      {"GBK", "\x81\x40", 2},     {"GB18030", "\x81\x30\x81\x30", 4},
      {"EUC-JP", "\xa4\xa2", 2},  {"UTF-8", "\xe6\x97\xa5", 3},
      {"UTF-8", "\xe6\x97", 2},   {"ISO-8859-1", "\xe9", 1},
      {"JOHAB", "\x88\x61", 2},
  };
  for (const auto &c : cases) {
    // Four NUL bytes follow the text so that an iterator may look ahead for a character of up to
    // four bytes without leaving the buffer. They also cut the UTF-8 sequence E6 97 short, for
    // which the expected length is 2, not 3.
    std::string padded = c.text + std::string(4, '\0');
    character_iterator_t it = po_charset_character_iterator(po_charset_canonicalize(c.charset));
    EXPECT_EQ(it(padded.c_str()), c.first_len) << c.charset << " " << c.text;
  }
}

const char latin1_po[] =
    "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
    "# caf\xe9\n#: f.c:1\nmsgid \"caf\xe9\"\nmsgstr \"Kaff\xe9\"\n";

// The null source charset makes the conversion rely on the charset in the header. The msgid itself
// contains E9, so its search key changes: the UTF-8 spelling must be found and the old one must
// not.
TEST(IconvMessageList, ConvertsRewritesHeaderAndKeepsIndex) {
  auto r = parse(latin1_po, "l.po");
  ASSERT_NE(r.mdlp, nullptr);
  message_list *mlp = r.mdlp->items[0]->messages;
  EXPECT_FALSE(is_ascii_message_list(mlp));
  EXPECT_TRUE(is_message_list_iconvable(mlp, nullptr, po_charset_utf8));
  EXPECT_TRUE(iconv_message_list(mlp, nullptr, po_charset_utf8, "l.po"));
  EXPECT_EQ(header_charset(mlp->items[0]->msgstr), "UTF-8");
  message *mp = message_list_search(mlp, nullptr, "caf\xc3\xa9");
  ASSERT_NE(mp, nullptr);
  // The length 7 is four letters, two bytes for the converted character and the terminating NUL;
  // without it the constructor would stop before the NUL.
  EXPECT_EQ(mp->msgstr, std::string("Kaff\xc3\xa9\0", 7));
  EXPECT_EQ(mp->comment.items[0], "caf\xc3\xa9");
  EXPECT_EQ(message_list_search(mlp, nullptr, "caf\xe9"), nullptr);
}

TEST(IconvMessageList, UnconvertibleTextIsFatalWithPosition) {
  auto r = parse(
      "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
      "msgid \"x\"\nmsgstr \"\xe6\x97\xa5\"\n",
      "u.po");
  ASSERT_NE(r.mdlp, nullptr);
  message_list *mlp = r.mdlp->items[0]->messages;
  EXPECT_FALSE(
      is_message_list_iconvable(mlp, po_charset_utf8, po_charset_canonicalize("ISO-8859-1")));
  EXPECT_EXIT(iconv_message_list(mlp, nullptr, po_charset_canonicalize("ISO-8859-1"), "u.po"),
              testing::ExitedWithCode(1),
              "u.po:4: cannot convert this message from UTF-8 to ISO-8859-1");
}

// The byte A4 is the euro sign in ISO-8859-15 but a different character in ISO-8859-1. Finding E2
// 82 AC in the second domain shows that each domain is read by its own header.
TEST(IconvMsgdomainList, ConvertsEveryDomainAndSetsEncoding) {
  auto r = parse(std::string(latin1_po) + "\ndomain \"two\"\n\n" +
                     "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-15\\n\"\n\n"
                     "msgid \"\xa4\"\nmsgstr \"\"\n",
                 "l.po");
  ASSERT_NE(r.mdlp, nullptr) << (r.diags.empty() ? "" : r.diags[0]);
  EXPECT_FALSE(is_ascii_msgdomain_list(r.mdlp));
  // The list is converted in place and the same pointer comes back, so there is no second list to
  // free.
  EXPECT_EQ(iconv_msgdomain_list(r.mdlp, "utf-8", true, "l.po"), r.mdlp);
  EXPECT_EQ(r.mdlp->encoding, po_charset_utf8);
  EXPECT_NE(message_list_search(r.mdlp->items[1]->messages, nullptr, "\xe2\x82\xac"), nullptr);
  EXPECT_EXIT(iconv_msgdomain_list(r.mdlp, "no-such", true, nullptr), testing::ExitedWithCode(1),
              "target charset \"no-such\" is not a portable encoding name");
}

// Without a charset in the catalog, pure ASCII needs no conversion and the call returns false; any
// other byte cannot be interpreted and is fatal.
TEST(IconvMessageList, NoCharsetOnlyAsciiPasses) {
  auto ascii = parse("msgid \"a\"\nmsgstr \"b\"\n");
  EXPECT_FALSE(
      iconv_message_list(ascii.mdlp->items[0]->messages, nullptr, po_charset_utf8, "a.po"));
  auto non_ascii = parse("msgid \"\xc3\xa9\"\nmsgstr \"\"\n");
  ASSERT_NE(non_ascii.mdlp, nullptr);
  EXPECT_EXIT(
      iconv_message_list(non_ascii.mdlp->items[0]->messages, nullptr, po_charset_utf8, "n.po"),
      testing::ExitedWithCode(1), "charset specification");
}

TEST(ConvertStringDirectly, ConvertsOrDies) {
  EXPECT_EQ(convert_string_directly("ISO-8859-1", "UTF-8", "caf\xe9"), "caf\xc3\xa9");
  EXPECT_EXIT(convert_string_directly("UTF-8", "ASCII", "caf\xc3\xa9"), testing::ExitedWithCode(1),
              "failed");
  EXPECT_TRUE(is_ascii_string("plain"));
  EXPECT_FALSE(is_ascii_string("caf\xc3\xa9"));
}

TEST(ComparePoLocaleCharsets, WarnsOnlyForNonAsciiMismatch) {
  auto r = parse(latin1_po);
  ASSERT_NE(r.mdlp, nullptr);
  testing::internal::CaptureStderr();
  compare_po_locale_charsets(r.mdlp);  // the C locale's charset is ASCII
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("ISO-8859-1"), std::string::npos) << err;
  // The same declared charset, but the messages are pure ASCII and read the same in both charsets,
  // hence no warning.
  auto ascii = parse("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n");
  testing::internal::CaptureStderr();
  compare_po_locale_charsets(ascii.mdlp);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
