#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <omp.h>
#include <sys/stat.h>

#include "libtralatosrc/po-charset.h"
#include "po_test_util.h"
#include "tests/harness/harness.h"

using potest::parse;
using potest::print;

namespace {

struct PoWriter : testing::Test {
  void SetUp() override { potest::reset_styles(); }
  void TearDown() override { potest::reset_styles(); }
};

// Writing what the writer wrote gives the same bytes, for fixtures that hold
// every kind of line.
TEST_F(PoWriter, RewritesItsOwnOutputIdentically) {
  for (const char *name : {"full.po", "domains.po", "latin1.po", "big5.po"}) {
    std::string text = potest::read_file(potest::data_dir() + name);
    ASSERT_FALSE(text.empty()) << name;
    auto r = parse(text, name);
    ASSERT_NE(r.mdlp, nullptr) << name << ": " << (r.diags.empty() ? "" : r.diags[0]);
    EXPECT_EQ(print(r.mdlp), text) << name;
  }
}

// Under every style setting the output reads back into what it came from.
TEST_F(PoWriter, EveryStyleReadsBackToTheSameOutput) {
  std::string text = potest::read_file(potest::data_dir() + "full.po");
  const std::function<void()> styles[] = {
      [] { message_page_width_set(30); },
      [] { message_print_style_escape(true); },
      [] { message_print_style_indent(); },
      [] { message_page_width_ignore(); },
      [] { handle_filepos_comment_option("file"); },
      [] { message_print_style_uniforum(); },
  };
  for (size_t i = 0; i < sizeof styles / sizeof styles[0]; i++) {
    potest::reset_styles();
    styles[i]();
    auto r = parse(text);
    ASSERT_NE(r.mdlp, nullptr);
    std::string once = print(r.mdlp);
    if (i == 5) {
      // The strict style's "# File: NAME, line: N" references read back as
      // the translator comments they look like; from then on it is stable.
      auto comments = parse(once);
      ASSERT_NE(comments.mdlp, nullptr);
      once = print(comments.mdlp);
      EXPECT_NE(once.find("line: 4567\n#. Extracted comment\n"), std::string::npos);
    }
    auto again = parse(once);
    ASSERT_NE(again.mdlp, nullptr) << i << (again.diags.empty() ? "" : again.diags[0]);
    EXPECT_EQ(print(again.mdlp), once) << i;
  }
}

TEST_F(PoWriter, NormalisesHandEditedInput) {
  auto r = parse(
      "#, c-format\r\n#: b.c:2\r\n#.  spaced\r\n#no space\r\n"
      "msgid   \"a\"   \"b\"\r\nmsgstr\t\"\"\r\n  \"x\"\r\n\r\n\r\n"
      "#~ msgid \"o\"\n#~ msgstr \"p\"\n\nmsgid \"z\"\nmsgstr \"\"");
  ASSERT_NE(r.mdlp, nullptr);
  EXPECT_EQ(print(r.mdlp),
            "# no space\n#.  spaced\n#: b.c:2\n#, c-format\nmsgid \"ab\"\nmsgstr \"x\"\n\n"
            "msgid \"z\"\nmsgstr \"\"\n\n#~ msgid \"o\"\n#~ msgstr \"p\"\n");
}

// A header with a single field, even written on the keyword line by hand,
// still gets its fields on lines of their own; --no-wrap does not change it.
TEST_F(PoWriter, HeaderFieldsAreAlwaysOnLinesOfTheirOwn) {
  const std::string in = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  const std::string out =
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  for (bool wrap : {true, false}) {
    potest::reset_styles();
    if (!wrap) message_page_width_ignore();
    auto r = parse(in);
    ASSERT_NE(r.mdlp, nullptr);
    EXPECT_EQ(print(r.mdlp), out) << wrap;
  }
}

std::string one(const std::string &msgid, const std::string &msgstr, bool debug = false,
                const char *charset = nullptr) {
  message *mp = message_alloc(std::nullopt, msgid, std::nullopt, msgstr.c_str(), msgstr.size() + 1,
                              source_position{"x", 1});
  std::string s = message_print_to_string(mp, charset, po_page_width, debug);
  message_free(mp);
  return s;
}

TEST_F(PoWriter, StringLayout) {
  const std::string s71(71, 'a');  // msgid "…" is then exactly 79 columns
  struct {
    size_t width;
    std::string msgid, expected_msgid_lines;
  } cases[] = {
      {79, s71, "msgid \"" + s71 + "\"\n"},
      {79, s71 + "b", "msgid \"\"\n\"" + s71 + "b\"\n"},
      // Accented letters: more bytes than columns, still one line.
      {79,
       std::string(35, 'a') + std::string(18, 'x') +
           "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
           "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
           "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
       "msgid \"" + std::string(35, 'a') + std::string(18, 'x') +
           "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
           "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\"\n"},
      // Filled at spaces; the space stays at the end of the earlier line.
      {30, "one two three four five six seven eight",
       "msgid \"\"\n\"one two three four five six \"\n\"seven eight\"\n"},
      // Cut after each newline, even when short.
      {79, "a\nb\n", "msgid \"\"\n\"a\\n\"\n\"b\\n\"\n"},
      {79, "only final\n", "msgid \"only final\\n\"\n"},
      // Escapes count their printed length and are never split.
      {20, "\t\t\t\t\t\t\t\t\t\t", "msgid \"\"\n\"\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\"\n"},
      {20, "aaaa bbbb \x01\x01\x01\x01", "msgid \"\"\n\"aaaa bbbb \"\n\"\\001\\001\\001\\001\"\n"},
      // A run without break opportunity stays whole.
      {20, "abcdefghijklmnopqrstuvwxyz tail",
       "msgid \"\"\n\"abcdefghijklmnopqrstuvwxyz \"\n\"tail\"\n"},
      // East Asian wide characters count two columns; breaks between them.
      {20,
       "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x97\xa5"
       "\xe6\x9c\xac\xe8\xaa\x9e\xe6\x97\xa5",
       "msgid \"\"\n\"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"
       "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\"\n\"\xe6\x97\xa5\"\n"},
      // A line may end after CR, VT and FF, but a CR stays with its LF.
      {20, "aaaa\rbbbb\vcccc\fdd", "msgid \"\"\n\"aaaa\\rbbbb\\vcccc\\f\"\n\"dd\"\n"},
      {20, std::string(16, 'a') + "\r\nb",
       "msgid \"\"\n\"" + std::string(16, 'a') + "\\r\\n\"\n\"b\"\n"},
      // An ASCII quotation mark does not hold an opening bracket across a
      // space; a final quotation mark still does.
      {79,
       " -u, --units[=<unit>]                display units: 'cylinders' or 'sectors' (default)\n",
       "msgid \"\"\n\" -u, --units[=<unit>]                display units: 'cylinders' or 'sectors' "
       "\"\n"
       "\"(default)\\n\"\n"},
      {20, "word \"quoted\" (x) tail", "msgid \"\"\n\"word \\\"quoted\\\" \"\n\"(x) tail\"\n"},
      {18, "word \xe2\x80\x9dquoted\xe2\x80\x9d (x) tail",
       "msgid \"\"\n\"word \xe2\x80\x9dquoted\xe2\x80\x9d (x) \"\n\"tail\"\n"},
      // Hyphens are break opportunities too.
      {20, "well-known-long-compound-word",
       "msgid \"\"\n\"well-known-long-\"\n\"compound-word\"\n"},
  };
  for (const auto &c : cases) {
    potest::reset_styles();
    message_page_width_set(c.width);
    std::string out = one(c.msgid, "");
    EXPECT_EQ(out.substr(0, out.rfind("msgstr")), c.expected_msgid_lines) << c.msgid;
  }
}

// A string far longer than the writer's window of break opportunities is
// filled exactly like a short one: a repeating text gives the same line
// over and over, whichever charset, wherever a window ends.
TEST_F(PoWriter, LongStringsFillLikeShortOnes) {
  const std::string kanji = "\xe6\xbc\xa2\xe5\xad\x97";  // two wide ideographs
  struct {
    const char *charset;
    std::string unit;  // repeated
    size_t per_line;   // units on each full line at width 79
  } cases[] = {
      {nullptr, "abcdefghij ", 7},
      {nullptr, "r\xc3\xa9seau-x ", 8},
      {nullptr, kanji, 19},  // 76 columns and the quotes
      {"ISO-8859-1", "r\xe9seau (x) ", 7},
      {"EUC-JP", "\xb4\xc1 abcdefg ", 7},  // a wide ideograph
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.charset ? c.charset : "UTF-8");
    std::string text;
    while (text.size() < 400000) text += c.unit;
    const char *cs = c.charset ? po_charset_canonicalize(c.charset) : nullptr;
    std::string out = one(text, "", false, cs);
    std::string line;
    for (size_t k = 0; k < c.per_line; k++) line += c.unit;
    std::string expected = "msgid \"\"\n";
    size_t full = text.size() / line.size();
    for (size_t k = 0; k < full; k++) expected += "\"" + line + "\"\n";
    if (text.size() % line.size() != 0) expected += "\"" + text.substr(full * line.size()) + "\"\n";
    EXPECT_TRUE(out.compare(0, expected.size(), expected) == 0);
  }
}

