/*
 * Feeds PO text to the catalog reader and checks the messages, diagnostics and exit status that
 * come out. Text given to parse comes back as a catalog plus its diagnostics, and the catalog is
 * null after a fatal error. Other tests drive catalog_reader_parse themselves with a reader whose
 * callbacks note what the parser hands over, or with default_catalog_reader, which fills the mdlp
 * it is given; those that look at diagnostics or expect a fatal error hold a potest::capture
 * first. Obsolete-entry passing, the directory list and the time zone are process-wide, so the
 * tests that change them reset them afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "libtralatosrc/po-charset.h"
#include "libtralatosrc/read-catalog.h"
#include "po_test_util.h"
#include "tests/harness/harness.h"

#include <sys/stat.h>
#include <unistd.h>

using potest::parse;

namespace {

// The result belongs to the catalog; it is the list of the domain that a catalog starts with.
message_list *first(msgdomain_list *mdlp) { return mdlp->items[0]->messages; }

TEST(PoReader, ReadsEveryPartOfAnEntry) {
  auto r = parse(
      "# translator\n"
      "#\n"
      "#. extracted\n"
      "#: a.c:12 b.c:7\n"
      "#: data.ui\n"
      "#, fuzzy, c-format, no-python-format, range: 1..5, no-wrap\n"
      "#| msgctxt \"old\"\n"
      "#| msgid \"Old \"\n"
      "#| \"text\"\n"
      "#| msgid_plural \"Olds\"\n"
      "msgctxt \"ctx\"\n"
      "msgid \"one \" \"file\"\n"
      "msgid_plural \"many\"\n"
      "  \" files\"\n"
      "msgstr[0] \"eine\"\n"
      "msgstr[1] \"viele\"\n");
  ASSERT_NE(r.mdlp, nullptr);
  EXPECT_TRUE(r.diags.empty());
  ASSERT_EQ(first(r.mdlp)->count(), 1u);
  message *mp = first(r.mdlp)->items[0];
  // A bare "#" is kept as an empty comment line.
  EXPECT_EQ(mp->comment.items, (std::vector<std::string>{"translator", ""}));
  EXPECT_EQ(mp->comment_dot.items, (std::vector<std::string>{"extracted"}));
  // A reference without a number, such as data.ui, gets NO_LINE.
  EXPECT_EQ(mp->filepos,
            (std::vector<source_position>{{"a.c", 12}, {"b.c", 7}, {"data.ui", NO_LINE}}));
  EXPECT_TRUE(mp->is_fuzzy);
  EXPECT_EQ(mp->is_format[format_c], format_yes);
  EXPECT_EQ(mp->is_format[format_python], format_no);
  EXPECT_EQ(mp->range.min, 1);
  EXPECT_EQ(mp->range.max, 5);
  EXPECT_EQ(mp->do_wrap, wrap_no);
  EXPECT_EQ(mp->prev_msgctxt, "old");
  EXPECT_EQ(mp->prev_msgid, "Old text");
  EXPECT_EQ(mp->prev_msgid_plural, "Olds");
  EXPECT_EQ(mp->msgctxt, "ctx");
  // Adjacent strings are joined, whether on one line or on the next.
  EXPECT_EQ(mp->msgid, "one file");
  EXPECT_EQ(mp->msgid_plural, "many files");
  EXPECT_EQ(mp->msgstr, std::string("eine\0viele\0", 11));
  EXPECT_EQ(mp->pos, (source_position{"t.po", 12}));
  EXPECT_FALSE(mp->obsolete);
}

TEST(PoReader, CommentsMayFollowPreviousStrings) {
  // The previous strings stand apart from the msgid here, and the flag and reference lines between
  // must not make the reader lose them.
  auto r = parse("#| msgid \"old\"\n#, fuzzy\n#: a.c:1\nmsgid \"new\"\nmsgstr \"neu\"\n");
  ASSERT_NE(r.mdlp, nullptr) << (r.diags.empty() ? "" : r.diags[0]);
  message *mp = first(r.mdlp)->items[0];
  EXPECT_EQ(mp->prev_msgid, "old");
  EXPECT_TRUE(mp->is_fuzzy);
  EXPECT_EQ(mp->filepos.size(), 1u);
}

TEST(PoReader, EscapesCrlfByteOrderMarkAndMissingFinalNewline) {
  // The byte order mark is dropped, not taken for a stray character before the keyword.
  auto bom = parse("\xef\xbb\xbfmsgid \"a\"\nmsgstr \"\"\n");
  ASSERT_NE(bom.mdlp, nullptr);
  EXPECT_EQ(first(bom.mdlp)->items[0]->msgid, "a");
  auto r =
      parse("msgid \"a\\tb\\n\\\"q\\\" \\\\ \\101\\x42\\a\\b\\f\\v\\r\\?\\'\"\r\nmsgstr \"x\"");
  ASSERT_NE(r.mdlp, nullptr);
  ASSERT_EQ(first(r.mdlp)->count(), 1u);
  // \101 is octal and \x42 hexadecimal, for "A" and "B". The carriage return that ends the line in
  // the input leaves no trace; only the escaped one is in the string.
  EXPECT_EQ(first(r.mdlp)->items[0]->msgid, "a\tb\n\"q\" \\ AB\a\b\f\v\r?'");
  EXPECT_EQ(first(r.mdlp)->items[0]->msgstr, std::string("x\0", 2));
}

TEST(PoReader, ObsoleteEntriesDomainsAndDuplicateRules) {
  auto r = parse(
      "msgid \"k\"\nmsgstr \"live\"\n\n"
      "# kept comment\n"
      "#~| msgid \"older\"\n"
      "#~ msgid \"k\"\n#~ msgstr \"dead\"\n\n"
      "domain \"second\"\n"
      "msgid \"k\"\nmsgstr \"other domain\"\n");
  ASSERT_NE(r.mdlp, nullptr) << (r.diags.empty() ? "" : r.diags[0]);
  ASSERT_EQ(r.mdlp->count(), 2u);
  message_list *mlp = first(r.mdlp);
  ASSERT_EQ(mlp->count(), 2u);
  // A live and an obsolete entry may share a key within a domain, and another domain has its own
  // keys, so none of the three is a duplicate.
  EXPECT_FALSE(mlp->items[0]->obsolete);
  EXPECT_TRUE(mlp->items[1]->obsolete);
  EXPECT_EQ(mlp->items[1]->prev_msgid, "older");
  EXPECT_EQ(mlp->items[1]->comment.items, (std::vector<std::string>{"kept comment"}));
  EXPECT_EQ(message_list_search(mlp, nullptr, "k"), mlp->items[0]);
  EXPECT_EQ(r.mdlp->items[1]->domain_name, "second");
  EXPECT_EQ(r.mdlp->items[1]->messages->count(), 1u);
}

TEST(PoReader, DuplicateIsOneErrorShownAtBothPositions) {
  // error_count runs on across tests, so only its growth counts.
  unsigned int before = error_count;
  auto r = parse("msgid \"a\"\nmsgstr \"1\"\n\nmsgid \"a\"\nmsgstr \"2\"\n", "dup.po");
  EXPECT_EQ(r.mdlp, nullptr);
  ASSERT_GE(r.diags.size(), 3u);
  EXPECT_EQ(r.diags[0], "dup.po:4: duplicate message definition");
  // The second line belongs to the same error: it adds a position, not another count.
  EXPECT_EQ(r.diags[1], "dup.po:1: this is the location of the first definition");
  EXPECT_EQ(r.diags[2], "found 1 fatal error");
  EXPECT_EQ(error_count - before, 1u);
}

TEST(PoReader, ObsoleteDuplicatesAreDuplicatesToo) {
  auto r = parse("#~ msgid \"a\"\n#~ msgstr \"1\"\n\n#~ msgid \"a\"\n#~ msgstr \"2\"\n", "o.po");
  EXPECT_EQ(r.mdlp, nullptr);
  ASSERT_FALSE(r.diags.empty());
  EXPECT_EQ(r.diags[0], "o.po:4: duplicate message definition");
}

// Each malformed input gives a positioned diagnostic and a fatal end,
// never a crash or a hang.
TEST(PoReader, MalformedInputIsDiagnosed) {
  // Only the first diagnostic is compared, since one mistake may lead to more. The texts are
  // std::string because one holds a NUL: its length of 22 is given, as a C string would end after
  // the a.
  struct {
    std::string text, first_diag;
  } cases[] = {
      {"msgid \"abc\nmsgstr \"\"\n", "t.po:1: end-of-line within string"},
      {"msgid \"abc", "t.po:1: end-of-file within string"},
      {"msgid\nmsgstr \"\"\n", "t.po:1: missing string after keyword \"msgid\""},
      {"msgid \"a\"\nmsgid_plural \"b\"\nmsgstr[1] \"x\"\nmsgstr[0] \"y\"\n",
       "t.po:3: first plural form has nonzero index"},
      {"msgid \"a\"\nmsgid_plural \"b\"\nmsgstr[0] \"x\"\nmsgstr[2] \"y\"\n",
       "t.po:4: plural form has wrong index"},
      {"msgid \"a\"\nmsgid_plural \"b\"\nmsgstr \"x\"\n", "t.po:3: missing 'msgstr[]' section"},
      {"msgid \"a\"\nmsgstr[0] \"x\"\n", "t.po:2: missing 'msgid_plural' section"},
      {"msgid \"a\"\n\nmsgid \"b\"\nmsgstr \"\"\n", "t.po:1: missing 'msgstr' section"},
      {"msgid \"a\"\nmsgstr \"\"\n@\n", "t.po:3: syntax error"},
      {"msgid \"a\"\nmsgstr \"\"\nmsgfoo \"x\"\n", "t.po:3: keyword \"msgfoo\" unknown"},
      // Keywords that go on as words are other words.
      {"msgidx \"a\"\nmsgstr \"\"\n", "t.po:1: keyword \"msgidx\" unknown"},
      {"msgid \"a\"\nmsgstr_ \"\"\n", "t.po:2: keyword \"msgstr_\" unknown"},
      {std::string("msgid \"a\0b\"\nmsgstr \"\"\n", 22), "t.po:1: invalid NUL byte"},
      {"msgid \"a\\0\"\nmsgstr \"\"\n", "t.po:1: invalid NUL byte"},
      {"msgid \"a\\q\"\nmsgstr \"\"\n", "t.po:1: invalid control sequence"},
      {"msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
       "msgid \"\xff\xfe\"\nmsgstr \"\"\n",
       "t.po:4: invalid multibyte sequence"},
      {"msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ASCII\\n\"\n\n"
       "msgid \"caf\xc3\xa9\"\nmsgstr \"\"\n",
       "t.po:4: invalid multibyte sequence"},
      {"msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=NO-SUCH-CHARSET\\n\"\n",
       "t.po:2: unknown charset \"NO-SUCH-CHARSET\""},
      {"msgid \"a\"\n#~ msgstr \"x\"\n", "t.po:1: inconsistent use of #~"},
      {"msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=BIG5\\n\xde\"\n",
       "t.po:2: invalid multibyte sequence"},
      {"msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=BIG5\\n\"\n#: \x8b\n"
       "msgid \"a\"\nmsgstr \"\"\n",
       "t.po:3: invalid multibyte sequence"},
      {"msgstr \"x\"\n", "t.po:1: syntax error"},
      {"domain\n", "t.po:1: missing string after keyword \"domain\""},
      {"msgid \"a\"\nmsgid_plural \"b\"\nmsgstr[x] \"\"\n", "t.po:3: invalid plural form index"},
  };
  for (const auto &c : cases) {
    auto r = parse(c.text);
    EXPECT_EQ(r.mdlp, nullptr) << c.text;
    ASSERT_FALSE(r.diags.empty()) << c.text;
    EXPECT_EQ(r.diags[0], c.first_diag) << c.text;
    // The last diagnostic is the summary of the number of errors, which shows that the reader got
    // through to its normal end.
    EXPECT_EQ(r.diags.back().compare(0, 6, "found "), 0) << c.text;
  }
}

// The boundaries of well-formed UTF-8, in the middle of a string and at
// its end (where a sequence may be cut short).
TEST(PoReader, Utf8TextIsCheckedAtItsBoundaries) {
  // Limits come in pairs with the neighbour beyond them: E0 A0 80 is the lowest three-byte
  // character, while E0 9F BF would encode a value that fits in two bytes.
  struct {
    const char *bytes;
    bool valid;
  } cases[] = {
      {"\xc2\x80", true},
      {"\xdf\xbf", true},
      {"\xc0\x80", false},
      {"\xc1\xbf", false},  // overlong two-byte forms
      {"\xe0\xa0\x80", true},
      {"\xe0\x9f\xbf", false},  // overlong three-byte form
      {"\xed\x9f\xbf", true},
      {"\xed\xa0\x80", false},  // U+D800, a surrogate
      {"\xee\x80\x80", true},
      {"\xef\xbf\xbf", true},
      {"\xf0\x90\x80\x80", true},
      {"\xf0\x8f\xbf\xbf", false},  // overlong four-byte form
      {"\xf4\x8f\xbf\xbf", true},
      {"\xf4\x90\x80\x80", false},  // above U+10FFFF
      {"\xf5\x80\x80\x80", false},
      {"\xff", false},
      {"\x80", false},
      {"\xc3", false},
      {"\xe2\x82", false},
      {"\xf0\x9f\x98", false},  // cut short
      {"\xe2\x28\xa1", false},  // a lead byte followed by ASCII
  };
  const std::string header =
      "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
  for (const auto &c : cases) {
    // Long ASCII runs around the sequence, and the sequence last.
    for (const std::string &text :
         {std::string("abcdefghijklmnop") + c.bytes + "qrstuvwxyz0123456789",
          std::string("abcdefghij") + c.bytes}) {
      // In the second text the closing quote follows the sequence: a cut one like E2 82 must be
      // reported, not completed with the quote.
      auto r = parse(header + "msgid \"" + text + "\"\nmsgstr \"\"\n");
      if (c.valid) {
        EXPECT_NE(r.mdlp, nullptr) << text;
        EXPECT_TRUE(r.diags.empty()) << text;
      } else {
        ASSERT_FALSE(r.diags.empty()) << text;
        EXPECT_EQ(r.diags[0], "t.po:4: invalid multibyte sequence") << text;
      }
    }
  }
}

TEST(PoReader, TemplateCharsetPlaceholderIsAccepted) {
  auto r = parse(
      "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=CHARSET\\n\"\n\n"
      "msgid \"caf\xc3\xa9\"\nmsgstr \"\"\n");
  // With the placeholder CHARSET, as templates have it, bytes above 0x7f pass without a
  // diagnostic.
  ASSERT_NE(r.mdlp, nullptr);
  EXPECT_TRUE(r.diags.empty());
}

TEST(PoReader, GivesUpAfterTooManyErrors) {
  potest::capture c;
  std::string text;
  // 200 bad lines are far more than the limit of 20, so the parse has to stop on its own, before
  // the end of the text.
  for (int i = 0; i < 200; i++) text += "@@\n";
  auto r = parse(text);
  EXPECT_EQ(r.mdlp, nullptr);
  // 20 errors, then the notice that ends the parse.
  ASSERT_EQ(r.diags.size(), 21u);
  EXPECT_EQ(r.diags.back(), "too many errors, aborting");
}

TEST(PoReader, BinaryInputEndsWithDiagnostics) {
  std::string text;
  // 7919 is odd, so each 256 steps run through all 256 byte values, NUL, newline and quotes among
  // them, and the input is the same on each run.
  for (int i = 0; i < 4096; i++) text += (char)((i * 7919) & 0xff);
  auto r = parse(text);
  EXPECT_EQ(r.mdlp, nullptr);
  EXPECT_FALSE(r.diags.empty());
}

TEST(PoReader, MultibyteCharsetWithBackslashTrailBytes) {
  // In BIG5, U+8A31 is B3 5C and U+529F is A5 5C: the second byte is '\'.
  std::string text =
      "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=BIG5\\n\"\n\n"
      "msgid \"x\"\nmsgstr \"\xb3\\\xa5\\\"\n";
  // Read byte by byte, the 5C before the closing quote would escape that quote, and the string
  // would run on to the end of the line.
  auto r = parse(text);
  ASSERT_NE(r.mdlp, nullptr) << (r.diags.empty() ? "" : r.diags[0]);
  EXPECT_EQ(first(r.mdlp)->items[1]->msgstr, std::string("\xb3\\\xa5\\\0", 5));
  // The same in SHIFT_JIS: U+8868 is 95 5C.
  auto s = parse(
      "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=Shift_JIS\\n\"\n\n"
      "msgid \"x\"\nmsgstr \"\x95\\\"\n");
  ASSERT_NE(s.mdlp, nullptr) << (s.diags.empty() ? "" : s.diags[0]);
  EXPECT_EQ(first(s.mdlp)->items[1]->msgstr, std::string("\x95\\\0", 3));
}

TEST(PoReader, HeaderInBackslashCharsetCutAnywhere) {
  // The charset's name is split over two lines, and a character before it
  // ends in a backslash byte.
  auto r = parse(
      "msgid \"\"\nmsgstr \"\"\n\"Last-Translator: \xb3\\\\n\"\n\"Content-Type: text/plain; c\"\n"
      "\"harset=BIG5\\n\"\n");
  ASSERT_NE(r.mdlp, nullptr) << (r.diags.empty() ? "" : r.diags[0]);
  // This field comes before the line that names the charset. Taken as ASCII, 5C 5C would be an
  // escaped backslash followed by the letter n; in BIG5 the first 5C ends a character and the
  // second starts the newline escape.
  EXPECT_EQ(message_header_field(first(r.mdlp)->items[0], "Last-Translator"), "\xb3\\");
}

TEST(PoReader, FileLineCommentStaysATranslatorCommentAndIsolatedReferences) {
  // A translator may write "File: NAME, line: N" about anything; as a
  // reference it would be dropped by the next merge.
  auto r = parse(
      "# File: a.c, line: 3\n#: \xe2\x81\xa8my file.c\xe2\x81\xa9:7 plain.c:x\n"
      "msgid \"a\"\nmsgstr \"\"\n");
  ASSERT_NE(r.mdlp, nullptr);
  message *mp = first(r.mdlp)->items[0];
  EXPECT_EQ(mp->comment.items, (std::vector<std::string>{"File: a.c, line: 3"}));
  // The bytes E2 81 A8 and E2 81 A9 are U+2068 and U+2069; they enclose a file name with a blank
  // and are not part of it. "x" is no line number, so it stays in the name.
  EXPECT_EQ(mp->filepos, (std::vector<source_position>{{"my file.c", 7}, {"plain.c:x", NO_LINE}}));
}

TEST(PoReader, ObsoleteLinesAreSkippedUnlessPassed) {
  // Notes each message and translator comment in the order they arrive; a "~" marks obsolete
  // messages. It derives from catalog_reader directly, so no list is built.
  struct recorder : catalog_reader {
    std::vector<std::string> seen;
    void directive_message(std::optional<std::string>, std::string msgid, source_position,
                           std::optional<std::string>, std::string, const source_position &,
                           std::optional<std::string>, std::optional<std::string>,
                           std::optional<std::string>, bool, bool obsolete) override {
      seen.push_back((obsolete ? "~" : "") + msgid);
    }
    void comment(const char *s) override { seen.push_back(std::string("#") + s); }
  };
  const std::string text = "msgid \"a\"\nmsgstr \"\"\n\n#~ msgid \"b\"\n#~ msgstr \"\"\n";
  for (bool pass : {false, true}) {
    recorder rec;
    // fmemopen takes a non-const buffer, but with "r" the text is only read.
    FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    po_lex_pass_obsolete_entries(pass);
    catalog_reader_parse(&rec, fp, "t.po", "t.po", input_format_po);
    fclose(fp);
    // Without passing, the obsolete entry leaves no trace, not even as a comment.
    EXPECT_EQ(rec.seen,
              pass ? (std::vector<std::string>{"a", "~b"}) : (std::vector<std::string>{"a"}));
  }
  po_lex_pass_obsolete_entries(false);
}

TEST(PoReader, GramPosIsTheItemBeingRead) {
  // Writes down gram_pos as each callback sees it, as "what@file:line".
  struct recorder : catalog_reader {
    std::vector<std::string> seen;
    void note(const char *what) {
      seen.push_back(std::string(what) + "@" + gram_pos.file_name + ":" +
                     std::to_string(gram_pos.line_number));
    }
    void directive_domain(std::string) override { note("domain"); }
    void directive_message(std::optional<std::string>, std::string, source_position,
                           std::optional<std::string>, std::string, const source_position &,
                           std::optional<std::string>, std::optional<std::string>,
                           std::optional<std::string>, bool, bool) override {
      note("message");
    }
    void comment(const char *) override { note("comment"); }
    void comment_dot(const char *) override { note("dot"); }
    void comment_filepos(const char *, size_t) override { note("filepos"); }
    void comment_special(const char *) override { note("special"); }
  };
  const std::string text =
      "# c\n\ndomain \"d\"\n#. e\n#: f.c:1\n#, fuzzy\nmsgctxt \"x\"\nmsgid \"a\"\nmsgstr \"\"\n";
  recorder rec;
  FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
  // The two names differ so that the result shows which one the positions carry: the real name.
  catalog_reader_parse(&rec, fp, "real.po", "logical.po", input_format_po);
  fclose(fp);
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"comment@real.po:1", "domain@real.po:3",
                                                "dot@real.po:4", "filepos@real.po:5",
                                                "special@real.po:6", "message@real.po:8"}));
}

// A reader that sets entries aside by marking them obsolete, as the compiler
// does with untranslated ones, does not turn a later obsolete entry of the
// same key into a duplicate.
TEST(PoReader, EntriesSetAsideAreNoDuplicatesOfObsoleteOnes) {
  struct set_aside : default_catalog_reader {
    void frob_new_message(message *mp, const source_position &, const source_position &) override {
      // A msgstr of a single NUL is an untranslated entry. After this both entries are obsolete
      // with the key "a", which would be a duplicate if both had been written with "#~".
      if (mp->msgstr == std::string(1, '\0')) mp->obsolete = true;
    }
  };
  potest::capture c;
  set_aside reader;
  reader.mdlp = msgdomain_list_alloc(true);
  po_lex_pass_obsolete_entries(true);
  const std::string text = "msgid \"a\"\nmsgstr \"\"\n\n#~ msgid \"a\"\n#~ msgstr \"x\"\n";
  FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
  catalog_reader_parse(&reader, fp, "s.po", "s.po", input_format_po);
  fclose(fp);
  po_lex_pass_obsolete_entries(false);
  EXPECT_TRUE(potest::diagnostics().empty());
  EXPECT_EQ(first(reader.mdlp)->count(), 2u);
  msgdomain_list_free(reader.mdlp);
}

TEST(PoReader, DefaultReaderMergesSameTranslationWhenAsked) {
  potest::capture c;
  default_catalog_reader reader;
  reader.handle_comments = true;
  // A second definition with the same translation is then folded into the first, which gains its
  // reference and extracted comment; the list keeps one entry.
  reader.allow_duplicates_if_same_msgstr = true;
  reader.mdlp = msgdomain_list_alloc(true);
  reader.allow_domain_directives = false;
  const std::string text =
      "#: a.c:1\nmsgid \"k\"\nmsgstr \"v\"\n\n#. more\n#: b.c:2\nmsgid \"k\"\nmsgstr \"v\"\n";
  FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
  catalog_reader_parse(&reader, fp, "m.po", "m.po", input_format_po);
  fclose(fp);
  message_list *mlp = first(reader.mdlp);
  ASSERT_EQ(mlp->count(), 1u);
  EXPECT_EQ(mlp->items[0]->filepos.size(), 2u);
  EXPECT_EQ(mlp->items[0]->comment_dot.items, (std::vector<std::string>{"more"}));
  msgdomain_list_free(reader.mdlp);

  // Domain directives refused by the setting.
  default_catalog_reader strict;
  strict.allow_domain_directives = false;
  const std::string d = "domain \"x\"\n";
  fp = fmemopen(const_cast<char *>(d.data()), d.size(), "r");
  // With the capture in place a fatal error throws potest::fatal where the program would exit, and
  // fp can still be closed.
  EXPECT_THROW(catalog_reader_parse(&strict, fp, "d.po", "d.po", input_format_po), potest::fatal);
  fclose(fp);
  EXPECT_EQ(potest::diagnostics()[0], "d.po:1: this file may not contain domain directives");
}

TEST(PoParseCommentSpecial, Words) {
  bool fuzzy = false;
  // Zeroed flags read as format_undecided, which is what a format not named must keep.
  format_flag fmt[NFORMATS] = {};
  argument_range range;
  wrap_flag wrap = wrap_undecided;
  po_parse_comment_special(
      " fuzzy, c-format, no-sh-format, possible-python-brace-format,"
      " impossible-lisp-format, javascript-format, unknown-format, range: 2..9, wrap",
      &fuzzy, fmt, &range, &wrap);
  EXPECT_TRUE(fuzzy);
  EXPECT_EQ(fmt[format_c], format_yes);
  EXPECT_EQ(fmt[format_sh], format_no);
  EXPECT_EQ(fmt[format_python_brace], format_possible);
  EXPECT_EQ(fmt[format_lisp], format_impossible);
  EXPECT_EQ(fmt[format_javascript], format_yes);
  // python-brace-format contains "python" but must not touch this flag.
  EXPECT_EQ(fmt[format_python], format_undecided);
  EXPECT_EQ(range.min, 2);
  EXPECT_EQ(range.max, 9);
  EXPECT_EQ(wrap, wrap_yes);
  argument_range bad;
  // Null stands for results the caller does not want. A range whose minimum is above its maximum
  // is dropped, and so is one with a number too large, as below.
  po_parse_comment_special(" range: 9..2", nullptr, fmt, &bad, nullptr);
  EXPECT_FALSE(has_range_p(bad));
  po_parse_comment_special(" range: 1..99999999999", nullptr, fmt, &bad, nullptr);
  EXPECT_FALSE(has_range_p(bad));
}

TEST(CatalogFiles, OpenSearchesDirectoriesAndSuffixes) {
  harness::temp_dir t;
  mkdir(t.file("d1").c_str(), 0755);
  mkdir(t.file("d2").c_str(), 0755);
  t.write("d2/cat.pot", "msgid \"a\"\nmsgstr \"\"\n");
  t.write("d1/other.po", "");
  // The directory list is shared by the process; saving and emptying it makes the test independent
  // of earlier additions.
  void *saved = dir_list_save_reset();
  EXPECT_STREQ(dir_list_nth(0), ".");  // an empty list searches "."
  EXPECT_EQ(dir_list_nth(1), nullptr);
  dir_list_append(t.file("d1").c_str());
  dir_list_append(t.file("d2").c_str());
  EXPECT_EQ(dir_list_nth(1), t.file("d2"));
  std::string real;
  // d1 has no match, so the search goes on to d2, where the suffix .pot fits. real receives the
  // path that was opened.
  FILE *fp = open_catalog_file("cat", &real, false);
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(real, t.file("d2/cat.pot"));
  fclose(fp);
  // With false the function returns null and leaves the reason in errno instead of ending the
  // process.
  fp = open_catalog_file("missing", &real, false);
  EXPECT_EQ(fp, nullptr);
  EXPECT_EQ(errno, ENOENT);
  // The name already has a directory, so the list is not needed; only the suffix .po is added.
  fp = open_catalog_file((t.file("d1") + "/other").c_str(), &real, false);
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(real, t.file("d1/other.po"));
  fclose(fp);
  // A directory named like the catalog is passed over.
  mkdir(t.file("d1/cat").c_str(), 0755);
  fp = open_catalog_file("cat", &real, false);
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(real, t.file("d2/cat.pot"));
  fclose(fp);
  // Named outright, the directory has no later candidate behind it, and the failure says EISDIR,
  // not ENOENT.
  EXPECT_EQ(open_catalog_file(t.file("d1").c_str(), &real, false), nullptr);
  EXPECT_EQ(errno, EISDIR);
  // EXPECT_EXIT runs the call in a child process, so the exit that true asks for leaves this test
  // running.
  EXPECT_EXIT(open_catalog_file("missing", &real, true), testing::ExitedWithCode(1),
              "error while opening \"missing\" for reading");
  dir_list_restore(saved);
  EXPECT_STREQ(dir_list_nth(0), ".");
}

TEST(CatalogFiles, ReadNamesFromFile) {
  harness::temp_dir t;
  std::string f = t.write("list", "a.c\n\n# comment\n  \nb c.c  \r\nlast");
  string_list *names = read_names_from_file(f.c_str());
  // Blank lines and comment lines are skipped, and blanks and the CR at a line's end are cut, but
  // the blank inside "b c.c" stays. The last line needs no newline.
  EXPECT_EQ(names->items, (std::vector<std::string>{"a.c", "b c.c", "last"}));
  string_list_free(names);
  EXPECT_EXIT(read_names_from_file(t.file("none").c_str()), testing::ExitedWithCode(1),
              "error while opening");
}

TEST(CatalogFiles, ReadCatalogFileFromDisk) {
  msgdomain_list *mdlp =
      read_catalog_file((potest::data_dir() + "full.po").c_str(), input_format_po);
  message *header = message_list_search(first(mdlp), nullptr, "");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->pos.file_name, potest::data_dir() + "full.po");
  EXPECT_EQ(message_header_field(header, "Language"), "de");
  msgdomain_list_free(mdlp);
}

// A catalog read on another thread meanwhile comes out as read in order,
// and its diagnostics after those of the file this thread reads.
TEST(CatalogFiles, ReadAheadGivesWhatReadingInOrderGives) {
  harness::temp_dir t;
  std::string sound, other;
  for (int i = 0; i < 3000; i++) {
    sound += "#: src/f" + std::to_string(i % 40) + ".c:" + std::to_string(i) + "\nmsgid \"m " +
             std::to_string(i) + "\"\nmsgstr \"t " + std::to_string(i) + "\"\n\n";
    other += "msgid \"o " + std::to_string(i) + "\"\nmsgstr \"\"\n\n";
  }
  const std::string sound_po = t.write("sound.po", sound);
  const std::string other_po = t.write("other.po", other);
  const std::string late_po = t.write("late.po", sound + "msgid \"late\nmsgstr \"\"\n");
  const std::string early_po = t.write("early.po", "msgid \"early\nmsgstr \"\"\n" + other);
  potest::capture c;
  auto in_order = [](const std::string &path) {
    msgdomain_list *mdlp = read_catalog_file(path.c_str(), input_format_po);
    std::string text = potest::print(mdlp);
    msgdomain_list_free(mdlp);
    return text;
  };
  const std::string expected = in_order(sound_po);

  catalog_read_ahead *ahead = read_catalog_file_ahead(sound_po.c_str(), input_format_po);
  // The same file is read twice while the other read is pending: both must agree, and the read
  // ahead must not disturb them.
  EXPECT_EQ(in_order(other_po), in_order(other_po));
  msgdomain_list *got = read_catalog_file_ahead_finish(ahead);
  EXPECT_EQ(potest::print(got), expected);
  msgdomain_list_free(got);
  // Once the read ahead is finished the hook is again the one the capture set.
  EXPECT_EQ(po_xerror, potest::capture_xerror);
  EXPECT_TRUE(potest::diagnostics().empty());

  struct {
    const char *what;
    std::string ahead, meanwhile;
    std::vector<std::string> diagnostics;
  } cases[] = {
      {"an error late in the file read ahead",
       late_po,
       other_po,
       {late_po + ":12001: end-of-line within string", "found 1 fatal error"}},
      {"errors in both, the other's first",
       late_po,
       early_po,
       {early_po + ":1: end-of-line within string", "found 1 fatal error",
        late_po + ":12001: end-of-line within string", "found 1 fatal error"}},
      {"a file that is not there", t.file("missing.po"), other_po, {}},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    potest::diagnostics().clear();
    // Starts the read ahead, reads the other file, then takes the result. A fatal error in the
    // other file is caught, so that finish is reached in each case and its own fatal error is the
    // one that leaves.
    auto both = [&]() {
      catalog_read_ahead *a = read_catalog_file_ahead(k.ahead.c_str(), input_format_po);
      try {
        msgdomain_list_free(read_catalog_file(k.meanwhile.c_str(), input_format_po));
      } catch (const potest::fatal &) {}
      msgdomain_list_free(read_catalog_file_ahead_finish(a));
    };
    // An empty list marks the file that is missing. That failure ends the process, so the whole
    // sequence, with its thread, runs in the child of the death test; exit(0) makes it fail if no
    // error comes.
    if (k.diagnostics.empty()) {
      EXPECT_EXIT(
          {
            both();
            exit(0);
          },
          testing::ExitedWithCode(1), "^[^\n]*error while opening \".*missing\\.po\" for reading");
      continue;
    }
    EXPECT_THROW(both(), potest::fatal);
    EXPECT_EQ(potest::diagnostics(), k.diagnostics);
    EXPECT_EQ(po_xerror, potest::capture_xerror);
  }
}

TEST(PoStrftime, HeaderDateForm) {
  // POSIX writes offsets west of UTC as positive, so +02:30 here turns into -0230 in the result.
  // Midnight less 2h30 is 21:30 on the day before, in the previous year. tzset makes the library
  // take up the new TZ.
  setenv("TZ", "UTC+02:30", 1);  // 2h30 west of UTC
  tzset();
  time_t t = 86400 * 365;  // 1971-01-01 00:00 UTC
  EXPECT_EQ(po_strftime(&t), "1970-12-31 21:30-0230");
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(po_strftime(&t), "1971-01-01 00:00+0000");
  unsetenv("TZ");
  tzset();
}

// A catalog that another program shortens while it is read: the reader
// reports a read error and exits with status 1 instead of dying by SIGBUS.
TEST(PoReaderDeathTest, ShortenedWhileReadIsAReadError) {
  harness::temp_dir dir;
  std::string text;
  for (int i = 0; text.size() < 256 * 1024; i++)
    text += "msgid \"message " + std::to_string(i) + "\"\nmsgstr \"Nachricht\"\n\n";
  text += "#";  // not a whole number of pages
  std::string path = dir.write("big.po", text);
  // Empties the file from within the first message callback, while the parser is in the middle of
  // it. Clearing path keeps later calls from truncating again.
  struct shortening_reader : catalog_reader {
    std::string path;
    void directive_message(std::optional<std::string>, std::string, source_position,
                           std::optional<std::string>, std::string, const source_position &,
                           std::optional<std::string>, std::optional<std::string>,
                           std::optional<std::string>, bool, bool) override {
      if (!path.empty() && truncate(path.c_str(), 0) == 0) path.clear();
    }
  };
  // Runs in a child process. Status 0 would mean that the loss went unnoticed; a SIGBUS would not
  // be a normal exit and fails as well.
  EXPECT_EXIT(
      {
        shortening_reader reader;
        reader.path = path;
        FILE *fp = fopen(path.c_str(), "rb");
        catalog_reader_parse(&reader, fp, path.c_str(), "big.po", input_format_po);
        exit(0);
      },
      testing::ExitedWithCode(1), "error while reading \".*big\\.po\": Input/output error");
}

}  // namespace

namespace {

// Diagnostics and the kept entries' flags, as "msgid:fuzzy:c-format" lines,
// of a reader that keeps neither comments nor references.
std::vector<std::string> read_flags_only(const std::string &text, bool only_special) {
  potest::capture c;
  default_catalog_reader reader;
  // Neither switch covers flag lines: "#," still reaches is_fuzzy and is_format.
  reader.handle_comments = false;
  reader.handle_filepos_comments = false;
  reader.only_special_comments = only_special;
  reader.file_name = "t.po";
  reader.mdlp = msgdomain_list_alloc(true);
  reader.mlp = msgdomain_list_sublist(reader.mdlp, reader.domain, true);
  FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
  try {
    catalog_reader_parse(&reader, fp, "t.po", "t.po", input_format_po);
  } catch (const potest::fatal &) {
    // The summary of the errors ends the parse; the entries read are kept.
  }
  fclose(fp);
  std::vector<std::string> out = potest::diagnostics();
  // A fuzzy "a" without c-format gives "a:f:0"; the header has an empty msgid and gives "::0".
  for (const message *mp : reader.mlp->items)
    out.push_back(mp->msgid + ":" + (mp->is_fuzzy ? "f" : "") + ":" +
                  std::to_string(int(mp->is_format[format_c])));
  msgdomain_list_free(reader.mdlp);
  return out;
}

}  // namespace

// Comment lines a reader does not take are checked where they stand, not
// copied: the same diagnostics at the same lines, and the flag lines still
// count, also after a NUL or when a line is longer than one scan block.
TEST(PoReader, CommentsNotTakenAreCheckedAlike) {
  using namespace std::string_literals;
  const std::string header = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  const std::string entry = "msgid \"a\"\nmsgstr \"b\"\n";
  // Texts with a NUL carry the s suffix, without which they would end there. A NUL is reported and
  // then left out: "#", NUL, ", fuzzy" still sets the flag, and C3, NUL, A4 closes up to a valid
  // character, so only the NUL is reported.
  struct {
    std::string text;
    std::vector<std::string> want;
  } cases[] = {
      {header + "#. bad \xff byte\n#: ref \xc3\n# plain\n" + entry,
       {"t.po:3: invalid multibyte sequence", "t.po:4: invalid multibyte sequence",
        "found 2 fatal errors", "::0", "a::0"}},
      {header + "# nul \0 here\n#\0, fuzzy\n"s + entry,
       {"t.po:3: invalid NUL byte", "t.po:4: invalid NUL byte", "found 2 fatal errors", "::0",
        "a:f:0"}},
      {header + "#\0\xc3\0\xa4 joined\n#, c-format\n"s + entry,
       {"t.po:3: invalid NUL byte", "found 1 fatal error", "::0", "a::1"}},
      {header + "#. 0123456789abcdef0123456789\xff tail\n#.\r\r\n#, fuzzy\r\n" + entry,
       {"t.po:3: invalid multibyte sequence", "found 1 fatal error", "::0", "a:f:0"}},
      {header + "#. 0123456789abcdef0123456789\0 \xff tail\n"s + entry,
       {"t.po:3: invalid NUL byte", "t.po:3: invalid multibyte sequence", "found 2 fatal errors",
        "::0", "a::0"}},
      // The comment after the header is read before its charset is known.
      {header + "# after \xff\n#, fuzzy\n" + entry,
       {"t.po:3: invalid multibyte sequence", "found 1 fatal error", "::0", "a:f:0"}},
      {"msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ASCII\\n\"\n# caf\xe9\n#, "
       "c-format\n" +
           entry,
       {"t.po:3: invalid multibyte sequence", "found 1 fatal error", "::0", "a::1"}},
  };
  for (const auto &c : cases) {
    // Leaving out all but special comments must not hide an error in the lines left out.
    EXPECT_EQ(read_flags_only(c.text, false), c.want) << c.text;
    EXPECT_EQ(read_flags_only(c.text, true), c.want) << c.text;
  }
}
