// pocompile end to end: the MO bytes it writes, its intake of catalogs and
// its diagnostics.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/libmoro/mo_builder.h"

namespace {

using harness::run;
using harness::run_options;

// Expected file images, word by word (little-endian unless asked).
struct image {
  std::string bytes;
  // Set this before the first word is added: w() reads it on each call, and words already appended
  // are not converted.
  bool big = false;
  // Appends the four bytes of v, lowest first, or highest first when big is set. 0x950412de
  // becomes de 12 04 95 by default and 95 04 12 de in big-endian order. Returning the image lets a
  // whole table be written as one chain.
  image &w(uint32_t v) {
    for (int i = 0; i < 4; i++) {
      int shift = big ? 24 - 8 * i : 8 * i;
      bytes += char((v >> shift) & 0xff);
    }
    return *this;
  }
  // Adds the bytes as given and no terminator, so callers must supply the NUL that follows each
  // string in an MO file.
  image &s(const std::string &str) {
    bytes += str;
    return *this;
  }
};

// Turns binary data into rows of 16 bytes, so a failed comparison prints readable text with a line
// for each row. The casts to unsigned char keep bytes from 0x80 up from giving a negative index.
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

const char header_po[] =
    "msgid \"\"\n"
    "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
// The same header after PO unescaping, 40 bytes long. It has to stay in step with header_po, since
// the expected lengths and offsets are computed from it.
const std::string header_text = "Content-Type: text/plain; charset=UTF-8\n";

// The result of one run; mo stays empty when no output file was written, so a failed run can still
// be inspected through r.
struct compiled {
  harness::run_result r;
  std::string mo;
};

// Runs pocompile on one catalog in a directory of its own and reads the image back before
// returning. Little-endian is requested first and the extra arguments follow, so a test can
// override it with a later --endianness=big.
compiled compile(const std::string &po, std::vector<std::string> extra_args) {
  harness::temp_dir dir;
  std::string in = dir.write("in.po", po);
  std::vector<std::string> args = {"--endianness=little", "-o", dir.file("out.mo")};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  args.push_back(in);
  compiled c;
  c.r = run("pocompile", args);
  if (harness::file_exists(dir.file("out.mo"))) c.mo = harness::read_file(dir.file("out.mo"));
  return c;
}

TEST(PocompileMo, HeaderOnlyCatalog) {
  compiled c = compile(header_po, {});
  ASSERT_EQ(c.r.status, 0) << c.r.err;
  // One string, and a hash table of three slots (the smallest).
  image e;
  // Seven header words take 28 bytes, so the table of originals starts at 28. One entry of 8 bytes
  // puts the translations at 36 and the hash table at 44; its three slots of 4 bytes end at 56,
  // where the strings begin. The empty original uses one byte for its NUL, hence 57 for the
  // translation.
  e.w(0x950412de).w(0).w(1).w(28).w(36).w(3).w(44);
  e.w(0).w(56);                   // the header's empty original
  e.w(header_text.size()).w(57);  // its translation
  e.w(1).w(0).w(0);               // hash("") = 0: slot 0
  // The NULs are built with a count because a "\0" literal passed as a C string would be empty.
  e.s(std::string(1, '\0')).s(header_text).s(std::string(1, '\0'));
  EXPECT_EQ(hexdump(c.mo), hexdump(e.bytes));

  // The other byte order swaps every word, never a string byte.
  compiled big = compile(header_po, {"--endianness=big"});
  image b;
  b.big = true;
  b.w(0x950412de).w(0).w(1).w(28).w(36).w(3).w(44).w(0).w(56).w(header_text.size()).w(57);
  b.w(1).w(0).w(0);
  b.s(std::string(1, '\0')).s(header_text).s(std::string(1, '\0'));
  EXPECT_EQ(hexdump(big.mo), hexdump(b.bytes));
}

TEST(PocompileMo, NoHashAndAlignment) {
  const char po[] = "msgid \"b\"\nmsgstr \"y\"\n\nmsgid \"a\"\nmsgstr \"x\"\n";
  struct {
    std::vector<std::string> args;
    // Without a hash table the strings can start at 28 + 2 * 8 + 2 * 8 = 60. Each string takes two
    // bytes with its NUL, and the next one moves up to a multiple of the alignment: with 3, "a"
    // ends at 62 and "b" starts at 63. With 0x10 even the first string moves, from 60 to 64.
    std::vector<uint32_t> positions;  // a, b, x, y
  } cases[] = {
      {{"--no-hash"}, {60, 62, 64, 66}},
      {{"--no-hash", "-a", "4"}, {60, 64, 68, 72}},
      {{"--no-hash", "-a", "3"}, {60, 63, 66, 69}},
      {{"--no-hash", "--alignment=0x10"}, {64, 80, 96, 112}},
  };
  for (const auto &tc : cases) {
    SCOPED_TRACE(tc.args.back());
    compiled c = compile(po, tc.args);
    ASSERT_EQ(c.r.status, 0) << c.r.err;
    const auto &p = tc.positions;
    image e;
    // With --no-hash the table size is 0, yet its offset word still holds 60, the end of the
    // translation table.
    e.w(0x950412de).w(0).w(2).w(28).w(44).w(0).w(60);
    // Sorted originals: "a" before "b", translations in the same order.
    e.w(1).w(p[0]).w(1).w(p[1]).w(1).w(p[2]).w(1).w(p[3]);
    const char *strs[] = {"a", "b", "x", "y"};
    for (int i = 0; i < 4; i++) {
      // Fills the gap up to the next position with NUL bytes, including the gap between the tables
      // and the first string. When the strings are packed tightly the size already matches and
      // nothing is added.
      e.bytes.resize(p[i], '\0');
      e.s(strs[i]).s(std::string(1, '\0'));
    }
    EXPECT_EQ(hexdump(c.mo), hexdump(e.bytes));
  }
}

TEST(PocompileMo, ContextKeysArePartOfTheSortAndTheHash) {
  // The entry with the context comes first in the catalog but second in the file, because "a"
  // sorts before "ctx\4a". Its translation "b" has to move along with it, behind "c".
  const char po[] =
      "msgctxt \"ctx\"\nmsgid \"a\"\nmsgstr \"b\"\n\n"
      "msgid \"a\"\nmsgstr \"c\"\n";
  compiled c = compile(po, {});
  ASSERT_EQ(c.r.status, 0) << c.r.err;
  // Keys "a" and "ctx\4a"; three slots.
  const std::string k0 = "a", k1 = std::string(
                                  "ctx\x04"
                                  "a");
  // Rebuilds the expected hash table by open addressing. A slot holds the index of the string plus
  // one, so 0 can mean empty. With three slots the step is 1 + hash % 1, which is 1 for any key,
  // and two keys leave a slot free, so the probing ends.
  uint32_t slots[3] = {0, 0, 0};
  uint32_t keys_hash[2] = {mo_test::hash(k0), mo_test::hash(k1)};
  for (uint32_t j = 0; j < 2; j++) {
    uint32_t idx = keys_hash[j] % 3;
    uint32_t incr = 1 + keys_hash[j] % (3 - 2);
    while (slots[idx] != 0) idx = (idx + incr) % 3;
    slots[idx] = j + 1;
  }
  image e;
  e.w(0x950412de).w(0).w(2).w(28).w(44).w(3).w(60);
  // The strings start after the three slots: 60 + 12 = 72. The key "a" takes 2 bytes and the
  // five-byte context key takes 6, which puts the translations at 80 and 82.
  uint32_t p = 72;
  e.w(1).w(p).w(5).w(p + 2).w(1).w(p + 8).w(1).w(p + 10);
  e.w(slots[0]).w(slots[1]).w(slots[2]);
  // The explicit length of 12 keeps the embedded NULs and the last one, but not the extra NUL the
  // compiler adds to the literal. The split after \x04 stops the following "a" from being read as
  // a hex digit.
  e.s(
      std::string("a\0ctx\x04"
                  "a\0c\0b\0",
                  12));
  EXPECT_EQ(hexdump(c.mo), hexdump(e.bytes));
}

// Keys that share their first 16, 24, 32 or more bytes, keys that are the
// start of others, bytes above ASCII and keys that join into the same bytes
// (a context holding EOT), in a catalog large enough to be sorted in
// buckets and on two threads: the originals must come out in strcmp order,
// each with its own translation, and identical keys in the catalog's order.
TEST(PocompileMo, KeysSortedByteWiseAtScale) {
  std::vector<std::pair<std::string, std::string>> entries;  // PO msgctxt line + msgid, key
  // Records an entry as PO text together with the key expected in the MO file, which is context,
  // EOT, msgid. An empty ctxt means no msgctxt line at all. The arguments go into the PO text
  // unescaped, so the key is right only when they contain no PO escapes.
  auto add = [&](const std::string &ctxt, const std::string &id) {
    std::string po = ctxt.empty() ? "" : "msgctxt \"" + ctxt + "\"\n";
    po += "msgid \"" + id + "\"\n";
    std::string key = ctxt.empty() ? id : ctxt + '\x04' + id;
    entries.emplace_back(po, key);
  };
  const std::string stems[] = {"",
                               "Same sixteen byt",
                               "Same twenty-four bytes!!",
                               std::string(40, 'A'),
                               "Prefix shared by a great many keys, and longer than 32 bytes",
                               "\xc3\xa4\xc3\xb6 umlauts first",
                               "z"};
  // 7 and 2801 have no common factor, so i * 7 % 2801 visits each number from 0 to 2800 once, out
  // of order: 0, 7, 14, and at i = 401 it wraps to 6. A repeated number would give duplicate
  // entries, which pocompile rejects. Seven stems make 19607 entries.
  for (int i = 0; i < 2801; i++)
    for (const std::string &stem : stems) add("", stem + std::to_string(i * 7 % 2801));
  // The bare stem is the start of all the numbered keys built on it, and the key of 39 letters is
  // the start of that one in turn. A comparison that ignores where a key ends would misplace them.
  add("", std::string(40, 'A'));
  add("", std::string(39, 'A'));
  add("ctx", "Same sixteen byt");
  // Both join into "a" EOT "b" EOT "c".
  add("a\\004b", "c");
  add("a", "b\\004c");
  // The PO text holds the escape \004, which pocompile decodes, while add() stored the backslash
  // and digits literally. The keys of the last two entries are therefore replaced with the decoded
  // bytes, so no add() call may come between those two and this loop.
  for (size_t i = entries.size() - 2; i < entries.size(); i++)
    entries[i].second =
        "a\x04"
        "b\x04"
        "c";
  // Each translation carries the number of its entry, so a key paired with the wrong translation
  // shows up even when the keys themselves are in order.
  std::string po(header_po);
  for (size_t i = 0; i < entries.size(); i++)
    po += "\n" + entries[i].first + "msgstr \"t" + std::to_string(i) + "\"\n";
  compiled c = compile(po, {});
  ASSERT_EQ(c.r.status, 0) << c.r.err;
  // Reads a little-endian word by starting at its last byte and shifting down to the first. This
  // depends on compile() asking for little-endian output.
  auto word = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--) v = (v << 8) | (unsigned char)c.mo[at + i];
    return v;
  };
  uint32_t n = word(8), orig = word(12), trans = word(16);
  // The extra string is the header entry. The count is asserted, not just expected, because the
  // table reads below rely on it.
  ASSERT_EQ(n, entries.size() + 1);
  // Each table entry is 8 bytes, the length followed by the offset, so the second word is the
  // start of the string and the first its size. The length leaves out the closing NUL.
  std::vector<std::pair<std::string, std::string>> got;  // key, translation
  for (uint32_t j = 0; j < n; j++)
    got.emplace_back(c.mo.substr(word(orig + 8 * j + 4), word(orig + 8 * j)),
                     c.mo.substr(word(trans + 8 * j + 4), word(trans + 8 * j)));
  // std::string compares chars as unsigned bytes, so the umlaut keys belong after "z". Equal
  // neighbours are allowed because of the two keys that join into the same bytes.
  for (uint32_t j = 1; j < n; j++)
    ASSERT_LE(got[j - 1].first.compare(got[j].first), 0)
        << j << ": " << got[j - 1].first << " / " << got[j].first;
  std::vector<std::pair<std::string, std::string>> want = {{"", header_text}};
  for (size_t i = 0; i < entries.size(); i++)
    want.emplace_back(entries[i].second, "t" + std::to_string(i));
  // A stable sort keeps the identical keys in the catalog's order.
  std::stable_sort(want.begin(), want.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  EXPECT_TRUE(got == want);
  // Finds the first of the two identical keys. Its translation must be that of the entry before
  // last in the catalog, and the string right after it must carry the last one.
  auto eot = std::find_if(got.begin(), got.end(), [](const auto &e) {
    return e.first ==
           "a\x04"
           "b\x04"
           "c";
  });
  ASSERT_NE(eot, got.end());
  EXPECT_EQ(eot->second, "t" + std::to_string(entries.size() - 2));
  EXPECT_EQ((eot + 1)->second, "t" + std::to_string(entries.size() - 1));
}