// Bytes that are no character of the catalog's charset (they can come from
// escapes) are written as escapes, so that the output reads back.
TEST_F(PoWriter, InvalidBytesAreWrittenAsEscapes) {
  // A BIG5 lead byte without its trail byte, after a newline.
  message *mp =
      message_alloc(std::nullopt, "x", std::nullopt, "abc\n\xde", 6, source_position{"x", 1});
  EXPECT_EQ(message_print_to_string(mp, "BIG5", 79, false),
            "msgid \"x\"\nmsgstr \"\"\n\"abc\\n\"\n\"\\336\"\n");
  message_free(mp);
  auto r = parse(
      "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
      "msgid \"caf\xc3\xa9 \\201\"\nmsgstr \"\"\n");
  ASSERT_NE(r.mdlp, nullptr);
  std::string out = print(r.mdlp);
  EXPECT_NE(out.find("msgid \"caf\xc3\xa9 \\201\"\n"), std::string::npos) << out;
  auto again = parse(out);
  EXPECT_NE(again.mdlp, nullptr);
}

TEST_F(PoWriter, NoWrapKeepsLinesButCutsAtNewlines) {
  const std::string longer(120, 'w');
  message_page_width_ignore();
  EXPECT_EQ(one(longer, ""), "msgid \"" + longer + "\"\nmsgstr \"\"\n");
  EXPECT_EQ(one(longer + "\n" + longer, ""),
            "msgid \"\"\n\"" + longer + "\\n\"\n\"" + longer + "\"\nmsgstr \"\"\n");
  potest::reset_styles();
  // The entry's own flag does the same.
  message *mp = message_alloc(std::nullopt, longer, std::nullopt, "", 1, source_position{"x", 1});
  mp->do_wrap = wrap_no;
  EXPECT_EQ(message_print_to_string(mp, nullptr, 79, false),
            "#, no-wrap\nmsgid \"" + longer + "\"\nmsgstr \"\"\n");
  message_free(mp);
}

