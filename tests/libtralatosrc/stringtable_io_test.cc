// NeXTstep/Veltana .strings: reading, writing, and the trip through both.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/libtralatosrc/syntax_fixture.h"
#include "libtralatosrc/message.h"
#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/write-catalog.h"

namespace {

using syntax_test::diagnostics;

// The same read and write pair for the .strings syntax. The name t.strings is what the
// malformed-input test expects in its diagnostics.
class Stringtable : public syntax_test::SyntaxFixture {
 protected:
  static msgdomain_list *read(const std::string &text) {
    return read_as(text, "t.strings", input_format_stringtable);
  }
  static std::string write(msgdomain_list *mdlp) {
    return write_as(mdlp, output_format_stringtable);
  }
};

// Octal escapes take at most three digits: \101 is A, \60 is the digit 0, \7 is byte 7, and \0101
// is byte 8 followed by a plain 1. The expected literal for that row is split because C++ would
// otherwise read the 1 as part of \x08. An unknown escape such as \q yields the character itself,
// and a key without = gets an empty value.
TEST_F(Stringtable, ReadsStringsAndEscapes) {
  struct {
    const char *input;
    const char *key;
    const char *value;
  } cases[] = {
      {"\"a\" = \"b\";", "a", "b"},
      {"\"a\"=\"b\";", "a", "b"},
      {"\n\t\"a\"\n=\n\"b\"\n;\n", "a", "b"},
      {"word = other.word;", "word", "other.word"},
      {"\"k\" = \"\\a\\b\\f\\n\\r\\t\\v\\\\\\\"\\'\\?\\q\";", "k", "\a\b\f\n\r\t\v\\\"'?q"},
      {"\"k\" = \"\\101\\60\\7\\0101\";", "k",
       "A0\x07\x08"
       "1"},
      {"\"k\" = \"\\U00e9\\u20AC\";", "k", "\xc3\xa9\xe2\x82\xac"},
      {"\"k\" = \"\\UD83D\\UDE00\";", "k", "\xf0\x9f\x98\x80"},
      {"\"k\" = \"two\nlines\";", "k", "two\nlines"},
      {"\xef\xbb\xbf\"k\" = \"caf\xc3\xa9\";", "k", "caf\xc3\xa9"},
      {"\"k\";", "k", ""},
      {"/* c */ \"k\" /* between */ = // to the end\n \"v\" ;", "k", "v"},
      {"//!!! not an entry\n//~ nor this\n\"k\" = \"v\";", "k", "v"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.input);
    msgdomain_list *mdlp = read(c.input);
    // Exactly one entry per row. For the last row this means that the //!!! and //~ lines add
    // none.
    ASSERT_EQ(list(mdlp)->count(), 1u);
    EXPECT_EQ(list(mdlp)->items[0]->msgid, c.key);
    EXPECT_EQ(str(list(mdlp)->items[0]), c.value);
    msgdomain_list_free(mdlp);
  }
  EXPECT_TRUE(diagnostics.empty());
}

TEST_F(Stringtable, Utf16InputWithAndWithoutByteOrderMark) {
  // All three files are held to one set of expectations, so text, comments and line numbers must
  // not depend on how the input is encoded.
  const char *files[] = {"handwritten.strings", "handwritten-utf16le.strings",
                         "handwritten-utf16be-nobom.strings"};
  for (const char *f : files) {
    SCOPED_TRACE(f);
    msgdomain_list *mdlp =
        read(harness::read_file(harness::data_path(std::string("libtralatosrc/stringtable/") + f)));
    EXPECT_TRUE(diagnostics.empty());
    const message_list *mlp = list(mdlp);
    ASSERT_EQ(mlp->count(), 3u);
    EXPECT_EQ(mlp->items[0]->msgid, "Greeting");
    EXPECT_EQ(str(mlp->items[0]), "Hallo");
    EXPECT_EQ(mlp->items[0]->pos.line_number, 3u);
    ASSERT_EQ(mlp->items[0]->comment.count(), 2u);
    EXPECT_EQ(mlp->items[0]->comment.items[0], "A block comment");
    EXPECT_EQ(mlp->items[0]->comment.items[1], "over two lines");
    EXPECT_EQ(mlp->items[1]->msgid, "Bye");
    EXPECT_EQ(str(mlp->items[1]), "");
    EXPECT_EQ(mlp->items[2]->msgid, "key.with/odd:chars-$_+");
    EXPECT_EQ(mlp->items[2]->pos.line_number, 6u);
    msgdomain_list_free(mdlp);
  }
}

TEST_F(Stringtable, MalformedInputIsAPositionedError) {
  struct {
    // A std::string because the last two rows contain NUL bytes, which a plain C string would cut
    // short. Their lengths are explicit: 13 bytes leave half a UTF-16 unit at the end, and the
    // 10-byte row holds the unit D800 in little-endian order with a quote after it instead of a
    // low surrogate.
    std::string input;
    size_t line;
    const char *words;
  } cases[] = {
      {"\"a\" = \"b\";\n\"k\" = \"never closed;\n", 2, "unterminated string"},
      {"\"a\" = \"b\";\n\n\"k\" = \"v\"\n\"m\" = \"w\";\n", 4, "';'"},
      {"\"a\" = \"b\";\n\"k\" = \"v\"\n\n", 2, "';'"},
      {"\"a\" = \"b\";\n\"k\" = \"\\U12\";\n", 2, "Unicode escape"},
      {"\"a\" = \"b\";\n\"k\" = \"\\UD800\";\n", 2, "Unicode escape"},
      {"\"a\" = \"b\";\n/* open comment\n", 2, "unterminated comment"},
      {"\"a\" = \"b\";\n= \"x\";\n", 2, "string was expected"},
      {"\"a\" = \"b\";\n\"k\" = \"\xff\";\n", 2, "UTF-8"},
      {std::string("\xff\xfe\"\0a\0\"\0;\0\n\0x", 13), 2, "odd length"},
      {std::string("\xff\xfe\n\0\"\0\x00\xd8\"\0", 10), 2, "surrogate"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.input);
    diagnostics.clear();
    msgdomain_list_free(read(c.input));
    ASSERT_GE(diagnostics.size(), 2u);
    EXPECT_EQ(diagnostics[0].severity, PO_SEVERITY_ERROR);
    EXPECT_EQ(diagnostics[0].file, "t.strings");
    EXPECT_EQ(diagnostics[0].line, c.line);
    EXPECT_NE(diagnostics[0].text.find(c.words), std::string::npos) << diagnostics[0].text;
    EXPECT_EQ(diagnostics.back().severity, PO_SEVERITY_FATAL_ERROR);
  }
}

TEST_F(Stringtable, ReaderRecoversAfterAnError) {
  // Three entries go in and one comes out: "a" and "c" are both lost, and reading resumes behind
  // the semicolon that ends "c". The list returned after an error still holds what was read and
  // has to be freed.
  msgdomain_list *mdlp = read("\"a\" = \"b\"\n\"c\" = \"d\";\n\"e\" = \"f\";\n");
  // The entry without ';' runs into the next one; the one after is read.
  ASSERT_EQ(list(mdlp)->count(), 1u);
  EXPECT_EQ(list(mdlp)->items[0]->msgid, "e");
  msgdomain_list_free(mdlp);
}

TEST_F(Stringtable, FixtureSurvivesReadAndWrite) {
  std::string fixture =
      harness::read_file(harness::data_path("libtralatosrc/stringtable/roundtrip.strings"));
  msgdomain_list *mdlp = read(fixture);
  EXPECT_TRUE(diagnostics.empty());
  const message_list *mlp = list(mdlp);
  ASSERT_EQ(mlp->count(), 6u);
  const message *open = mlp->items[1];
  EXPECT_EQ(open->msgid, "Open %s file");
  ASSERT_EQ(open->comment.count(), 3u);
  // Comment text may itself contain block comment marks, and the literal stands for two
  // backslashes. Both must come through unchanged for the byte comparison below to hold.
  EXPECT_EQ(open->comment.items[2], "/* not a block */ and a \\\\ backslash");
  ASSERT_EQ(open->filepos.size(), 2u);
  EXPECT_EQ(open->filepos[1].file_name, "my file.c");
  EXPECT_EQ(open->filepos[1].line_number, 3u);
  EXPECT_EQ(open->is_format[format_c], format_yes);
  EXPECT_TRUE(mlp->items[2]->is_fuzzy);
  EXPECT_EQ(*mlp->items[2]->prev_msgid, "Close \"file\"");
  EXPECT_EQ(str(mlp->items[3]), "");
  EXPECT_EQ(mlp->items[4]->msgid, "quote \" backslash \\ tab\t");
  // Control bytes, here 1 and the vertical tab, and a character beyond U+FFFF have to survive
  // inside a value.
  EXPECT_EQ(str(mlp->items[4]), "line1\nline2 \x01 \xf0\x9f\x98\x80 \v");
  EXPECT_TRUE(mlp->items[5]->obsolete);
  ASSERT_EQ(mlp->items[5]->comment.count(), 1u);

  std::string written = write(mdlp);
  // A mismatch here does not end the test, so the catalog comparison after it can still show
  // whether the meaning was kept.
  EXPECT_EQ(written, fixture);
  msgdomain_list *again = read(written);
  EXPECT_TRUE(msgdomain_list_equal(mdlp, again, false));
  msgdomain_list_free(again);
  msgdomain_list_free(mdlp);
}

TEST_F(Stringtable, WriterOrdersObsoleteLastAndRefusesPlurals) {
  msgdomain_list *mdlp = msgdomain_list_alloc(true);
  message_list *mlp = mdlp->items[0]->messages;
  source_position pos{"x.po", 1};
  message *old = message_alloc(std::nullopt, "o", std::nullopt, std::string("O") + '\0', pos);
  old->obsolete = true;
  // Put in first on purpose for the check: plain list order would print "o" before "l", yet the
  // expected output has it last.
  message_list_append(mlp, old);
  message_list_append(mlp,
                      message_alloc(std::nullopt, "l", std::nullopt, std::string("L") + '\0', pos));
  EXPECT_EQ(write(mdlp), "\"l\" = \"L\";\n\n//~ \"o\" = \"O\";\n");
  EXPECT_TRUE(diagnostics.empty());
  // Added to the catalog that has just been written without a diagnostic, so this entry alone
  // accounts for the refusal. The length 4 keeps both forms with their NULs.
  message_list_append(
      mlp, message_alloc(std::nullopt, "one", std::string("many"), std::string("1\0n\0", 4), pos));
  write(mdlp);
  ASSERT_FALSE(diagnostics.empty());
  EXPECT_EQ(diagnostics[0].severity, PO_SEVERITY_FATAL_ERROR);
  EXPECT_NE(diagnostics[0].text.find("plural"), std::string::npos);
  msgdomain_list_free(mdlp);
}

TEST_F(Stringtable, WriterProducesUtf8FromOtherCharsets) {
  msgdomain_list *mdlp =
      read_catalog_file(harness::data_path("libtralatosrc/cat/latin1.po").c_str(), input_format_po);
  std::string out = write(mdlp);
  EXPECT_NE(out.find("charset=UTF-8"), std::string::npos) << out;
  // The accented letter is expected as its two UTF-8 bytes, not as a \U escape, though the catalog
  // was read from another charset. The header has to name the new charset as well, which the check
  // above covers.
  EXPECT_NE(out.find("\"coffee\" = \"caf\xc3\xa9\";"), std::string::npos) << out;
  msgdomain_list_free(mdlp);
}

}  // namespace
