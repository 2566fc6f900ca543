// Joining catalogs: counts, selection, merged translations, charsets.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "libtralatosrc/msgl-cat.h"
#include "libtralatosrc/po-charset.h"
#include "tests/harness/harness.h"

namespace {

std::string data(const char *name) {
  return harness::data_path(std::string("libtralatosrc/cat/") + name);
}

// The selection and merging options are globals of the library, not arguments of the join, so a
// test sets them before it calls join.
class Catenate : public ::testing::Test {
 protected:
  // Tests change these globals and do not put them back. Resetting them here keeps one test's
  // options from leaking into the next; a new option used by a test belongs in this list too.
  void SetUp() override {
    more_than = 0;
    less_than = INT_MAX;
    use_first = false;
    allow_duplicates = false;
    poshared_mode = false;
    omit_header = false;
  }

  // The file list is freed here, the result is handed to the caller, who releases it with
  // msgdomain_list_free. A null to_code means that no target charset is asked for.
  static msgdomain_list *join(std::vector<std::string> files, const char *to_code = nullptr,
                              catalog_input_format_ty syntax = input_format_po) {
    string_list *list = string_list_alloc();
    for (const std::string &f : files) string_list_append(list, f);
    msgdomain_list *result = catenate_msgdomain_list(list, syntax, to_code);
    string_list_free(list);
    return result;
  }
  // Looks at the first domain only and keeps the list order, so comparisons with the result check
  // the order of messages as well as their presence.
  static std::vector<std::string> msgids(const msgdomain_list *mdlp) {
    std::vector<std::string> ids;
    for (const message *mp : mdlp->items[0]->messages->items) ids.push_back(mp->msgid);
    return ids;
  }
  // Searches the first domain without a context. The result is null if the msgid is absent, and
  // otherwise points into the list, so it must not be used after the list is freed.
  static const message *find(const msgdomain_list *mdlp, const char *msgid) {
    return message_list_search(mdlp->items[0]->messages, nullptr, msgid);
  }
  // msgstr holds its terminating NUL, and for plurals several NUL-terminated forms. Going through
  // c_str() cuts at the first NUL, which leaves the first form as plain text.
  static std::string str(const message *mp) { return std::string(mp->msgstr.c_str()); }
};

// Both bounds are exclusive: more < n < less, where n counts the definitions of a message. {0, 2}
// leaves n == 1, {1, INT_MAX} leaves n >= 2.
TEST_F(Catenate, SelectionByCount) {
  struct {
    int more, less;
    std::vector<std::string> ids;
  } cases[] = {
      {0, INT_MAX, {"", "common", "only a", "differs %d", "untranslated in a", "file", "only b"}},
      {0, 2, {"", "only a", "only b"}},  // unique messages; the header is exempt
      {1, INT_MAX, {"", "common", "differs %d", "untranslated in a", "file"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.more);
    more_than = c.more;
    less_than = c.less;
    msgdomain_list *r = join({data("a.po"), data("b.po")});
    // The expected order is that of a.po, followed by what b.po adds; "only b" therefore comes
    // last.
    EXPECT_EQ(msgids(r), c.ids);
    msgdomain_list_free(r);
  }
}

TEST_F(Catenate, AgreeingDefinitionsMergeCommentsAndPositionsOnce) {
  msgdomain_list *r = join({data("a.po"), data("b.po")});
  const message *mp = find(r, "common");
  ASSERT_NE(mp, nullptr);
  EXPECT_EQ(str(mp), "gemeinsam");
  EXPECT_FALSE(mp->is_fuzzy);
  // Whole lists are compared, so a comment that was taken over twice would fail here.
  EXPECT_EQ(mp->comment.items, (std::vector<std::string>{"comment A", "comment B"}));
  EXPECT_EQ(mp->comment_dot.items, (std::vector<std::string>{"extracted"}));
  ASSERT_EQ(mp->filepos.size(), 2u);
  EXPECT_EQ(mp->filepos[0].file_name, "a.c");
  EXPECT_EQ(mp->filepos[1].file_name, "b.c");
  // An untranslated definition gives way to a translated one.
  const message *u = find(r, "untranslated in a");
  // The literal is split after \xbc because 'b' and 'e' are hex digits and would otherwise be read
  // as part of the escape.
  EXPECT_EQ(str(u),
            "in b \xc3\xbc"
            "bersetzt");
  EXPECT_FALSE(u->is_fuzzy);
  msgdomain_list_free(r);
}

// Where translations differ, each one is kept under a marker line that names its file and, in
// parentheses, the project and version; the message becomes fuzzy so that someone has to choose.
TEST_F(Catenate, DisagreeingTranslationsAreKeptInMarkedBlocks) {
  std::string a = data("a.po"), b = data("b.po");
  msgdomain_list *r = join({a, b});
  const message *mp = find(r, "differs %d");
  ASSERT_NE(mp, nullptr);
  EXPECT_TRUE(mp->is_fuzzy);
  EXPECT_EQ(mp->is_format[format_c], format_yes);
  // The '\0' is appended explicitly because this compares the raw msgstr, terminator included, and
  // not the text cut by str().
  EXPECT_EQ(mp->msgstr, "#-#-#-#-#  " + a +
                            " (alpha 1)  #-#-#-#-#\nanders A %d\n"
                            "#-#-#-#-#  " +
                            b + " (beta 2)  #-#-#-#-#\nanders B %d" + '\0');
  // Plural forms each get their blocks.
  const message *pl = find(r, "file");
  ASSERT_NE(pl, nullptr);
  EXPECT_TRUE(pl->is_fuzzy);
  std::vector<std::string> forms = message_msgstr_forms(pl);
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_EQ(forms[0], "#-#-#-#-#  " + a +
                          " (alpha 1)  #-#-#-#-#\nDatei\n"
                          "#-#-#-#-#  " +
                          b + " (beta 2)  #-#-#-#-#\nAkte");
  // Both files say "Dateien" here, yet the form still gets two blocks: one differing form is
  // enough to mark the whole message.
  EXPECT_EQ(forms[1], "#-#-#-#-#  " + a +
                          " (alpha 1)  #-#-#-#-#\nDateien\n"
                          "#-#-#-#-#  " +
                          b + " (beta 2)  #-#-#-#-#\nDateien");
  // The headers disagree too; the result stays readable as a header.
  const message *h = find(r, "");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(h->is_fuzzy);
  EXPECT_EQ(header_charset(h->msgstr), "UTF-8");
  // Offset 0 means that the marker comes before the first header field. header_charset has to find
  // the charset field behind such lines.
  EXPECT_EQ(
      h->msgstr.find("#-#-#-#-#  " + a + " (alpha 1)  #-#-#-#-#\nProject-Id-Version: alpha 1\n"),
      0u);
  msgdomain_list_free(r);
}

TEST_F(Catenate, UseFirstAndPosharedModeTakeTheFirstDefinition) {
  for (int mode = 0; mode < 2; mode++) {
    SCOPED_TRACE(mode);
    // Exactly one of the two options is on in each round, so neither can hide a failure of the
    // other.
    use_first = mode == 0;
    poshared_mode = mode == 1;
    msgdomain_list *r = join({data("a.po"), data("b.po")});
    const message *mp = find(r, "differs %d");
    EXPECT_EQ(str(mp), "anders A %d");
    EXPECT_FALSE(mp->is_fuzzy);
    const message *common = find(r, "common");
    EXPECT_EQ(common->comment.items, std::vector<std::string>{"comment A"});
    // File positions: the first definition's only, or all of them.
    EXPECT_EQ(common->filepos.size(), use_first ? 1u : 2u);
    // The first translated definition, not the untranslated one.
    EXPECT_EQ(str(find(r, "untranslated in a")),
              "in b \xc3\xbc"
              "bersetzt");
    msgdomain_list_free(r);
  }
}

TEST_F(Catenate, OmitHeader) {
  omit_header = true;
  msgdomain_list *r = join({data("a.po")});
  EXPECT_EQ(find(r, ""), nullptr);
  EXPECT_NE(find(r, "common"), nullptr);
  msgdomain_list_free(r);
}

// With allow_duplicates, two definitions in a single file count as n == 2, so "twice" passes
// more_than = 1. They are then merged like definitions from two files.
TEST_F(Catenate, DuplicatesWithinOneInputCountWhenAllowed) {
  allow_duplicates = true;
  more_than = 1;
  msgdomain_list *r = join({data("dup.po")});
  EXPECT_EQ(msgids(r), std::vector<std::string>{"twice"});
  const message *mp = find(r, "twice");
  EXPECT_TRUE(mp->is_fuzzy);
  EXPECT_NE(str(mp).find("zweimal"), std::string::npos);
  EXPECT_NE(str(mp).find("doppelt"), std::string::npos);
  EXPECT_EQ(mp->filepos.size(), 2u);
  msgdomain_list_free(r);

  // The opposite selection, 0 < n < 2, on the same input: now "twice" must be left out and "once"
  // remains.
  more_than = 0;
  less_than = 2;
  r = join({data("dup.po")});
  EXPECT_EQ(msgids(r), std::vector<std::string>{"once"});
  msgdomain_list_free(r);
}

TEST_F(Catenate, Charsets) {
  // Disagreeing charsets: everything becomes UTF-8.
  msgdomain_list *r = join({data("latin1.po"), data("b.po")});
  EXPECT_EQ(str(find(r, "coffee")), "caf\xc3\xa9");
  EXPECT_EQ(r->encoding, po_charset_utf8);
  const message *h = find(r, "");
  EXPECT_EQ(header_charset(h->msgstr), "UTF-8");
  // The merged header contains a block from each file, so the old charset name must be gone from
  // the Latin-1 file's block as well.
  EXPECT_EQ(h->msgstr.find("charset=ISO-8859-1"), std::string::npos);
  msgdomain_list_free(r);

  // Agreeing charsets stay as they are.
  r = join({data("latin1.po"), data("latin1-b.po")});
  // Still the single byte E9: with one common charset and no target, nothing is converted.
  EXPECT_EQ(str(find(r, "coffee")), "caf\xe9");
  EXPECT_EQ(str(find(r, "tea")), "th\xe9");
  EXPECT_EQ(header_charset(find(r, "")->msgstr), "ISO-8859-1");
  msgdomain_list_free(r);

  // An explicit target wins.
  r = join({data("b.po")}, "ISO-8859-1");
  EXPECT_EQ(str(find(r, "untranslated in a")),
            "in b \xfc"
            "bersetzt");
  EXPECT_EQ(header_charset(find(r, "")->msgstr), "ISO-8859-1");
  msgdomain_list_free(r);
}

TEST_F(Catenate, PropertiesInputIsUtf8AndCanBeConverted) {
  harness::temp_dir dir;
  std::string p = dir.write("x.properties", "k=caf\\u00e9\n");
  msgdomain_list *r = join({p}, "ISO-8859-1", input_format_properties);
  EXPECT_EQ(str(find(r, "k")), "caf\xe9");
  msgdomain_list_free(r);
}

// A selection is possible if some n >= 1 lies strictly between the bounds. {-1, 2} admits n = 1,
// while {-5, 1} admits only zero and negative counts. The rows with INT_MIN and INT_MAX matter
// because a plain less - more would overflow for {INT_MIN, 2}.
TEST(CatenateSelection, OnlySatisfiableSelectionsAreAccepted) {
  struct {
    int more, less;
    bool possible;
  } cases[] = {{0, INT_MAX, true},
               {0, 2, true},
               {1, INT_MAX, true},
               {-1, 2, true},
               {1, 3, true},
               {1, 2, false},
               {0, 1, false},
               {3, 3, false},
               {-5, 1, false},
               {4, 2, false},
               {INT_MAX - 1, INT_MAX, false},
               {INT_MIN, 2, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.more) + " < n < " + std::to_string(c.less));
    EXPECT_EQ(catenate_selection_possible(c.more, c.less), c.possible);
  }
}

// This test does not use the Catenate fixture, so it sets the globals itself and must restore them
// at the end.
TEST(CatenateSelectionDeathTest, AnImpossibleSelectionIsRefused) {
  more_than = 1;
  less_than = 2;
  string_list *list = string_list_alloc();
  string_list_append(list, data("a.po"));
  // The statement runs in a child process that exits; the list in this process is untouched and
  // still has to be freed below.
  EXPECT_EXIT(catenate_msgdomain_list(list, input_format_po, nullptr), ::testing::ExitedWithCode(1),
              "impossible selection criteria specified \\(1 < n < 2\\)");
  string_list_free(list);
  more_than = 0;
  less_than = INT_MAX;
}

}  // namespace