TEST(PocompileMo, SystemDependentSegment) {
  const char po[] =
      "#, c-format\n"
      "msgid \"%<PRId64> bytes\"\n"
      "msgstr \"%<PRId64> Bytes\"\n";
  // --no-hash does not leave the table out when there are such strings.
  compiled c = compile(po, {"--no-hash"});
  ASSERT_EQ(c.r.status, 0) << c.r.err;
  image e;
  // Minor revision 1 extends the header to twelve words, 48 bytes. There are no static strings, so
  // both of their tables are empty and share offset 48 with the hash table, which still gets its
  // three slots.
  e.w(0x950412de).w(1).w(0).w(48).w(48).w(3).w(48);
  // One segment, listed at 48 + 12 = 60, and one system dependent string, whose offset tables for
  // originals and translations are at 68 and 72.
  e.w(1).w(60).w(1).w(68).w(72);
  e.w(0).w(0).w(0);                       // hash table: static strings only
  e.w(7).w(116);                          // segment "PRId64" and its NUL
  // A descriptor is five words, or 20 bytes: the first runs from 76 to 96, the second from 96 to
  // 116, where the string bytes begin.
  e.w(76).w(96);                          // descriptor offsets
  // A descriptor gives the start of the static bytes, then pairs of a static length and a segment
  // number. Here one byte "%" is followed by segment 0, then seven bytes " bytes\0" are followed
  // by 0xffffffff, which ends the list.
  e.w(123).w(1).w(0).w(7).w(0xffffffff);  // "%" PRId64 " bytes\0"
  e.w(131).w(1).w(0).w(7).w(0xffffffff);  // "%" PRId64 " Bytes\0"
  // The segment name takes 7 bytes and each text 8, so the parts start at 116, 123 and 131 and add
  // up to 23.
  e.s(std::string("PRId64\0% bytes\0% Bytes\0", 23));
  EXPECT_EQ(hexdump(c.mo), hexdump(e.bytes));
  // A segment named I (the flag for alternative digits) makes the major
  // revision 1.
  compiled i = compile("#, c-format\nmsgid \"%Id items\"\nmsgstr \"%Id Dinge\"\n", {});
  ASSERT_EQ(i.r.status, 0) << i.r.err;
  // Bytes 4 to 7 are the revision word, with the minor revision in the low half and the major one
  // in the high half.
  EXPECT_EQ(hexdump(i.mo.substr(4, 4)), hexdump(std::string("\x01\0\x01\0", 4)));
}

