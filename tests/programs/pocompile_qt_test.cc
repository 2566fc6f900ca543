// pocompile --qt: the .qm bytes, the catalogs it refuses, and the files as
// Qt itself loads and converts them.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/programs/runtime_path.h"

namespace {

using harness::run;
using harness::run_path;

// A big-endian byte image.
struct qm {
  std::string bytes;
  qm &u8(uint8_t v) {
    bytes += char(v);
    return *this;
  }
  qm &u16(uint16_t v) { return u8(uint8_t(v >> 8)).u8(uint8_t(v)); }
  qm &u32(uint32_t v) { return u16(uint16_t(v >> 16)).u16(uint16_t(v)); }
  qm &s(const std::string &str) {
    bytes += str;
    return *this;
  }
  qm &section(char tag, const qm &content) {
    return u8(uint8_t(tag)).u32(uint32_t(content.bytes.size())).s(content.bytes);
  }
};

const std::string magic("\x3c\xb8\x64\x18\xca\xef\x9c\x95\xcd\x21\x1c\xbf\x60\xa1\xbd\xdd", 16);

const char header_po[] =
    "msgid \"\"\n"
    "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

std::string hexdump(const std::string &s) {
  static const char *d = "0123456789abcdef";
  std::string r;
  for (size_t i = 0; i < s.size(); i++) {
    if (i % 16 == 0) r += "\n";
    r += d[(unsigned char)s[i] >> 4];
    r += d[(unsigned char)s[i] & 15];
    r += ' ';
  }
  return r;
}

// The record of one message: translation units, empty comment, source,
// context, hash, end.
qm record(const std::vector<uint16_t> &units, const std::string &source, const std::string &context,
          uint32_t hash) {
  qm r;
  r.u8(3).u32(uint32_t(2 * units.size()));
  for (uint16_t u : units) r.u16(u);
  r.u8(8).u32(1).u8(0);
  r.u8(6).u32(uint32_t(source.size() + 1)).s(source).u8(0);
  r.u8(7).u32(uint32_t(context.size() + 1)).s(context).u8(0);
  r.u8(5).u32(hash);
  r.u8(1);
  return r;
}

struct compiled {
  harness::run_result r;
  std::string qm;
  bool exists = false;
};

compiled compile(const std::string &po) {
  harness::temp_dir dir;
  std::string in = dir.write("in.po", po);
  compiled c;
  c.r = run("pocompile", {"--qt", "-o", dir.file("out.qm"), in});
  c.exists = harness::file_exists(dir.file("out.qm"));
  if (c.exists) c.qm = harness::read_file(dir.file("out.qm"));
  return c;
}

TEST(PocompileQt, LayoutWithoutContexts) {
  // No context: the record's context is the empty string and there is no
  // contexts section.  hash("a") = 0x61.  The original is stored in
  // ISO-8859-1 (0xe9) and hashed so: hash("caf\xe9") = 0x69849.
  compiled c = compile(std::string(header_po) +
                       "msgid \"a\"\nmsgstr \"b\"\n\n"
                       "msgid \"caf\xc3\xa9\"\nmsgstr \"Caf\xc3\xa9\"\n");
  ASSERT_EQ(c.r.status, 0) << c.r.err;
  qm r1 = record({0x62}, "a", "", 0x61);
  qm r2 = record({'C', 'a', 'f', 0xe9}, "caf\xe9", "", 0x69849);
  qm hashes;
  hashes.u32(0x61).u32(0).u32(0x69849).u32(uint32_t(r1.bytes.size()));
  qm messages;
  messages.s(r1.bytes).s(r2.bytes);
  qm e;
  e.s(magic).section('B', hashes).section('i', messages);
  EXPECT_EQ(hexdump(c.qm), hexdump(e.bytes));
}

TEST(PocompileQt, LayoutWithContextsSection) {
  // Every entry has a context: a contexts table of next_prime(1.7 * 2) = 3
  // buckets; "menu" (0x73c55) and "file" (0x6d025) both fall in bucket 2,
  // stored from 2-byte unit 1 of the pool, padded to an even end.  An
  // empty msgid hashes to 0, which is stored as 1 (and sorts first); a
  // character beyond U+FFFF becomes a surrogate pair.
  compiled c = compile(std::string(header_po) +
                       "msgctxt \"file\"\nmsgid \"a\"\nmsgstr \"b\"\n\n"
                       "msgctxt \"menu\"\nmsgid \"\"\nmsgstr \"\xc3\xa9\xf0\x9f\x98\x80\"\n");
  ASSERT_EQ(c.r.status, 0) << c.r.err;
  qm r1 = record({0x62}, "a", "file", 0x61);
  qm r2 = record({0x00e9, 0xd83d, 0xde00}, "", "menu", 1);
  qm hashes;
  hashes.u32(1).u32(uint32_t(r1.bytes.size())).u32(0x61).u32(0);
  qm messages;
  messages.s(r1.bytes).s(r2.bytes);
  qm contexts;
  contexts.u16(3).u16(0).u16(0).u16(1);
  contexts.u16(0).u8(4).s("file").u8(4).s("menu").u8(0).u8(0);
  qm e;
  e.s(magic).section('B', hashes).section('i', messages).section('/', contexts);
  EXPECT_EQ(hexdump(c.qm), hexdump(e.bytes));

  // A context in ISO-8859-1 in both sections and for the bucket: hash
  // ("caf\xe9") = 0x69849, bucket 1 of next_prime(1.7) = 2.
  compiled l =
      compile(std::string(header_po) + "msgctxt \"caf\xc3\xa9\"\nmsgid \"a\"\nmsgstr \"b\"\n");
  ASSERT_EQ(l.r.status, 0) << l.r.err;
  qm lr = record({0x62}, "a", "caf\xe9", 0x61);
  qm lh;
  lh.u32(0x61).u32(0);
  qm lc;
  lc.u16(2).u16(0).u16(1).u16(0).u8(4).s("caf\xe9").u8(0);
  qm le;
  le.s(magic).section('B', lh).section('i', lr).section('/', lc);
  EXPECT_EQ(hexdump(l.qm), hexdump(le.bytes));

  // Only the header: no record, and an empty contexts table of two buckets.
  compiled h = compile(header_po);
  ASSERT_EQ(h.r.status, 0) << h.r.err;
  qm empty_contexts;
  empty_contexts.u16(2).u16(0).u16(0).u16(0);
  qm he;
  he.s(magic).section('/', empty_contexts);
  EXPECT_EQ(hexdump(h.qm), hexdump(he.bytes));
}

TEST(PocompileQt, RefusesWhatTheFormatCannotHold) {
  const std::string unicode_only =
      "but the Qt message catalog format supports Unicode only in the translated\n";
  struct {
    const char *po;
    std::string message;
  } cases[] = {
      {"msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"b\"\nmsgstr[1] \"bs\"\n",
       "message catalog has plural form translations\n"
       "but the Qt message catalog format doesn't support plural handling\n"},
      {"msgctxt \"\xc4\x81\"\nmsgid \"a\"\nmsgstr \"b\"\n",
       "message catalog has msgctxt strings containing characters outside ISO-8859-1\n" +
           unicode_only + "strings, not in the context strings\n"},
      {"msgid \"\xc4\x81\"\nmsgstr \"b\"\n",
       "message catalog has msgid strings containing characters outside ISO-8859-1\n" +
           unicode_only + "strings, not in the untranslated strings\n"},
  };
  for (const auto &c : cases) {
    compiled r = compile(std::string(header_po) + c.po);
    EXPECT_EQ(r.r.status, 1) << c.po;
    EXPECT_EQ(r.r.err, c.message) << c.po;
    EXPECT_FALSE(r.exists) << c.po;
  }

  harness::temp_dir dir;
  std::string in = dir.write("in.po", std::string(header_po) + "msgid \"a\"\nmsgstr \"b\"\n");
  auto r = run("pocompile", {"--qt", "-o", dir.file("missing/out.qm"), in});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "pocompile: error while opening \"" + dir.file("missing/out.qm") +
                       "\" for writing: No such file or directory\n");
}

