// The desktop entry reader: one handler call per line, keywords, escapes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib/hash.h"
#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/read-desktop.h"
#include "tests/harness/harness.h"

namespace {

// Writes back what it is handed, like a template copier, and logs the calls.
struct copying_reader : desktop_reader_class {
  std::string out;
  std::vector<std::string> calls;
  void handle_group(const char *group) override {
    out += std::string("[") + group + "]\n";
    calls.push_back(std::string("group ") + group);
  }
  // The value is logged as it arrives, with its escapes still in place. A null locale is logged as
  // "-", which sets a plain key apart from a localized one.
  void handle_pair(const source_position *pos, const char *key, const char *locale,
                   const char *value) override {
    out += key;
    if (locale) out += std::string("[") + locale + "]";
    out += std::string("=") + value + "\n";
    calls.push_back("pair " + pos->file_name + ":" + std::to_string(pos->line_number) + " " + key +
                    " " + (locale ? locale : "-") + " " + value);
  }
  void handle_comment(const char *s) override {
    out += std::string("#") + s + "\n";
    calls.push_back(std::string("comment ") + s);
  }
  void handle_text(const char *s) override {
    out += std::string(s) + "\n";
    calls.push_back(std::string("text ") + s);
  }
};

struct dt_diagnostic {
  size_t line;
  std::string text;
};
std::vector<dt_diagnostic> dt_diagnostics;
void dt_record(int, const message *, const char *, size_t lineno, size_t, int, const char *text) {
  dt_diagnostics.push_back({lineno, text});
}

// The copy gives fmemopen a writable buffer and has to outlive the stream. The size passed leaves
// out the added blank, so the parser never reads it. Of the two file names, the second is the one
// that shows up in positions.
std::vector<std::string> parse(const std::string &text, copying_reader *reader) {
  std::string copy = text + " ";
  FILE *fp = fmemopen(copy.data(), text.size(), "r");
  desktop_parse(reader, fp, "real.desktop", "t.desktop");
  fclose(fp);
  return reader->calls;
}

TEST(DesktopReader, EveryLineReachesOneHandlerInOrder) {
  std::string tmpl =
      harness::read_file(harness::data_path("libtralatosrc/desktop/template.desktop"));
  copying_reader *r = desktop_reader_alloc<copying_reader>();
  std::vector<std::string> calls = parse(tmpl, r);
  std::vector<std::string> expected = {
      "comment  A template",
      "text ",
      "group Desktop Entry",
      "pair t.desktop:4 Type - Application",
      "pair t.desktop:5 Name - Text Editor",
      "pair t.desktop:6 Name de_DE@euro Texteditor",
      "comment ",
      "pair t.desktop:8 Comment - Edit\\stext files\\n",
      "text    ",
      "pair t.desktop:10 Keywords - text;editor\\;plain;",
      "pair t.desktop:11 Exec - editor %F",
      "text ",
      "group Desktop Action New",
      "pair t.desktop:14 Name - New Window",
  };
  EXPECT_EQ(calls, expected);
  // Copying what the handlers receive gives the template back, except the
  // blanks around '=' that carry no meaning.
  std::string normalized = tmpl;
  size_t p = normalized.find("Exec = ");
  // A failed search must stop the test here, because replace throws when its position is npos.
  ASSERT_NE(p, std::string::npos);
  normalized.replace(p, 7, "Exec=");
  EXPECT_EQ(r->out, normalized);
  desktop_reader_free(r);
}

TEST(DesktopReader, MalformedLinesAreReportedAndStillHandedOn) {
  auto saved = po_xerror;
  po_xerror = dt_record;
  // The cases leave out the equals sign, a closing bracket, the key or the locale name, or put
  // text after the closing bracket.
  struct {
    const char *line;
  } cases[] = {{"no equals sign"}, {"[unclosed"}, {"[a]b]"},      {"=value"},
               {"Key[de=value"},   {"Key[]=v"},   {"Key[de] x=v"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    dt_diagnostics.clear();
    error_count = 0;
    copying_reader r;
    std::vector<std::string> calls = parse(std::string("[G]\n") + c.line + "\nA=b\n", &r);
    ASSERT_EQ(dt_diagnostics.size(), 1u);
    EXPECT_EQ(dt_diagnostics[0].line, 2u);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1], std::string("text ") + c.line);
    EXPECT_EQ(calls[2], "pair t.desktop:3 A - b");
  }
  po_xerror = saved;
}