TEST_F(PoWriter, EscapeOptionWritesOctalForNonAscii) {
  message_print_style_escape(true);
  EXPECT_EQ(one("caf\xc3\xa9", "\x7f"), "msgid \"caf\\303\\251\"\nmsgstr \"\\177\"\n");
}

TEST_F(PoWriter, ReferencesFlagsAndObsoleteEntries) {
  message *mp = message_alloc(std::nullopt, "m", std::nullopt, "t", 2, source_position{"x", 1});
  for (int i = 1; i <= 12; i++)
    message_comment_filepos(mp, "src/file" + std::to_string(i % 3) + ".c", i * 100);
  message_comment_filepos(mp, "data/no-line.ui", NO_LINE);
  message_comment_append(mp, "two\nlines");
  message_comment_dot_append(mp, "");
  mp->is_fuzzy = true;
  mp->is_format[format_c] = format_yes;
  mp->is_format[format_python] = format_possible;
  mp->is_format[format_java] = format_no;
  mp->is_format[format_lisp] = format_impossible;
  mp->is_format[format_sh] = format_yes_according_to_context;
  mp->range = {0, 3};
  mp->prev_msgid = "p";
  EXPECT_EQ(message_print_to_string(mp, nullptr, 79, false),
            "# two\n# lines\n#.\n"
            "#: src/file1.c:100 src/file2.c:200 src/file0.c:300 src/file1.c:400\n"
            "#: src/file2.c:500 src/file0.c:600 src/file1.c:700 src/file2.c:800\n"
            "#: src/file0.c:900 src/file1.c:1000 src/file2.c:1100 src/file0.c:1200\n"
            "#: data/no-line.ui\n"
            "#, fuzzy, c-format, sh-format, python-format, no-java-format, range: 0..3\n"
            "#| msgid \"p\"\nmsgid \"m\"\nmsgstr \"t\"\n");
  EXPECT_NE(message_print_to_string(mp, nullptr, 79, true)
                .find("#, fuzzy, c-format, sh-format, possible-python-format, "
                      "impossible-lisp-format, no-java-format, range: 0..3\n"),
            std::string::npos);
  ASSERT_TRUE(handle_filepos_comment_option("file"));
  EXPECT_NE(message_print_to_string(mp, nullptr, 79, false)
                .find("#: src/file1.c src/file2.c src/file0.c data/no-line.ui\n"),
            std::string::npos);
  ASSERT_TRUE(handle_filepos_comment_option("never"));
  EXPECT_EQ(message_print_to_string(mp, nullptr, 79, false).find("#:"), std::string::npos);
  ASSERT_TRUE(handle_filepos_comment_option(nullptr));
  EXPECT_FALSE(handle_filepos_comment_option("sometimes"));

  mp->obsolete = true;
  mp->msgctxt = "c";
  EXPECT_EQ(message_print_to_string(mp, nullptr, 79, false),
            "# two\n# lines\n"
            "#, fuzzy, c-format, sh-format, python-format, no-java-format, range: 0..3\n"
            "#~| msgid \"p\"\n#~ msgctxt \"c\"\n#~ msgid \"m\"\n#~ msgstr \"t\"\n");
  message_free(mp);

  // The first reference on a line is placed however long it is.
  message *lng = message_alloc(std::nullopt, "m", std::nullopt, "", 1, source_position{"x", 1});
  std::string path(90, 'p');
  message_comment_filepos(lng, path, 1);
  message_comment_filepos(lng, "b.c", 2);
  EXPECT_EQ(message_print_to_string(lng, nullptr, 79, false),
            "#: " + path + ":1\n#: b.c:2\nmsgid \"m\"\nmsgstr \"\"\n");
  message_free(lng);
}

