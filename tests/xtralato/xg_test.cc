// The extractor's keyword and flag specifications, literal strings and
// comment store.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "libtralatosrc/po-charset.h"
#include "src/xtralato/xg-arglist-callshape.h"
#include "src/xtralato/xg-arglist-context.h"
#include "src/xtralato/xg-comment.h"
#include "src/xtralato/xg-encoding.h"
#include "src/xtralato/xg-literalstring.h"
#include "src/xtralato/xg-mixed-string.h"

namespace {

struct keywordspec_case {
  const char *spec;
  const char *name;
  // Zero stands for an absent argument. A number marked c goes to argnum_context and does not use
  // up a place, so in "ptralato:1c,2" the 2 becomes argnum1. A plain 0 in first place is read as
  // 1, as "f:0,2" shows.
  int argnum1, argnum2, argnum_context;
  bool glib1, glib2;
  // The total given by a t item, as 3 in "f:1,2c,3t", or 0 when the specification has none.
  int argcount;
  std::vector<std::string> comments;
};

TEST(KeywordSpec, Parses) {
  const keywordspec_case cases[] = {
      {"tralato", "tralato", 1, 0, 0, false, false, 0, {}},
      {"ntralato:1,2", "ntralato", 1, 2, 0, false, false, 0, {}},
      {"ptralato:1c,2", "ptralato", 2, 0, 1, false, false, 0, {}},
      {"f:3,2", "f", 3, 2, 0, false, false, 0, {}},
      {"f:2,3", "f", 2, 3, 0, false, false, 0, {}},
      {"f:0,2", "f", 1, 2, 0, false, false, 0, {}},
      {"f:1g,2g", "f", 1, 2, 0, true, true, 0, {}},
      {"f:1,2c,3t", "f", 1, 0, 2, false, false, 3, {}},
      {"f:1,\"one, two\",\"three\"", "f", 1, 0, 0, false, false, 0, {"one, two", "three"}},
      // Item lists that do not parse make the whole spec a name.
      {"f:1,2,3", "f:1,2,3", 1, 0, 0, false, false, 0, {}},
      {"f:2c,1c", "f:2c,1c", 1, 0, 0, false, false, 0, {}},
      {"f:1t,2t", "f:1t,2t", 1, 0, 0, false, false, 0, {}},
      {"f:1c", "f:1c", 1, 0, 0, false, false, 0, {}},
      {"f:1c,2g", "f:1c,2g", 1, 0, 0, false, false, 0, {}},
      {"f:1,\"open", "f:1,\"open", 1, 0, 0, false, false, 0, {}},
      {"f:", "f:", 1, 0, 0, false, false, 0, {}},
      {"::pojoin::mc", "::pojoin::mc", 1, 0, 0, false, false, 0, {}},
      {"f:99999999999", "f:99999999999", 1, 0, 0, false, false, 0, {}},
  };
  for (const keywordspec_case &c : cases) {
    const char *end;
    callshape shape;
    // The shape starts with a leftover comment so that the cases expecting an empty list show that
    // split_keywordspec clears what was there before.
    shape.extra_comments.items.push_back("stale");
    split_keywordspec(c.spec, &end, &shape);
    SCOPED_TRACE(c.spec);
    // The name is not copied out: end points into the specification just past it. For
    // "ntralato:1,2" that is offset 8, the colon; for a specification that does not parse it is
    // the end of the string.
    EXPECT_EQ(std::string(c.spec, end - c.spec), c.name);
    EXPECT_EQ(shape.argnum1, c.argnum1);
    EXPECT_EQ(shape.argnum2, c.argnum2);
    EXPECT_EQ(shape.argnum_context, c.argnum_context);
    EXPECT_EQ(shape.argnum1_glib, c.glib1);
    EXPECT_EQ(shape.argnum2_glib, c.glib2);
    EXPECT_EQ(shape.argcount, c.argcount);
    EXPECT_EQ(shape.extra_comments.items, c.comments);
  }
}

// Shapes count as the same when their argument numbers and total agree, whatever their comments.
// Here a and b differ only in comments, so b's replace a's, while the total of 2 in c makes it a
// second shape.
TEST(KeywordSpec, SameShapeReplacesCommentsOtherShapeIsAdded) {
  keyword_table table;
  const char *end;
  callshape a, b, c;
  split_keywordspec("f:1,\"first\"", &end, &a);
  split_keywordspec("f:1,\"second\"", &end, &b);
  split_keywordspec("f:1,2t", &end, &c);
  insert_keyword_callshape(&table, "f", 1, &a);
  insert_keyword_callshape(&table, "f", 1, &b);
  const callshapes *shapes = keyword_table_lookup(&table, "f", 1);
  ASSERT_NE(shapes, nullptr);
  ASSERT_EQ(shapes->shape_count(), 1u);
  EXPECT_EQ(shapes->shapes[0].extra_comments.items, std::vector<std::string>{"second"});
  insert_keyword_callshape(&table, "f", 1, &c);
  // The table is looked up again instead of reusing shapes, so nothing depends on the earlier
  // pointer outliving an insertion.
  EXPECT_EQ(keyword_table_lookup(&table, "f", 1)->shape_count(), 2u);
  EXPECT_EQ(keyword_table_lookup(&table, "g", 1), nullptr);
}

TEST(FlagContext, RecordsInTheRightTablesAndOrder) {
  // Argument 3 is recorded before argument 1 on purpose: the list read back below must be sorted
  // by argument number, not by order of recording.
  xtralato_record_flag("format:3:c-format");
  xtralato_record_flag("format:1:pass-possible-c-format");
  const flag_context_list *list = flag_context_list_table_lookup(&flag_table_c, "format", 6);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->argnum, 1);
  // The prefixes act separately: "possible-" selects the format value and "pass-" sets the pass
  // flag. With neither, as for argument 3, the value is format_yes_according_to_context.
  EXPECT_EQ(list->flags.is_format1, format_possible);
  EXPECT_TRUE(list->flags.pass_format1);
  ASSERT_NE(list->next, nullptr);
  EXPECT_EQ(list->next->argnum, 3);
  EXPECT_EQ(list->next->flags.is_format1, format_yes_according_to_context);
  // c-format specifications reach the C++ and Objective-C tables too.
  EXPECT_NE(flag_context_list_table_lookup(&flag_table_cxx_qt, "format", 6), nullptr);
  EXPECT_NE(flag_context_list_table_lookup(&flag_table_objc, "format", 6), nullptr);