TEST(DesktopReader, ByteOrderMarkCrLfNulAndMissingFinalNewline) {
  auto saved = po_xerror;
  po_xerror = dt_record;
  dt_diagnostics.clear();
  error_count = 0;
  copying_reader r;
  std::vector<std::string> calls =
      parse(std::string("\xef\xbb\xbf[G]\r\nName=x\r\nBad=a\r\0b\n#c", 27), &r);
  // The handler goes back before the checks, since a failing ASSERT leaves the function at once.
  po_xerror = saved;
  std::vector<std::string> expected = {"group G", "pair t.desktop:2 Name - x",
                                       "pair t.desktop:3 Bad - a", "comment c"};
  EXPECT_EQ(calls, expected);
  ASSERT_EQ(dt_diagnostics.size(), 1u);
  EXPECT_EQ(dt_diagnostics[0].line, 3u);
  EXPECT_NE(dt_diagnostics[0].text.find("NUL"), std::string::npos);
}

TEST(DesktopKeywords, DefaultsAndFirstEntryWins) {
  hash_table table;
  hash_init(&table, 100);
  // Added before the defaults and as a plain string, this entry must survive the default for the
  // same key, which is a list.
  desktop_add_keyword(&table, "Keywords", false);
  desktop_add_default_keywords(&table);
  desktop_add_keyword(&table, "X-Extra", true);
  struct {
    const char *key;
    bool found;
    bool is_list;
  } cases[] = {{"Name", true, false},     {"GenericName", true, false}, {"Comment", true, false},
               {"Keywords", true, false}, {"X-Extra", true, true},      {"Exec", false, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.key);
    void *value = nullptr;
    int rc = hash_find_entry(&table, c.key, strlen(c.key), &value);
    EXPECT_EQ(rc == 0, c.found);
    if (c.found) {
      // The stored pointer itself is the list flag: null for a plain string, anything else for a
      // list.
      EXPECT_EQ(value != nullptr, c.is_list);
    }
  }
  hash_destroy(&table);

  // A fresh table without the earlier entry shows that "Keywords" is a list by default.
  hash_init(&table, 100);
  desktop_add_default_keywords(&table);
  void *value = nullptr;
  ASSERT_EQ(hash_find_entry(&table, "Keywords", 8, &value), 0);
  EXPECT_NE(value, nullptr);
  hash_destroy(&table);
}

TEST(DesktopEscapes, UnescapeAndEscape) {
  // In a list "\;" stays escaped, because decoding it would make it look like a separator:
  // "one\;two;three;" has two items, not three. Unknown escapes and a lone backslash at the end
  // are kept as they are.
  struct {
    const char *raw;
    bool is_list;
    const char *text;
  } cases[] = {
      {"a\\sb\\nc\\td\\re\\\\f", false, "a b\nc\td\re\\f"},
      {"one\\;two", false, "one;two"},
      {"one\\;two;three;", true, "one\\;two;three;"},
      {"keep\\x unknown", false, "keep\\x unknown"},
      {"trailing\\", false, "trailing\\"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(desktop_unescape_string(c.raw, c.is_list), c.text);
  }
  // What escape writes reads back as the same text.
  const char *texts[] = {" leading space", "tab\there",  "new\nline\r",
                         "back\\slash",    "semi;colon", "ends with \\"};
  for (const char *t : texts) {
    SCOPED_TRACE(t);
    EXPECT_EQ(desktop_unescape_string(desktop_escape_string(t, false).c_str(), false), t);
  }
  // The leading blank alone becomes "\s"; the inner one stays.
  EXPECT_EQ(desktop_escape_string(" a b", false), "\\sa b");
  // In list mode an existing "\;" is left alone instead of having its backslash doubled.
  EXPECT_EQ(desktop_escape_string("x\\;y;", true), "x\\;y;");
  EXPECT_EQ(desktop_unescape_string(desktop_escape_string("x\\;y;", true).c_str(), true), "x\\;y;");
}

}  // namespace