// A catalog that Qt's own runtime and converter read back.
const char qt_po[] =
    "msgid \"\"\n"
    "msgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
    "msgctxt \"MainWindow\"\nmsgid \"&Open\"\nmsgstr \"\xd6&ffnen\"\n\n"
    "msgctxt \"MainWindow\"\nmsgid \"Quit\"\nmsgstr \"Beenden\"\n\n"
    "msgctxt \"Dialog\"\nmsgid \"Quit\"\nmsgstr \"Schlie\xdf"
    "en\"\n\n"
    "msgctxt \"Dialog\"\nmsgid \"%1 files\"\nmsgstr \"%1 Dateien\\nin \\\"Ordner\\\"\"\n";

TEST(PocompileQt, LoadedByQtTranslator) {
  // With every entry in a context the file has a contexts table; without,
  // it has none; Qt must find the messages either way.
  std::string with_plain = std::string(qt_po) + "\nmsgid \"Plain\"\nmsgstr \"Schlicht\"\n";
  for (const std::string &po : {std::string(qt_po), with_plain}) {
    harness::temp_dir dir;
    std::string in = dir.write("de.po", po);
    auto c = run("pocompile", {"--qt", "-o", dir.file("de.qm"), in});
    ASSERT_EQ(c.status, 0) << c.err;
    std::string script =
        dir.write("load.py",
                  "import sys\n"
                  "from PyQt5.QtCore import QCoreApplication, QTranslator\n"
                  "app = QCoreApplication(sys.argv)\n"
                  "t = QTranslator()\n"
                  "if not t.load(sys.argv[1]): sys.exit(3)\n"
                  "for ctx, src in [('MainWindow', '&Open'), ('MainWindow', 'Quit'),\n"
                  "                 ('Dialog', 'Quit'), ('Dialog', '%1 files'),\n"
                  "                 ('', 'Plain'), ('Nowhere', 'Quit')]:\n"
                  "    print(repr(t.translate(ctx, src, None, -1)))\n");
    auto r = run_path("/usr/bin/python3", {script, dir.file("de.qm")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string plain = po == with_plain ? "'Schlicht'" : "''";
    EXPECT_EQ(r.out,
              "'\xc3\x96&ffnen'\n'Beenden'\n'Schlie\xc3\x9f"
              "en'\n"
              "'%1 Dateien\\nin \"Ordner\"'\n" +
                  plain + "\n''\n");
  }
}

TEST(PocompileQt, ConvertedBackByQtConverter) {
  std::string lconvert = runtime_path::find("lconvert", "/usr/lib/qt5/bin");
  ASSERT_NE(lconvert, "") << "Qt's lconvert is not installed";
  harness::temp_dir dir;
  std::string in = dir.write("de.po", qt_po);
  auto c = run("pocompile", {"--qt", "-o", dir.file("de.qm"), in});
  ASSERT_EQ(c.status, 0) << c.err;
  auto r = run_path(lconvert, {"-i", dir.file("de.qm"), "-of", "ts", "-o", dir.file("de.ts")});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string ts = harness::read_file(dir.file("de.ts"));
  // The stored strings carry their NUL, which the converter shows as a
  // byte element; the messages are what counts.
  const std::string nul = "<byte value=\"x0\"/>";
  for (size_t p; (p = ts.find(nul)) != std::string::npos;) ts.erase(p, nul.size());
  // The converter groups by context and orders as it likes: compare the
  // set of (context, source, translation).
  auto between = [](const std::string &t, const std::string &open, const std::string &close,
                    size_t from, size_t limit) {
    size_t b = t.find(open, from);
    if (b == std::string::npos || b >= limit) return std::string("?");
    b += open.size();
    return t.substr(b, t.find(close, b) - b);
  };
  std::set<std::string> got;
  for (size_t c = ts.find("<context>"); c != std::string::npos;) {
    size_t next = ts.find("<context>", c + 1);
    size_t limit = next == std::string::npos ? ts.size() : next;
    std::string name = between(ts, "<name>", "</name>", c, limit);
    for (size_t m = ts.find("<message>", c); m < limit; m = ts.find("<message>", m + 1))
      got.insert(name + "|" + between(ts, "<source>", "</source>", m, limit) + "|" +
                 between(ts, "<translation>", "</translation>", m, limit));
    c = next;
  }
  std::set<std::string> expected = {
      "MainWindow|&amp;Open|\xc3\x96&amp;ffnen",
      "MainWindow|Quit|Beenden",
      "Dialog|Quit|Schlie\xc3\x9f"
      "en",
      "Dialog|%1 files|%1 Dateien\nin &quot;Ordner&quot;",
  };
  EXPECT_EQ(got, expected) << ts;
}

}  // namespace
