// Java .properties: reading, writing, and the trip through both.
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

// Tests call read for text-to-catalog and write for catalog-to-text, then look at the result and
// at the diagnostics list that syntax_test provides. The name t.properties passed here is the one
// the error test expects to find in a diagnostic, so the two have to change together.
class Properties : public syntax_test::SyntaxFixture {
 protected:
  static msgdomain_list *read(const std::string &text) {
    return read_as(text, "t.properties", input_format_properties);
  }
  static std::string write(msgdomain_list *mdlp) {
    return write_as(mdlp, output_format_properties);
  }
};

TEST_F(Properties, ReadsKeysValuesSeparatorsAndEscapes) {
  struct {
    const char *input;
    const char *key;
    const char *value;
  } cases[] = {
      {"a=b\n", "a", "b"},
      {"a:b\n", "a", "b"},
      {"a b\n", "a", "b"},
      {"  a\t =  b  \n", "a", "b  "},
      {"a\n", "a", ""},
      {"a\\=b\\:c\\ d=e=f\n", "a=b:c d", "e=f"},
      {"k=\\t\\n\\r\\f\\\\\\q\n", "k", "\t\n\r\f\\q"},
      {"k=\\u00e9\\u20AC\n", "k", "\xc3\xa9\xe2\x82\xac"},
      {"k=\\uD83D\\uDE00\n", "k", "\xf0\x9f\x98\x80"},
      {"k=one \\\n    two\n", "k", "one two"},
      {"k=a\\\r\n  b\r\n", "k", "ab"},
      {"k=ends\\\\\nx=y\n", "k", "ends\\"},
      {"k=caf\xe9\n", "k", "caf\xc3\xa9"},      // ISO-8859-1
      {"k=caf\xc3\xa9\n", "k", "caf\xc3\xa9"},  // valid UTF-8 is taken as such
      {"\xef\xbb\xbfk=v\n", "k", "v"},
      {"k=no newline at end", "k", "no newline at end"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.input);
    msgdomain_list *mdlp = read(c.input);
    ASSERT_GE(list(mdlp)->count(), 1u);
    const message *mp = list(mdlp)->items[0];
    EXPECT_EQ(mp->msgid, c.key);
    EXPECT_EQ(std::string(mp->msgstr.c_str()), c.value);
    // The stored translation counts its closing NUL, so an empty value has size 1. Bytes after an
    // early NUL would slip past the c_str() comparison above but not past this one.
    EXPECT_EQ(mp->msgstr.size(), strlen(c.value) + 1);
    msgdomain_list_free(mdlp);
  }
  EXPECT_TRUE(diagnostics.empty());
}

TEST_F(Properties, CommentsAndBlankLinesAreNotEntries) {
  msgdomain_list *mdlp = read("! a Java comment\n   # another\n\n \t \nk=v\n#\n");
  ASSERT_EQ(list(mdlp)->count(), 1u);
  const message *mp = list(mdlp)->items[0];
  EXPECT_EQ(mp->msgid, "k");
  EXPECT_EQ(mp->pos.line_number, 5u);
  ASSERT_EQ(mp->comment.count(), 2u);
  EXPECT_EQ(mp->comment.items[0], "a Java comment");
  EXPECT_EQ(mp->comment.items[1], "another");
  msgdomain_list_free(mdlp);
}

TEST_F(Properties, ContinuedLinesKeepTheLineOfTheirStart) {
  msgdomain_list *mdlp = read("a=1\\\n  2\\\n  3\nb=4\n");
  ASSERT_EQ(list(mdlp)->count(), 2u);
  EXPECT_EQ(std::string(list(mdlp)->items[0]->msgstr.c_str()), "123");
  EXPECT_EQ(list(mdlp)->items[1]->pos.line_number, 4u);
  msgdomain_list_free(mdlp);
}