// The "#:" lines are filled by columns, not bytes: two accented names of 78
// columns together share one line, and a third goes on the next.
TEST_F(PoWriter, ReferencesFillByDisplayColumns) {
  std::string e1, e2;
  for (int i = 0; i < 36; i++) e1 += "\xc3\xa9";
  for (int i = 0; i < 30; i++) e2 += "\xc3\xa9";
  message *mp = message_alloc(std::nullopt, "m", std::nullopt, "", 1, source_position{"x", 1});
  message_comment_filepos(mp, e1 + ".c", 1);
  message_comment_filepos(mp, e2 + ".c", 2);
  message_comment_filepos(mp, "z.c", 3);
  EXPECT_EQ(message_print_to_string(mp, "UTF-8", 79, false),
            "#: " + e1 + ".c:1 " + e2 + ".c:2\n#: z.c:3\nmsgid \"m\"\nmsgstr \"\"\n");
  message_free(mp);
}

TEST_F(PoWriter, StrictModeReferencesReadBack) {
  message_print_style_uniforum();
  auto r = parse("#: a.c:3 b.c:4\nmsgid \"m\"\nmsgstr \"\"\n");
  ASSERT_NE(r.mdlp, nullptr);
  std::string out = print(r.mdlp);
  EXPECT_EQ(out, "# File: a.c, line: 3\n# File: b.c, line: 4\nmsgid \"m\"\nmsgstr \"\"\n");
  auto again = parse(out);
  ASSERT_NE(again.mdlp, nullptr);
  EXPECT_EQ(print(again.mdlp), out);
}