  // In the Objective-C table the C format uses slot 1 and the Objective-C format slot 2. This call
  // therefore merges into the existing entry for argument 1 and must leave its slot 1 value alone.
  xtralato_record_flag("format:1:no-objc-format");
  list = flag_context_list_table_lookup(&flag_table_objc, "format", 6);
  EXPECT_EQ(list->flags.is_format2, format_no);
  EXPECT_EQ(list->flags.is_format1, format_possible);

  // Lisp keywords are stored in upper case, so the lookup has to use that spelling.
  xtralato_record_flag("tralato:1:lisp-format");
  EXPECT_NE(flag_context_list_table_lookup(&flag_table_lisp, "TRALATO", 7), nullptr);
  // The keyword itself may contain colons. For Tcl the leading "::" is dropped, which leaves the
  // 10 characters of "pojoin::mc".
  xtralato_record_flag("::pojoin::mc:1:tcl-format");
  EXPECT_NE(flag_context_list_table_lookup(&flag_table_tcl, "pojoin::mc", 10), nullptr);
  EXPECT_EQ(flag_context_list_table_lookup(&flag_table_sh, "format", 6), nullptr);
}

TEST(FlagContext, BadSpecificationsAreFatal) {
  // In turn: argument zero, trailing junk after the number, no number, no keyword, an unknown
  // language, a flag without "-format", a missing colon, and a number too large for an int. Unlike
  // in a keyword specification, overflow here is an error and not part of the name.
  for (const char *spec : {"f:0:c-format", "f:2x:c-format", "f::c-format", ":1:c-format",
                           "f:1:d-format", "f:1:c", "f1c-format", "f:99999999999:c-format"})
    EXPECT_EXIT(xtralato_record_flag(spec), ::testing::ExitedWithCode(1),
                "doesn't have the <keyword>:<argnum>:\\[pass-\\]<flag> syntax")
        << spec;
}

TEST(FlagContext, IteratorsAndInheritance) {
  // A copy is advanced, because advancing changes the iterator and the shared constant must stay
  // as it is.
  flag_context_list_iterator_ty it = passthrough_context_list_iterator;
  // This iterator does not run out: every argument gets the same context, which passes formats 1
  // and 2 but not 3.
  for (int i = 0; i < 5; i++) {
    flag_context c = flag_context_list_iterator_advance(&it);
    EXPECT_TRUE(c.pass_format1 && c.pass_format2 && !c.pass_format3);
  }
  it = null_context_list_iterator;
  EXPECT_FALSE(flag_context_list_iterator_advance(&it).pass_format1);

  flag_context_list node = {1, null_context, nullptr};
  node.flags.is_format1 = format_yes_according_to_context;
  // The single node covers argument 1. Past the end of the list each further argument yields an
  // undecided context.
  it = flag_context_list_iterator(&node);
  EXPECT_EQ(flag_context_list_iterator_advance(&it).is_format1, format_yes_according_to_context);
  EXPECT_EQ(flag_context_list_iterator_advance(&it).is_format1, format_undecided);
  EXPECT_EQ(flag_context_list_iterator_advance(&it).is_format1, format_undecided);

  flag_context outer;
  outer.is_format1 = format_yes_according_to_context;
  outer.is_format2 = format_no;
  // Slot 1 keeps passing, so it takes the outer value, and the result no longer passes. Slot 2 has
  // passing turned off, so its own format_possible wins over the outer format_no.
  flag_context modifier = passthrough_context;
  modifier.pass_format2 = false;
  modifier.is_format2 = format_possible;
  flag_context r = inherited_context(outer, modifier);
  EXPECT_EQ(r.is_format1, format_yes_according_to_context);
  EXPECT_FALSE(r.pass_format1);
  EXPECT_EQ(r.is_format2, format_possible);
}