TEST(PocompileIntake, CountsSetsAsideAndKeepsTheFuzzyHeader) {
  harness::temp_dir dir;
  std::string po =
      "#, fuzzy\nmsgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
      "msgid \"a\"\nmsgstr \"A\"\n\nmsgid \"b\"\nmsgstr \"B\"\n\nmsgid \"c\"\nmsgstr \"C\"\n\n"
      "msgid \"d\"\nmsgstr \"D\"\n\nmsgid \"e\"\nmsgstr \"E\"\n\n"
      "#, fuzzy\nmsgid \"f\"\nmsgstr \"F\"\n\n"
      "#~ msgid \"old\"\n#~ msgstr \"alt\"\n";
  dir.write("x.po", po);
  run_options o;
  o.cwd = dir.path();
  auto r = run("pocompile", {"--statistics", "x.po"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  // The header is left out of the statistics although it is written, and the obsolete entry
  // appears in neither count.
  EXPECT_EQ(r.err, "5 translated messages, 1 fuzzy translation.\n");
  // The default domain names the file; the fuzzy header is in it.
  ASSERT_TRUE(harness::file_exists(dir.file("messages.mo")));
  std::string mo = harness::read_file(dir.file("messages.mo"));
  // The word at offset 8 is the number of strings: the header and a to e make 6. The fuzzy "f" is
  // not among them.
  EXPECT_EQ(mo.substr(8, 4), std::string("\x06\0\0\0", 4));

  // An entry whose first form is empty is untranslated, whatever follows.
  dir.write("p.po",
            "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
            "msgid \"f\"\nmsgid_plural \"fs\"\nmsgstr[0] \"\"\nmsgstr[1] \"Fs\"\n");
  r = run("pocompile", {"--statistics", "-o", "p.mo", "p.po"}, o);
  EXPECT_EQ(r.err, "0 translated messages, 1 untranslated message.\n");
  // With -v the statistics line starts with the input file name; the counts stay the same.
  r = run("pocompile", {"-v", "--statistics", "-o", "p.mo", "p.po"}, o);
  EXPECT_EQ(r.err, "p.po: 0 translated messages, 1 untranslated message.\n");
}

TEST(PocompileIntake, Domains) {
  harness::temp_dir dir;
  run_options o;
  o.cwd = dir.path();
  dir.write("one.po", std::string(header_po) + "\nmsgid \"a\"\nmsgstr \"A\"\n");
  dir.write("two.po", "msgid \"b\"\nmsgstr \"B\"\n");
  // Files without domain directives share the domain "messages".
  auto r = run("pocompile", {"one.po", "two.po"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  std::string mo = harness::read_file(dir.file("messages.mo"));
  // Three strings: the header from one.po, "a", and "b" from the second file, which has no header
  // of its own.
  EXPECT_EQ(mo.substr(8, 4), std::string("\x03\0\0\0", 4));

  // A name unfit for a file: its prefix is used and the run fails.
  dir.write("d.po", "domain \"a/b\"\nmsgid \"x\"\nmsgstr \"X\"\n");
  // The prefix is the part before the slash, so the output is a.mo. It is written even though the
  // run reports failure.
  r = run("pocompile", {"d.po"}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "pocompile: domain name \"a/b\" not suitable as file name: will use prefix\n");
  EXPECT_TRUE(harness::file_exists(dir.file("a.mo")));
  dir.write("e.po", "domain \"/b\"\nmsgid \"x\"\nmsgstr \"X\"\n");
  // Here nothing stands before the slash, so there is no prefix to fall back on and the message
  // ends earlier.
  r = run("pocompile", {"e.po"}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "pocompile: domain name \"/b\" not suitable as file name\n");

  // With -o the directive is ignored; --check-domain makes that an error.
  r = run("pocompile", {"-o", "f.mo", "d.po"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(harness::file_exists(dir.file("f.mo")));
  r = run("pocompile", {"--check-domain", "-o", "g.mo", "d.po"}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("d.po:1: 'domain a/b' directive ignored"), std::string::npos) << r.err;

  // "-" is standard output, also with --strict.
  for (auto args : std::vector<std::vector<std::string>>{{"-o", "-", "one.po"},
                                                         {"--strict", "-o", "-", "one.po"}}) {
    r = run("pocompile", args, o);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, 4), std::string("\xde\x12\x04\x95", 4));
  }
  // This is the name that would appear if --strict added its suffix to "-" as it does to an
  // ordinary output name.
  EXPECT_FALSE(harness::file_exists(dir.file("-.mo")));
  // --strict adds the suffix to a named output.
  r = run("pocompile", {"--strict", "-o", "plain", "one.po"}, o);
  EXPECT_TRUE(harness::file_exists(dir.file("plain.mo")));
}

// Diagnostics, the MO file and the statistics on one descriptor come out in
// the order they were made: none waits in a buffer while another goes out.
TEST(PocompileOutput, DiagnosticsAndStandardOutputKeepTheirOrder) {
  harness::temp_dir dir;
  std::string in = dir.write("in.po", std::string(header_po) +
                                          "\n#, c-format\nmsgid \"%d files\"\nmsgstr \"Dateien\"\n"
                                          "\nmsgid \"b\"\nmsgstr \"c\"\n");
  // The shell joins standard error to standard output, so both streams land in r.out in the order
  // they were written. The program path and the input are passed as $0 and $1, which spares them
  // any quoting inside the script.
  harness::run_result r = harness::run_path(
      "/bin/sh",
      {"-c", "\"$0\" -c --statistics -o - \"$1\" 2>&1", harness::program_path("pocompile"), in});
  EXPECT_EQ(r.status, 1);
  size_t fault = r.out.find("in.po:5: a format specification for argument 1");
  size_t summary = r.out.find("found 7 fatal errors\n");
  size_t magic = r.out.find("\xde\x12\x04\x95");
  size_t stats = r.out.find("2 translated messages.\n");
  ASSERT_NE(fault, std::string::npos) << r.out;
  ASSERT_NE(summary, std::string::npos) << r.out;
  ASSERT_NE(magic, std::string::npos) << r.out;
  EXPECT_LT(fault, summary);
  EXPECT_LT(summary, magic);
  // The statistics must be the very last bytes. A missing line gives npos, which fails this
  // comparison too.
  EXPECT_EQ(stats, r.out.size() - strlen("2 translated messages.\n"));
}

// A write that fails while the image streams out in chunks ends the run
// with the error, and leaves neither the file nor its temporary beside it.
TEST(PocompileOutput, FailedWriteOfALargeImageLeavesNothing) {
  harness::temp_dir dir;
  std::string po(header_po);
  // 20000 translations of 200 bytes come to 4 MB before keys, tables and terminators are added,
  // well beyond the limit set below.
  const std::string text(200, 'x');
  for (int i = 0; i < 20000; i++)
    po += "\nmsgid \"m" + std::to_string(i) + "\"\nmsgstr \"" + text + "\"\n";
  std::string in = dir.write("in.po", po);
  // A limit of at most 1 MB for an image of some 4.5 MB.
  harness::run_result r = harness::run_path(
      "/bin/sh", {"-c", "ulimit -f 1024; trap '' XFSZ; exec \"$0\" -o \"$1\" \"$2\"",
                  harness::program_path("pocompile"), dir.file("out.mo"), in});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("error while writing \"" + dir.file("out.mo") + "\" file: File too large"),
            std::string::npos)
      << r.err;
  DIR *d = opendir(dir.file("").c_str());
  ASSERT_NE(d, nullptr);
  std::vector<std::string> left;
  // Skips "." and ".." but keeps hidden names that begin with ".out", so a temporary file named
  // after the output would be seen.
  while (dirent *e = readdir(d))
    if (e->d_name[0] != '.' || strncmp(e->d_name, ".out", 4) == 0) left.push_back(e->d_name);
  closedir(d);
  EXPECT_EQ(left, std::vector<std::string>{"in.po"});
}

TEST(PocompileOutput, NeverHalfWritten) {
  harness::temp_dir dir;
  run_options o;
  o.cwd = dir.path();
  std::string po = std::string(header_po) + "\nmsgid \"a\"\nmsgstr \"A\"\n";
  dir.write("x.po", po);
  // A file that cannot be created.
  auto r = run("pocompile", {"-o", "no/such/dir/x.mo", "x.po"}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "pocompile: error while opening \"no/such/dir/x.mo\" for writing: "
            "No such file or directory\n");
  // An existing output is replaced whole, and no temporary file remains.
  dir.write("out.mo", "old contents");
  r = run("pocompile", {"-o", "out.mo", "x.po"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(harness::read_file(dir.file("out.mo")).substr(0, 4),
            std::string("\xde\x12\x04\x95", 4));
  DIR *d = opendir(dir.path().c_str());
  std::vector<std::string> names;
  // Hidden entries are passed over unless their name contains "tmp", which would point to a
  // leftover temporary file.
  while (struct dirent *e = readdir(d))
    if (e->d_name[0] != '.' || std::string(e->d_name).find("tmp") != std::string::npos)
      names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"out.mo", "x.po"}));
}

TEST(PocompileOptions, UsageErrorsAndExclusions) {
  harness::temp_dir dir;
  run_options o;
  o.cwd = dir.path();
  dir.write("x.po", header_po);
  const std::string hint = "Try 'pocompile --help' for more information.\n";
  // Each case compares the whole of standard error, so a command line with several mistakes also
  // fixes which one is reported first. With --tcl -o f, the clash with --output-file wins over the
  // missing -d and -l. With three modes given, only two are named. The hint follows missing or
  // misplaced options, but not exclusions or bad values.
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{}, "pocompile: no input file given\n" + hint},
      {{"--desktop", "-d", "d", "--template", "t", "-o", "o", "x.po"},
       "pocompile: no input file should be given if --desktop and -d are specified\n" + hint},
      {{"--java", "--qt", "x.po"}, "pocompile: --java and --qt are mutually exclusive\n"},
      {{"--tcl", "--csharp-resources", "--desktop", "x.po"},
       "pocompile: --csharp-resources and --tcl are mutually exclusive\n"},
      {{"--java", "-o", "f", "x.po"},
       "pocompile: --java and --output-file are mutually exclusive\n"},
      {{"--java2", "x.po"}, "pocompile: --java requires a \"-d directory\" specification\n" + hint},
      {{"--csharp", "-d", "d", "x.po"},
       "pocompile: --csharp requires a \"-l locale\" specification\n" + hint},
      {{"--tcl", "-l", "de", "x.po"},
       "pocompile: --tcl requires a \"-d directory\" specification\n" + hint},
      {{"--tcl", "-o", "f", "x.po"}, "pocompile: --tcl and --output-file are mutually exclusive\n"},
      {{"--desktop", "-o", "f", "x.po"},
       "pocompile: --desktop requires a \"--template template\" specification\n" + hint},
      {{"--desktop", "--template", "t", "x.po"},
       "pocompile: --desktop requires a \"-o file\" specification\n" + hint},
      {{"--desktop", "--template", "t", "-o", "f", "x.po"},
       "pocompile: --desktop requires a \"-l locale\" specification\n" + hint},
      {{"-r", "R", "x.po"}, "pocompile: --resource is only valid with --java or --csharp\n" + hint},
      {{"--qt", "-l", "de", "x.po"},
       "pocompile: --locale is only valid with --java, --csharp or --tcl\n" + hint},
      {{"-d", "dir", "x.po"},
       "pocompile: -d is only valid with --java, --csharp or --tcl\n" + hint},
      {{"--endianness=middle", "x.po"}, "pocompile: invalid endianness: middle\n"},
      {{"--check-accelerators=ab", "x.po"},
       "pocompile: the argument to --check-accelerators should be a single punctuation "
       "character\n"},
      {{"--check-accelerators=x", "x.po"},
       "pocompile: the argument to --check-accelerators should be a single punctuation "
       "character\n"},
      {{"--bogus", "x.po"}, "pocompile: unrecognized option '--bogus'\n" + hint},
  };
  for (const auto &tc : cases) {
    // Most cases end in x.po, so the trace prints the full argument list to tell them apart.
    SCOPED_TRACE(testing::PrintToString(tc.args));
    auto r = run("pocompile", tc.args, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, tc.err);
  }
  // The counterpart to the refused values "ab" and "x": a single punctuation character is
  // accepted.
  auto r = run("pocompile", {"--check-accelerators=_", "-o", "y.mo", "x.po"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(PocompileOptions, AlignmentMustBeACleanPositiveNumber) {
  harness::temp_dir dir;
  run_options o;
  o.cwd = dir.path();
  dir.write("x.po", header_po);
  // Signs, leading blanks, trailing text and an empty number are all refused. 4294967296 is 2^32
  // and would become 0 if cut to 32 bits. 0x80000001 is just above 0x80000000, a value that gets
  // past this check in the test for oversized offsets.
  for (const char *bad : {"0", "-4", "+4", " 4", "4x", "foo", "", "0x", "99999999999999999999",
                          "4294967296", "0x80000001"}) {
    SCOPED_TRACE(bad);
    auto r = run("pocompile", {"-a", bad, "-o", "y.mo", "x.po"}, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("pocompile: invalid alignment: ") + bad + "\n");
    EXPECT_FALSE(harness::file_exists(dir.file("y.mo")));
  }
  // Both octal and hexadecimal notation must be accepted; only the exit status is tested here, not
  // the resulting layout.
  for (const char *good : {"1", "8", "010", "0x10"}) {
    SCOPED_TRACE(good);
    auto r = run("pocompile", {"-a", good, "-o", "y.mo", "x.po"}, o);
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

TEST(PocompileOutput, OffsetsBeyond32BitsAreFatal) {
  harness::temp_dir dir;
  run_options o;
  o.cwd = dir.path();
  dir.write("x.po", std::string(header_po) + "\nmsgid \"a\"\nmsgstr \"A\"\n");
  // The second string would start at 4 GiB.
  auto r = run("pocompile", {"-a", "0x80000000", "-o", "x.mo", "x.po"}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.err,
      "pocompile: the MO file would be larger than 4 GiB; its offsets do not fit in 32 bits\n");
  EXPECT_FALSE(harness::file_exists(dir.file("x.mo")));
}

TEST(PocompileInput, BadCatalogsFail) {
  harness::temp_dir dir;
  run_options o;
  o.cwd = dir.path();
  struct {
    const char *what;
    std::string po;
    std::vector<std::string> args;
    const char *needle;
  } cases[] = {
      {"syntax error", "msgid \"a\"\nmsgstr \"A\"\nmsgid \"b\n", {}, "bad.po:3"},
      {"mismatched directives",
       std::string(header_po) + "\n#, c-format\nmsgid \"%d files\"\nmsgstr \"%s Dateien\"\n",
       {"-c"},
       "bad.po:"},
      {"duplicate", "msgid \"a\"\nmsgstr \"A\"\n\nmsgid \"a\"\nmsgstr \"B\"\n", {}, "bad.po:"},
      {"header still a template",
       "msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: PACKAGE VERSION\\n\"\n"
       "\"Content-Type: text/plain; charset=CHARSET\\n\"\n\nmsgid \"a\"\nmsgstr \"b\"\n",
       {"-c"},
       "bad.po:1: header field"},
  };
  for (const auto &tc : cases) {
    SCOPED_TRACE(tc.what);
    dir.write("bad.po", tc.po);
    std::vector<std::string> args = tc.args;
    // The options of the case go first, followed by the output and the input. The file is
    // rewritten for each case under the same name, so all needles can refer to bad.po.
    args.insert(args.end(), {"-o", "bad.mo", "bad.po"});
    auto r = run("pocompile", args, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(tc.needle), std::string::npos) << r.err;
  }
  // A header check without a header.
  dir.write("nohdr.po", "msgid \"a\"\nmsgstr \"A\"\n");
  auto r = run("pocompile", {"--check-header", "-o", "n.mo", "nohdr.po"}, o);
  // Only the text of the warning is tested here, not the exit status.
  EXPECT_NE(r.err.find("nohdr.po: warning: PO file header missing or invalid\n"
                       "warning: charset conversion will not work\n"),
            std::string::npos)
      << r.err;
  // -C names the set-aside entries at their position.
  dir.write("c.po", std::string(header_po) + "\nmsgid \"a\"\nmsgstr \"\"\n");
  r = run("pocompile", {"-C", "-o", "c.mo", "c.po"}, o);
  EXPECT_EQ(r.err, "c.po:4: empty 'msgstr' entry ignored\n");
}

// A shipped French catalog: form 0 of "n > 1" (0 and 1) writes the number
// as a word and leaves the second directive out, which the format check
// accepts; the form
// for every other count may not.
TEST(PocompileInput, FormForFewCountsMayLeaveDirectivesOut) {
  harness::temp_dir dir;
  run_options o;
  o.cwd = dir.path();
  auto catalog = [](const char *form0, const char *form1) {
    return std::string(
               "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
               "\"Plural-Forms: nplurals=2; plural=(n > 1);\\n\"\n\n"
               "#, c-format\nmsgid \"... in %u segment (the largest is %s).\"\n"
               "msgid_plural \"... in %u segments (the largest is %s).\"\n"
               "msgstr[0] \"") +
           form0 + "\"\nmsgstr[1] \"" + form1 + "\"\n";
  };
  dir.write("fr.po", catalog("... dans %u segment.", "... dans %u segments (le plus grand : %s)."));
  auto r = run("pocompile", {"--check-format", "-o", "fr.mo", "fr.po"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The forms are swapped: now form 1, used for 2 and every higher count, drops %s. That is the
  // second argument, so the message names argument 2 and msgstr[1].
  dir.write("bad.po",
            catalog("... dans %u segment (le plus grand : %s).", "... dans %u segments."));
  r = run("pocompile", {"--check-format", "-o", "bad.mo", "bad.po"}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("bad.po:7: a format specification for argument 2, as in 'msgid_plural', "
                       "doesn't exist in 'msgstr[1]'"),
            std::string::npos)
      << r.err;
}

// pocompile shows one diagnostic per line: the second one at a line stays
// out, on either road and whatever the diagnostics before it were.  The
// place it compared with used to be a freed file name.
TEST(PocompileInput, OneDiagnosticPerLine) {
  harness::temp_dir dir;
  std::string in = dir.write("in.po",
                             "msgid \"x\"\nmsgstr \"y\"\n\n"
                             "msgid \"x\nmsgstr \"z\"\n\n"
                             "msgid \"w\"\nmsgstr \"\\q\\q\"\n");
  for (const char *road : {"lean", "general"}) {
    run_options o;
    o.env.push_back({"POCOMPILE_ROAD", road});
    auto r = run("pocompile", {"-o", dir.file("out.mo"), in}, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, in + ":4: end-of-line within string\n" + in +
                         ":1: this is the location of the first definition\n" + in +
                         ":8: invalid control sequence\n"
                         "pocompile: found 4 fatal errors\n")
        << road;
  }
}

TEST(PocompileInfo, HelpAndVersion) {
  auto r = run("pocompile", {"--help"});
  EXPECT_EQ(r.status, 0);
  // rfind with position 0 can match only at the very start, so a result of 0 means the output
  // begins with this text.
  EXPECT_EQ(r.out.rfind("Usage: pocompile [OPTION] filename.po ...\n"
                        "Generate binary message catalog from textual translation description.\n"
                        "Mandatory arguments to long options are mandatory for short options too.\n"
                        "Similarly for optional arguments.\n"
                        "\n"
                        "Input file location:\n",
                        0),
            0u);
  EXPECT_NE(
      r.out.find("  -a, --alignment=NUMBER      align strings to NUMBER bytes (default: 1)\n"),
      std::string::npos);
  EXPECT_NE(r.out.find("      --tcl                   Tcl mode: generate a tcl/msgcat .msg file\n"),
            std::string::npos);
  // The option is accepted on the command line but deliberately absent from the help text.
  EXPECT_EQ(r.out.find("--use-untranslated"), std::string::npos);
  // When both are given, the version is printed instead of the help. Only the start of the line is
  // compared, so the version number can change freely.
  r = run("pocompile", {"--help", "--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("pocompile (KVO tralato-tools) ", 0), 0u);
}

}  // namespace