// File names whose bare form would read back as no reference, as two, or
// with a line number they do not have are written enclosed.
TEST_F(PoWriter, ReferencesThatReadBackOnlyEnclosed) {
  const std::string open = "\xe2\x81\xa8", close = "\xe2\x81\xa9";
  struct {
    std::string in, out;
  } cases[] = {
      {open + close, open + close},
      {open + close + ":4", open + close + ":4"},
      {open + "a\tb" + close, open + "a\tb" + close},
      {open + "a:5" + close, open + "a:5" + close},
      {open + "a:5" + close + ":2", "a:5:2"},
      {open + "a:x" + close, "a:x"},
      {open + open + "x" + close, open + open + "x" + close},
      // Enclosing would cut this one short; bare, it reads back.
      {close + "\f", close + "\f"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.in);
    auto r = parse("#: " + c.in + "\nmsgid \"m\"\nmsgstr \"\"\n");
    ASSERT_NE(r.mdlp, nullptr);
    std::string out = print(r.mdlp);
    EXPECT_EQ(out, "#: " + c.out + "\nmsgid \"m\"\nmsgstr \"\"\n");
    auto again = parse(out);
    ASSERT_NE(again.mdlp, nullptr);
    EXPECT_EQ(print(again.mdlp), out);
  }
}

// A file name that reads back only enclosed is left out in a charset without
// the marks, and the strict form writes an empty one the usual way.
TEST_F(PoWriter, EmptyFileNamesReadBack) {
  const std::string empty = "\xe2\x81\xa8\xe2\x81\xa9";
  const std::string entry = "msgid \"m\"\nmsgstr \"\"\n";
  auto latin2 = parse("#: " + empty + ":3 \xe2\x81\xa8x.c:12\xe2\x81\xa9 a.c:1\n" + entry +
                      "\nmsgid \"\"\nmsgstr \"Content-Type: text/plain; charset=L2\\n\"\n");
  ASSERT_NE(latin2.mdlp, nullptr);
  std::string out = print(latin2.mdlp);
  EXPECT_NE(out.find("#: a.c:1\nmsgid \"m\""), std::string::npos) << out;
  EXPECT_EQ(out.find("\xe2"), std::string::npos) << out;
  message_print_style_uniforum();
  auto strict = parse("#: " + empty + ":3 a.c:1\n" + entry);
  ASSERT_NE(strict.mdlp, nullptr);
  out = print(strict.mdlp);
  EXPECT_EQ(out, "# File: a.c, line: 1\n#: " + empty + ":3\n" + entry);
  auto again = parse(out);
  ASSERT_NE(again.mdlp, nullptr);
  EXPECT_EQ(print(again.mdlp), out);
}

TEST_F(PoWriter, IndentedStyle) {
  message_print_style_indent();
  message_page_width_set(30);
  EXPECT_EQ(one("short", "one two three four five six"),
            "msgid   \"short\"\nmsgstr  \"\"\n        \"one two three four \"\n"
            "        \"five six\"\n");
}

TEST_F(PoWriter, PluralFormsAndDomains) {
  auto r = parse(
      "msgid \"f\"\nmsgid_plural \"fs\"\nmsgstr[0] \"a\"\nmsgstr[1] \"b\"\n"
      "msgstr[2] \"c\"\n\ndomain \"d2\"\n\nmsgid \"x\"\nmsgstr \"y\"\n");
  ASSERT_NE(r.mdlp, nullptr);
  EXPECT_EQ(print(r.mdlp),
            "domain \"messages\"\n\nmsgid \"f\"\nmsgid_plural \"fs\"\nmsgstr[0] \"a\"\n"
            "msgstr[1] \"b\"\nmsgstr[2] \"c\"\n\ndomain \"d2\"\n\nmsgid \"x\"\nmsgstr \"y\"\n");
}