class LiteralString : public ::testing::Test {
 protected:
  // Set before each test because the encoding is a global and one of the tests switches it to
  // ASCII.
  void SetUp() override { xtralato_current_source_encoding = po_charset_utf8; }
  // The position is used for diagnostics, which is why the messages below name t.c:7.
  std::string parse(const char *raw) {
    source_position pos{"t.c", 7};
    return literalstring_parse(raw, &pos, LET_ANSI_C | LET_UNICODE);
  }
};

TEST_F(LiteralString, Escapes) {
  // The first string is raw source text, hence the doubled backslashes. A hex escape keeps its low
  // byte, so \x12345 gives 0x45, 'E'. The surrogates d83d and de00 combine to 0x10000 + (0x3d <<
  // 10) + 0x200 = 0x1f600, and a lone one becomes U+FFFD. Escapes without enough digits stay as
  // written.
  const std::pair<const char *, const char *> cases[] = {
      {"\\101\\x41", "AA"},
      {"\\x12345", "E"},
      {"\\n\\t\\\\\\\"\\'\\?", "\n\t\\\"'?"},
      {"\\q", "q"},
      {"\\u00e9", "\xc3\xa9"},
      {"a\\u00e9b",
       "a\xc3\xa9"
       "b"},
      {"\\u00g", "\\u00g"},
      {"\\xg", "\\xg"},
      {"\\x", "\\x"},
      {"\\ud83d\\ude00", "\xf0\x9f\x98\x80"},
      {"\\ud83dx", "\xef\xbf\xbdx"},
      {"\\udc00", "\xef\xbf\xbd"},
      {"\\xc3\\xa9", "\xc3\xa9"},  // raw bytes join into one UTF-8 character
      {"ab\\0cd\\u0041", "abA"},   // a NUL ends its run of raw bytes
      {"ab\\u0000cd\\u0041", "abA"},
  };
  for (const auto &c : cases) EXPECT_EQ(parse(c.first), c.second) << c.first;
  // Capturing has to begin before the parse. A value above 0x10ffff only causes a warning, and the
  // escape is left out of the result.
  testing::internal::CaptureStderr();
  EXPECT_EQ(parse("x\\U00110000y"), "xy");
  EXPECT_NE(
      testing::internal::GetCapturedStderr().find("t.c:7: warning: invalid Unicode character"),
      std::string::npos);
}

TEST_F(LiteralString, NonAsciiByteInAsciiModeIsFatal) {
  xtralato_current_source_encoding = po_charset_ascii;
  // The source text is pure ASCII; the offending byte, octal 351 or 0xe9, only appears once the
  // escape is decoded.
  EXPECT_EXIT(parse("caf\\351"), ::testing::ExitedWithCode(1), "Non-ASCII string at t.c:7.");
}

TEST(CommentStore, SharedListsAreCopiedOnWrite) {
  savable_comment_reset();
  savable_comment_add("one");
  // With a second holder on the list, the next addition must give savable_comment a list of its
  // own, or the token would gain "two" as well.
  refcounted_comment_list *token = add_reference(savable_comment);
  savable_comment_add("two");
  EXPECT_EQ(token->contents.items, std::vector<std::string>{"one"});
  EXPECT_EQ(savable_comment->contents.items, (std::vector<std::string>{"one", "two"}));
  savable_comment_to_xtralato_comment(savable_comment);
  EXPECT_STREQ(xtralato_comment(1), "two");
  // An index past the last line gives null, so a caller can walk the lines without knowing their
  // count.
  EXPECT_EQ(xtralato_comment(2), nullptr);
  xtralato_comment_reset();
  EXPECT_EQ(xtralato_comment(0), nullptr);
  // The token's reference is separate from the one held by savable_comment, so each is released on
  // its own. Dropping a null reference does nothing.
  drop_reference(token);
  drop_reference(nullptr);
  savable_comment_reset();
  EXPECT_EQ(savable_comment, nullptr);
}

}  // namespace
