// The character reader of the scanners that decode their sources: byte
// pushback and line counting, the three decoding modes, the comment lines.
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>
#include <vector>

#include "libtralatosrc/po-charset.h"
#include "src/xtralato/xg-comment.h"
#include "src/xtralato/xg-encoding.h"
#include "src/xtralato/xg-source-reader.h"

namespace {

// Serves a string's bytes to the reader. The cast to unsigned char keeps a byte such as 0xff
// distinct from EOF, and since pos stops at the size, further calls at the end go on returning
// EOF.
struct string_bytes {
  std::string data;
  size_t pos = 0;
  int get() { return pos < data.size() ? (unsigned char)data[pos++] : EOF; }
};

// The strings fill the struct by position, so their order matters. The ASCII case of
// UndecodableInputIsFatal expects the first one right after the "Non-ASCII character" line.
const source_reader_texts texts = {"Please specify the source encoding through --from-code.",
                                   "%s:%d: Invalid multibyte sequence.\n",
                                   "%s:%d: Long incomplete multibyte sequence.\n",
                                   "%s:%d: Incomplete multibyte sequence at end of file.\n",
                                   "%s:%d: Incomplete multibyte sequence at end of line.\n",
                                   "%s:%d: Invalid multibyte sequence (not one character).\n"};

typedef source_reader<string_bytes, 4> reader;

struct SourceReader : ::testing::Test {
  string_bytes bytes;
  reader r;
  // The value -1 means that no converter is open. Putting it back after closing keeps the next
  // call, from open() or TearDown(), from closing the same descriptor twice.
  void close_iconv() {
    if (xtralato_current_source_iconv != (iconv_t)(-1)) iconv_close(xtralato_current_source_iconv);
    xtralato_current_source_iconv = (iconv_t)(-1);
  }
  void TearDown() override { close_iconv(); }
  // Can be called repeatedly within one test: the converter is a global, so the previous one is
  // closed before the encoding changes.
  void open(const std::string &data, const char *encoding) {
    close_iconv();
    bytes.data = data;
    bytes.pos = 0;
    r.start(&bytes, &texts, "in.src");
    xtralato_current_source_encoding = po_charset_canonicalize(encoding);
    // The canonical name is compared by pointer. ASCII and UTF-8 need no converter; ISO-8859-1 and
    // EUC-JP get one to UTF-8.
    if (xtralato_current_source_encoding != po_charset_ascii &&
        xtralato_current_source_encoding != po_charset_utf8)
      xtralato_current_source_iconv = iconv_open("UTF-8", xtralato_current_source_encoding);
    else
      xtralato_current_source_iconv = (iconv_t)(-1);
  }
  std::vector<int> all() {
    std::vector<int> out;
    for (int c; (c = r.phase2_getc()) != EOF;) out.push_back(c);
    return out;
  }
};

TEST_F(SourceReader, DecodesEachEncoding) {
  struct {
    const char *encoding;
    std::string input;
    // Code points rather than bytes: c3 a9 becomes (0x03 << 6) | 0x29 = 0xe9. For e2 82 41, the
    // two cut-off bytes give a single 0xfffd and 41 is still read as 'A'.
    std::vector<int> chars;
  } cases[] = {
      {"ASCII", "a\nb", {'a', '\n', 'b'}},
      {"UTF-8", "a\xc3\xa9\xf0\x9f\x98\x80", {'a', 0xe9, 0x1f600}},
      // A lead byte cut off by the end of input is no character.
      {"UTF-8", "a\xc3", {'a'}},
      // A byte that cannot continue the sequence starts the next one.
      {"UTF-8", "\xe2\x41z", {0xfffd, 'A', 'z'}},
      {"UTF-8", "\xe2\x82\x41", {0xfffd, 'A'}},
      {"ISO-8859-1", "\xe9t\xe9", {0xe9, 't', 0xe9}},
      {"EUC-JP", "\xa4\xa2x", {0x3042, 'x'}},
  };
  for (const auto &c : cases) {
    open(c.input, c.encoding);
    EXPECT_EQ(all(), c.chars) << c.encoding << " " << c.input;
  }
}

TEST_F(SourceReader, LineCountFollowsPushback) {
  open("a\nb", "UTF-8");
  EXPECT_EQ(r.phase2_getc(), 'a');
  EXPECT_EQ(r.phase2_getc(), '\n');
  EXPECT_EQ(r.line_number, 2);
  // Pushing the newline back must also take the count back, or reading it again would leave
  // line_number at 3.
  r.phase1_ungetc('\n');
  EXPECT_EQ(r.line_number, 1);
  EXPECT_EQ(r.phase2_getc(), '\n');
  EXPECT_EQ(r.line_number, 2);
  r.phase2_ungetc('x');
  // Pushing back EOF has no effect: the next read still gives the 'x' pushed before it, then the
  // input resumes at 'b'.
  r.phase2_ungetc(EOF);
  EXPECT_EQ(r.phase2_getc(), 'x');
  EXPECT_EQ(r.phase2_getc(), 'b');
  EXPECT_EQ(r.phase2_getc(), EOF);
}

TEST_F(SourceReader, UndecodableInputIsFatal) {
  struct {
    const char *encoding;
    std::string input;
    const char *message;
  } cases[] = {
      {"ASCII", "ok /* \xc3\xa9", "Non-ASCII character at in.src:1.\nPlease specify"},
      {"EUC-JP", "x\n\xa4\nmore", "in.src:2: Incomplete multibyte sequence at end of line."},
      {"EUC-JP", "x\xa4", "in.src:1: Incomplete multibyte sequence at end of file."},
      {"EUC-JP", "\xa4\x20", "in.src:1: Invalid multibyte sequence."},
  };
  // EXPECT_EXIT runs the statement in a child process, so the exit and the encoding set by open()
  // leave this process untouched.
  for (const auto &c : cases)
    EXPECT_EXIT(
        {
          open(c.input, c.encoding);
          all();
        },
        ::testing::ExitedWithCode(1), c.message)
        << c.encoding;
}

TEST_F(SourceReader, CommentLines) {
  open("", "UTF-8");
  savable_comment_reset();
  r.comment_start();
  EXPECT_TRUE(r.comment_at_start());
  EXPECT_EQ(r.lexical_context, lc_comment);
  for (char ch : std::string("note \t */")) r.comment_add(ch);
  r.comment_line_end(2);
  EXPECT_EQ(r.lexical_context, lc_outside);
  r.comment_start();
  r.comment_add(0xe9);
  r.comment_add(0xd800);  // a surrogate from an escape is no character
  r.comment_line_end();
  r.comment_start();
  // Asking to drop one character from an empty line is allowed and still stores an empty line.
  r.comment_line_end(1);
  ASSERT_NE(savable_comment, nullptr);
  EXPECT_EQ(savable_comment->contents.items,
            (std::vector<std::string>{"note", "\xc3\xa9\xef\xbf\xbd", ""}));
  savable_comment_reset();
}

}  // namespace