TEST_F(PoWriter, PrintWritesFilesWholeAndHonoursTheEmptyRule) {
  harness::temp_dir t;
  auto header_only = parse("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n");
  ASSERT_NE(header_only.mdlp, nullptr);
  std::string out = t.file("out.po");
  msgdomain_list_print(header_only.mdlp, out.c_str(), output_format_po, false, false);
  struct stat st;
  EXPECT_NE(stat(out.c_str(), &st), 0);  // empty: not written
  msgdomain_list_print(header_only.mdlp, out.c_str(), output_format_po, true, false);
  EXPECT_EQ(potest::read_file(out),
            "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n");

  // Replacing leaves no temporary file behind.
  std::string full = potest::read_file(potest::data_dir() + "full.po");
  auto r = parse(full);
  msgdomain_list_print(r.mdlp, out.c_str(), output_format_po, false, false);
  EXPECT_EQ(potest::read_file(out), full);
  int entries = 0;
  for (const auto &e : std::filesystem::directory_iterator(t.path())) entries++, (void)e;
  EXPECT_EQ(entries, 1);

  EXPECT_EXIT(msgdomain_list_print(r.mdlp, t.file("no/such/dir.po").c_str(), output_format_po,
                                   false, false),
              testing::ExitedWithCode(1), "cannot create output file");
  EXPECT_EXIT(
      {
        freopen("/dev/full", "w", stdout);
        msgdomain_list_print(r.mdlp, "-", output_format_po, false, false);
      },
      testing::ExitedWithCode(1), "write error");
}

void print_nothing(msgdomain_list *, FILE *, size_t, bool) {}

// What an output syntax cannot hold is refused before anything is written.
TEST_F(PoWriter, RefusesWhatTheOutputSyntaxCannotHold) {
  const catalog_output_format flat = {print_nothing, true, false, false, false, false, "flat"};
  harness::temp_dir t;
  struct {
    const char *text, *diagnostic;
  } cases[] = {
      {"msgctxt \"c\"\nmsgid \"a\"\nmsgstr \"\"\n", "context dependent translations"},
      {"msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"\"\n", "plural form translations"},
      {"msgid \"a\"\nmsgstr \"\"\n\ndomain \"d\"\nmsgid \"b\"\nmsgstr \"\"\n",
       "multiple translation domains"},
  };
  for (const auto &c : cases) {
    auto r = parse(c.text);
    ASSERT_NE(r.mdlp, nullptr) << c.text;
    std::string out = t.file("flat.out");
    EXPECT_EXIT(msgdomain_list_print(r.mdlp, out.c_str(), &flat, true, false),
                testing::ExitedWithCode(1), c.diagnostic);
    struct stat st;
    EXPECT_NE(stat(out.c_str(), &st), 0) << c.text;
  }
}

TEST_F(PoWriter, ColourOutput) {
  auto r = parse("# <c>\nmsgid \"a\\tb\"\nmsgstr \"\"\n");
  ASSERT_NE(r.mdlp, nullptr);
  harness::temp_dir t;
  ASSERT_TRUE(handle_color_option("html"));
  msgdomain_list_print(r.mdlp, t.file("o.html").c_str(), output_format_po, false, false);
  std::string html = potest::read_file(t.file("o.html"));
  EXPECT_NE(html.find("<span class=\"keyword\">msgid</span>"), std::string::npos) << html;
  EXPECT_NE(html.find("&lt;c&gt;"), std::string::npos);
  EXPECT_NE(html.find("<span class=\"escape-sequence\">\\t</span>"), std::string::npos);
  EXPECT_NE(html.find("<style"), std::string::npos);

  ASSERT_TRUE(handle_color_option("always"));
  msgdomain_list_print(r.mdlp, t.file("o.ansi").c_str(), output_format_po, false, false);
  std::string ansi = potest::read_file(t.file("o.ansi"));
  EXPECT_NE(ansi.find("\033["), std::string::npos);
  // Without the attributes it is the plain output.
  std::string stripped;
  for (size_t i = 0; i < ansi.size(); i++) {
    if (ansi[i] == '\033') {
      while (i < ansi.size() && ansi[i] != 'm') i++;
      continue;
    }
    stripped += ansi[i];
  }
  EXPECT_EQ(stripped, print(r.mdlp));

  ASSERT_TRUE(handle_color_option("auto"));  // a file is no terminal
  msgdomain_list_print(r.mdlp, t.file("o.auto").c_str(), output_format_po, false, false);
  EXPECT_EQ(potest::read_file(t.file("o.auto")), print(r.mdlp));

  // A style file of one's own: its rules decide the attributes.
  std::string css = t.write("my.css",
                            "/* mine */\n.keyword { color: red; font-weight: bold }\n"
                            ".fuzzy-flag, .escape-sequence { color: #00ff00 }\n");
  handle_style_option(css.c_str());
  ASSERT_TRUE(handle_color_option("always"));
  msgdomain_list_print(r.mdlp, t.file("o.css").c_str(), output_format_po, false, false);
  std::string styled = potest::read_file(t.file("o.css"));
  EXPECT_NE(styled.find("\033[0;1;31mmsgid"), std::string::npos) << styled;
  EXPECT_NE(styled.find("\033[0;32m\\t"), std::string::npos) << styled;
  ASSERT_TRUE(handle_color_option("html"));
  msgdomain_list_print(r.mdlp, t.file("o2.html").c_str(), output_format_po, false, false);
  EXPECT_NE(potest::read_file(t.file("o2.html")).find(".keyword { color: red"), std::string::npos);

  EXPECT_FALSE(handle_color_option("sometimes"));
  EXPECT_TRUE(handle_color_option("test"));
  EXPECT_TRUE(color_test_mode);
  testing::internal::CaptureStdout();
  print_color_test();
  std::string table = testing::internal::GetCapturedStdout();
  EXPECT_NE(table.find("\033[31;40m"), std::string::npos);
  EXPECT_NE(table.find("magenta"), std::string::npos);
}

}  // namespace