TEST_F(Properties, BadUnicodeEscapesArePositionedErrors) {
  const char *inputs[] = {"ok=1\nk=\\u12\n", "ok=1\nk=\\uZZZZ\n", "ok=1\nk=\\uD800x\n",
                          "ok=1\nk=\\uDC00\n", "ok=1\nk=\\uD83D\\u0041\n"};
  for (const char *input : inputs) {
    SCOPED_TRACE(input);
    diagnostics.clear();
    msgdomain_list_free(read(input));
    // At least two are needed: the positioned error and the fatal one that closes the parse.
    ASSERT_GE(diagnostics.size(), 2u);
    EXPECT_EQ(diagnostics[0].severity, PO_SEVERITY_ERROR);
    EXPECT_EQ(diagnostics[0].file, "t.properties");
    EXPECT_EQ(diagnostics[0].line, 2u);
    EXPECT_NE(diagnostics[0].text.find("Unicode escape"), std::string::npos);
    // The parse as a whole ends in failure.
    EXPECT_EQ(diagnostics.back().severity, PO_SEVERITY_FATAL_ERROR);
  }
}

TEST_F(Properties, WriterEscapesToAsciiAndDisablesFuzzyAndUntranslated) {
  msgdomain_list *mdlp = msgdomain_list_alloc(true);
  message_list *mlp = mdlp->items[0]->messages;
  source_position pos{"x.po", 1};
  // The six bytes are U+00E9 and U+1F600. The second lies above U+FFFF and is written as a
  // surrogate pair: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits give D83D and lower ten DE00.
  message_list_append(mlp, message_alloc(std::nullopt, "a b", std::nullopt,
                                         std::string("\xc3\xa9\xf0\x9f\x98\x80", 6) + '\0', pos));
  message *fuzzy = message_alloc(std::nullopt, "f", std::nullopt, std::string("F") + '\0', pos);
  fuzzy->is_fuzzy = true;
  message_list_append(mlp, fuzzy);
  // Appended before "u" but expected after it in the output, which shows that the writer reorders.
  message *old = message_alloc(std::nullopt, "o", std::nullopt, std::string("O") + '\0', pos);
  old->obsolete = true;
  message_list_append(mlp, old);
  // A lone NUL is an empty translation. The entry is written behind #!, like the fuzzy one, but
  // without a flag line.
  message_list_append(mlp,
                      message_alloc(std::nullopt, "u", std::nullopt, std::string(1, '\0'), pos));
  // Obsolete entries go last.
  EXPECT_EQ(write(mdlp), "a\\ b=\\u00E9\\uD83D\\uDE00\n\n#, fuzzy\n#!f=F\n\n#!u=\n\n#~o=O\n");
  msgdomain_list_free(mdlp);
}

TEST_F(Properties, FixtureSurvivesReadAndWrite) {
  std::string fixture =
      harness::read_file(harness::data_path("libtralatosrc/properties/roundtrip.properties"));
  msgdomain_list *mdlp = read(fixture);
  EXPECT_TRUE(diagnostics.empty());
  const message_list *mlp = list(mdlp);
  // Stops the test on a wrong count, since the indexes below go up to 6.
  ASSERT_EQ(mlp->count(), 7u);

  const message *open = mlp->items[1];
  EXPECT_EQ(open->msgid, "Open %s file");
  EXPECT_EQ(std::string(open->msgstr.c_str()),
            "\xc3\x96"
            "ffne %s-Datei");
  ASSERT_EQ(open->comment.count(), 3u);
  EXPECT_EQ(open->comment.items[1], "");
  EXPECT_EQ(open->comment.items[2], "caf\xc3\xa9 \\u0041");
  ASSERT_EQ(open->comment_dot.count(), 1u);
  ASSERT_EQ(open->filepos.size(), 3u);
  EXPECT_EQ(open->filepos[1].line_number, 40u);
  EXPECT_EQ(open->filepos[2].file_name, "my file.c");
  EXPECT_EQ(open->is_format[format_c], format_yes);
  EXPECT_EQ(open->do_wrap, wrap_no);
  EXPECT_FALSE(open->is_fuzzy);

  const message *close = mlp->items[2];
  EXPECT_TRUE(close->is_fuzzy);
  ASSERT_TRUE(close->prev_msgid.has_value());
  EXPECT_EQ(*close->prev_msgid, "Close file");

  EXPECT_EQ(mlp->items[3]->msgid, "Untranslated key=with:separators");
  // Compares the whole string, NUL included, so stray bytes behind it would show.
  EXPECT_EQ(mlp->items[3]->msgstr, std::string(1, '\0'));
  EXPECT_EQ(mlp->items[4]->msgid, "#hash!bang \xe2\x98\xba");
  EXPECT_EQ(std::string(mlp->items[4]->msgstr.c_str()), "line1\nline2\ttab \xf0\x9f\x98\x80\\");
  EXPECT_EQ(std::string(mlp->items[5]->msgstr.c_str()), " leading and trailing ");
  EXPECT_TRUE(mlp->items[6]->obsolete);

  std::string written = write(mdlp);
  // This does not stop the test on a mismatch, so the second read still tells whether only the
  // layout changed or the content too.
  EXPECT_EQ(written, fixture);
  msgdomain_list *again = read(written);
  EXPECT_TRUE(msgdomain_list_equal(mdlp, again, false));
  msgdomain_list_free(again);
  msgdomain_list_free(mdlp);
}

TEST_F(Properties, PluralsAndContextsAreRefused) {
  msgdomain_list *mdlp = msgdomain_list_alloc(true);
  source_position pos{"x.po", 3};
  // The explicit length 4 keeps both plural forms, each with its NUL; without it the string would
  // end after "a".
  message_list_append(
      mdlp->items[0]->messages,
      message_alloc(std::nullopt, "file", std::string("files"), std::string("a\0b\0", 4), pos));
  write(mdlp);
  ASSERT_FALSE(diagnostics.empty());
  EXPECT_EQ(diagnostics[0].severity, PO_SEVERITY_FATAL_ERROR);
  EXPECT_NE(diagnostics[0].text.find("plural"), std::string::npos);
  msgdomain_list_free(mdlp);

  // Without this, index 0 below would still be the plural error.
  diagnostics.clear();
  mdlp = msgdomain_list_alloc(true);
  message_list_append(
      mdlp->items[0]->messages,
      message_alloc(std::string("menu"), "Open", std::nullopt, std::string("Auf\0", 4), pos));
  write(mdlp);
  ASSERT_FALSE(diagnostics.empty());
  EXPECT_NE(diagnostics[0].text.find("context"), std::string::npos);
  msgdomain_list_free(mdlp);
}

TEST_F(Properties, WriterConvertsOtherCharsetsAndFollowsTheLocationStyle) {
  msgdomain_list *mdlp =
      read_catalog_file(harness::data_path("libtralatosrc/cat/latin1.po").c_str(), input_format_po);
  // Two references to one file on different lines make the styles distinguishable: full prints
  // both, file prints a.c once, none prints nothing.
  message_comment_filepos(mdlp->items[0]->messages->items[1], "a.c", 1);
  message_comment_filepos(mdlp->items[0]->messages->items[1], "a.c", 2);
  std::string out = write(mdlp);
  EXPECT_NE(out.find("charset=UTF-8"), std::string::npos) << out;
  EXPECT_NE(out.find("coffee=caf\\u00E9\n"), std::string::npos) << out;
  EXPECT_NE(out.find("#: a.c:1 a.c:2\n"), std::string::npos) << out;
  // The caller's catalog is left as it was.
  EXPECT_EQ(std::string(mdlp->items[0]->messages->items[1]->msgstr.c_str()), "caf\xe9");
  // The style is set without naming a catalog, so it outlasts this one. The last call puts back
  // the full style that the first write ran under, and the EXPECT checks between do not return
  // early and skip it.
  message_print_style_filepos(filepos_comment_file);
  EXPECT_NE(write(mdlp).find("#: a.c\ncoffee"), std::string::npos);
  message_print_style_filepos(filepos_comment_none);
  EXPECT_EQ(write(mdlp).find("#:"), std::string::npos);
  message_print_style_filepos(filepos_comment_full);
  msgdomain_list_free(mdlp);
}

}  // namespace