namespace {

// A catalog of COUNT entries of every kind the writer lays out, the first
// FIRST_UNTRANSLATED_OBSOLETE of them obsolete without a translation.
std::string large_catalog(size_t count, bool header, size_t first_untranslated_obsolete) {
  std::string t;
  if (header)
    t += "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
         "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n";
  for (size_t i = 0; i < count; i++) {
    std::string n = std::to_string(i);
    if (i < first_untranslated_obsolete || i % 97 == 5) {
      t += "#~ msgid \"gone " + n + "\"\n#~ msgstr \"" + (i % 2 ? "" : "weg " + n) + "\"\n\n";
      continue;
    }
    if (i % 7 == 0) t += "# note " + n + "\n";
    t += "#: src/file" + std::to_string(i % 13) + ".c:" + n + " lib/other.c:" + n + "\n";
    if (i % 11 == 0) t += "#, fuzzy, c-format\n";
    if (i % 5 == 0) t += "msgctxt \"ctx\"\n";
    if (i % 9 == 0) {
      t += "msgid \"one file " + n + "\"\nmsgid_plural \"%d files\"\n";
      t += "msgstr[0] \"eine Datei\"\nmsgstr[1] \"%d Dateien\"\n\n";
      continue;
    }
    std::string words;
    for (size_t w = 0; w < i % 40; w++) words += " w\xc3\xa9rd" + std::to_string(w);
    t += "msgid \"text " + n + words + "\"\n";
    t += "msgstr \"Text " + n + (i % 3 ? words + "\\n" : "") + "\"\n\n";
  }
  return t;
}

}  // namespace

// A large catalog is laid out on several threads; the bytes are those of
// one thread, whichever entry comes first and however the domains fall.
TEST_F(PoWriter, LargeCatalogsWriteTheSameOnAnyNumberOfThreads) {
  struct shape {
    const char *what;
    std::string text;
  } shapes[] = {
      {"header first", large_catalog(52000, true, 0)},
      {"no header, untranslated obsolete first", large_catalog(54000, false, 3000)},
      {"two domains", "domain \"one\"\n\n" + large_catalog(51000, true, 0) + "domain \"two\"\n\n" +
                          large_catalog(53000, false, 20)},
  };
  for (const shape &s : shapes) {
    auto r = parse(s.text);
    ASSERT_NE(r.mdlp, nullptr) << s.what << (r.diags.empty() ? "" : r.diags[0]);
    omp_set_num_threads(1);
    std::string one = print(r.mdlp);
    omp_set_num_threads(5);
    std::string several = print(r.mdlp);
    omp_set_num_threads(omp_get_num_procs());
    EXPECT_GT(one.size(), s.text.size() / 2) << s.what;
    EXPECT_TRUE(one == several) << s.what;
    auto again = parse(several);
    ASSERT_NE(again.mdlp, nullptr) << s.what;
    EXPECT_TRUE(print(again.mdlp) == one) << s.what;
  }
}
