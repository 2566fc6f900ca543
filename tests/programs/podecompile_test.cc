// podecompile end to end: MO files written by pocompile come back as the
// catalog they were made from; broken files are reported, never trusted.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

using harness::run;
using harness::run_options;

const char catalog[] =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Plural-Forms: nplurals=2; plural=n != 1;\\n\"\n"
    "\n"
    "#, c-format\n"
    "msgid \"%<PRId64> bytes\"\n"
    "msgstr \"%<PRId64> Bytes\"\n"
    "\n"
    "msgid \"file\"\n"
    "msgid_plural \"files\"\n"
    "msgstr[0] \"Datei\"\n"
    "msgstr[1] \"Dateien\"\n"
    "\n"
    "msgctxt \"ctx\"\n"
    "msgid \"a\"\n"
    "msgstr \"b\"\n"
    "\n"
    "msgid \"Hello\\tthere\"\n"
    "msgstr \"Hallo\\tda\"\n";

// Static strings in sorted order, then the system-dependent one.
const char decompiled[] =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Plural-Forms: nplurals=2; plural=n != 1;\\n\"\n"
    "\n"
    "msgid \"Hello\\tthere\"\n"
    "msgstr \"Hallo\\tda\"\n"
    "\n"
    "msgctxt \"ctx\"\n"
    "msgid \"a\"\n"
    "msgstr \"b\"\n"
    "\n"
    "msgid \"file\"\n"
    "msgid_plural \"files\"\n"
    "msgstr[0] \"Datei\"\n"
    "msgstr[1] \"Dateien\"\n"
    "\n"
    "#, c-format\n"
    "msgid \"%<PRId64> bytes\"\n"
    "msgstr \"%<PRId64> Bytes\"\n";

class Podecompile : public ::testing::Test {
 protected:
  void SetUp() override {
    o.cwd = dir.path();
    dir.write("in.po", catalog);
  }
  // Appends the file names to the layout options, so args is taken by value and the caller's list
  // stays usable for a second run.
  std::string compile(const std::string &name, std::vector<std::string> args) {
    args.insert(args.end(), {"-o", name, "in.po"});
    auto r = run("pocompile", args, o);
    // The fatal ASSERT form returns without a value and so cannot be used in a function that
    // returns a string.
    EXPECT_EQ(r.status, 0) << r.err;
    return harness::read_file(dir.file(name));
  }
  harness::temp_dir dir;
  run_options o;
};

TEST_F(Podecompile, RoundTripsEveryLayout) {
  for (const auto &args : std::vector<std::vector<std::string>>{{"--endianness=little"},
                                                                {"--endianness=big"},
                                                                {"--no-hash"},
                                                                {"-a", "4", "--endianness=big"},
                                                                {"-a", "7", "--no-hash"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    compile("x.mo", args);
    auto r = run("podecompile", {"x.mo"}, o);
    EXPECT_EQ(r.status, 0) << r.err;
    // The layouts share one expected text: byte order, alignment and hash table leave no trace.
    // Sorting is by bytes, so Hello with its capital comes before ctx and file.
    EXPECT_EQ(r.out, decompiled);
    // And the decompiled catalog compiles to the same file again.
    dir.write("back.po", r.out);
    // Kept for comparison with a second compilation under the same options. Equal bytes show that
    // the text carries all that the MO file holds, and that the changed order of entries does not
    // matter.
    std::string first = harness::read_file(dir.file("x.mo"));
    std::vector<std::string> again = args;
    again.insert(again.end(), {"-o", "y.mo", "back.po"});
    EXPECT_EQ(run("pocompile", again, o).status, 0);
    EXPECT_EQ(harness::read_file(dir.file("y.mo")), first);
  }
}

TEST_F(Podecompile, SeveralFilesStandardInputAndSorting) {
  // zebra is in the first file but sorts after apple, so file order and sorted order give
  // different results.
  dir.write("a.po", "msgid \"zebra\"\nmsgstr \"Zebra\"\n");
  dir.write("b.po", "msgid \"apple\"\nmsgstr \"Apfel\"\n");
  ASSERT_EQ(run("pocompile", {"-o", "a.mo", "a.po"}, o).status, 0);
  ASSERT_EQ(run("pocompile", {"-o", "b.mo", "b.po"}, o).status, 0);
  const std::string zebra = "msgid \"zebra\"\nmsgstr \"Zebra\"\n";
  const std::string apple = "msgid \"apple\"\nmsgstr \"Apfel\"\n";
  // One catalog, in file order unless sorted.
  EXPECT_EQ(run("podecompile", {"a.mo", "b.mo"}, o).out, zebra + "\n" + apple);
  EXPECT_EQ(run("podecompile", {"-s", "a.mo", "b.mo"}, o).out, apple + "\n" + zebra);
  run_options in = o;
  in.stdin_data = harness::read_file(dir.file("a.mo"));
  EXPECT_EQ(run("podecompile", {}, in).out, zebra);
  EXPECT_EQ(run("podecompile", {"-"}, in).out, zebra);
  // -o writes the file; -d is accepted and ignored in this mode.
  auto r = run("podecompile", {"-d", "ignored", "-o", "out.po", "b.mo"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(harness::read_file(dir.file("out.po")), apple);
}

// Writes in the byte order of the host, which must be little-endian to suit the images patched
// here. memcpy permits offsets that are not aligned; four bytes from off must lie within the
// image.
void put_word(std::string *img, size_t off, uint32_t v) { memcpy(&(*img)[off], &v, 4); }

TEST_F(Podecompile, BrokenFilesAreFatal) {
  // The little-endian layout of the system-dependent string alone (see the
  // compiler's tests): segment table at 60, name at 116, original
  // descriptor at 76.
  dir.write("s.po", "#, c-format\nmsgid \"%<PRId64> bytes\"\nmsgstr \"%<PRId64> Bytes\"\n");
  ASSERT_EQ(run("pocompile", {"--endianness=little", "-o", "s.mo", "s.po"}, o).status, 0);
  const std::string sysdep = harness::read_file(dir.file("s.mo"));
  // Guards the fixed offsets used below: if the layout changes, the test stops here and does not
  // patch the wrong words.
  ASSERT_EQ(sysdep.size(), 139u);
  dir.write("h.po", "msgid \"a\"\nmsgstr \"b\"\n");
  ASSERT_EQ(run("pocompile", {"--endianness=little", "-o", "h.mo", "h.po"}, o).status, 0);
  // In this image the word at 4 is the revision and the one at 8 the number of strings. The length
  // and offset of the only original are at 28 and 32.
  const std::string plain = harness::read_file(dir.file("h.mo"));

  const std::string truncated = "podecompile: file \"bad.mo\" is truncated\n";
  const std::string not_mo = "podecompile: file \"bad.mo\" is not in KVO .mo format\n";
  const std::string no_nul = "podecompile: file \"bad.mo\" contains a not NUL terminated string\n";
  struct {
    const char *what;
    std::string image;
    std::string err;
  } cases[] = {
      {"three bytes", plain.substr(0, 3), truncated},
      {"no magic", std::string(28, 'x'), not_mo},
      {"header cut short", plain.substr(0, 20), truncated},
      {"revision 2.0",
       [&] {
         auto s = plain;
         // The upper 16 bits are the major revision, so this is 2.0.
         put_word(&s, 4, 0x20000);
         return s;
       }(),
       not_mo},
      {"table beyond the end",
       [&] {
         auto s = plain;
         // At 8 bytes for each descriptor, 1000 strings need a table of 8000 bytes.
         put_word(&s, 8, 1000);
         return s;
       }(),
       truncated},
      {"huge count",
       [&] {
         auto s = plain;
         // Eight times this count is 0xfffffff8 in 32 bits, and adding the table's offset of 28
         // gives 20, which lies inside the file. A check done in 32 bits would let it pass.
         put_word(&s, 8, 0xffffffff);
         return s;
       }(),
       truncated},
      {"length plus offset wraps",
       [&] {
         auto s = plain;
         // 0x20 + 0xfffffff0 is 0x10 in 32 bits, again a position inside the file, so the sum must
         // not be trusted without regard to overflow.
         put_word(&s, 28, 0x20);
         put_word(&s, 32, 0xfffffff0);
         return s;
       }(),
       truncated},
      {"length past the end",
       [&] {
         auto s = plain;
         put_word(&s, 28, 1000);
         return s;
       }(),
       truncated},
      {"no NUL",
       [&] {
         auto s = plain;
         // The msgid is one letter long with its NUL right after it. A length of 2 moves the check
         // one byte on, where there is no NUL.
         put_word(&s, 28, 2);
         return s;
       }(),
       no_nul},
      {"segment reference out of range",
       [&] {
         auto s = sysdep;
         // The descriptor at 76 starts with the offset of the static text; a length follows at 80
         // and the segment reference at 84. The file has one segment, number 0, so 5 refers to
         // nothing.
         put_word(&s, 84, 5);
         return s;
       }(),
       not_mo},
      {"segment name without NUL",
       [&] {
         auto s = sysdep;
         // The name PRId64 fills bytes 116 to 121, which puts its NUL at 122.
         s[122] = 'x';
         return s;
       }(),
       "podecompile: file \"bad.mo\" contains a not NUL terminated string, at sysdep_segment[0]\n"},
      {"segment name past the end",
       [&] {
         auto s = sysdep;
         // The segment table at 60 holds the length of the name, followed at 64 by its offset.
         put_word(&s, 64, 0xfffffff0);
         return s;
       }(),
       truncated},
      {"static data past the end",
       [&] {
         auto s = sysdep;
         put_word(&s, 76, 0xfffffff8);
         return s;
       }(),
       truncated},
      {"bad reference before static data past the end",
       [&] {
         auto s = sysdep;
         // Two errors at once settle the order of the checks: the reference is looked at before
         // the static text, so the message is not the one about truncation.
         put_word(&s, 76, 0xfffffff8);
         put_word(&s, 84, 5);
         return s;
       }(),
       not_mo},
      {"descriptor past the end",
       [&] {
         auto s = sysdep;
         // The word at 68 gives the position of the original's descriptor, normally 76. Four bytes
         // from 0xfffffffc end exactly at 2^32, which is 0 in 32 bits.
         put_word(&s, 68, 0xfffffffc);
         return s;
       }(),
       truncated},
  };
  for (const auto &tc : cases) {
    SCOPED_TRACE(tc.what);
    dir.write("bad.mo", tc.image);
    auto r = run("podecompile", {"bad.mo"}, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, tc.err);
    // Even when the damage is found late, no part of the catalog may have been printed.
    EXPECT_EQ(r.out, "");
  }
  auto r = run("podecompile", {"nosuch.mo"}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.err,
      "podecompile: error while opening \"nosuch.mo\" for reading: No such file or directory\n");
}

TEST_F(Podecompile, RevisionsAndSegmentNames) {
  dir.write("s.po", "#, c-format\nmsgid \"%<PRId64> bytes\"\nmsgstr \"%<PRId64> Bytes\"\n");
  ASSERT_EQ(run("pocompile", {"--endianness=little", "-o", "s.mo", "s.po"}, o).status, 0);
  std::string s = harness::read_file(dir.file("s.mo"));
  // Major revision 1 is read like 0.
  put_word(&s, 4, 0x10001);
  dir.write("r.mo", s);
  auto r = run("podecompile", {"r.mo"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("msgid \"%<PRId64> bytes\"\n"), std::string::npos) << r.out;
  // A one-letter segment name comes back without brackets.
  put_word(&s, 60, 2);
  // The explicit length keeps the NUL in the new string. Replacing two bytes by two leaves all
  // later offsets valid; the rest of the old name is simply no longer referred to.
  s.replace(116, 2, std::string("I\0", 2));
  dir.write("i.mo", s);
  r = run("podecompile", {"i.mo"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("msgid \"%I bytes\"\nmsgstr \"%I Bytes\"\n"), std::string::npos) << r.out;
}

TEST_F(Podecompile, TheContextSeparatorCountsOnlyInTheKey) {
  // An EOT in the plural is part of the plural, not the end of a context.
  const std::string po =
      "msgid \"a\"\nmsgid_plural \"b\\004c\"\nmsgstr[0] \"x\"\nmsgstr[1] \"y\"\n";
  dir.write("eot.po", po);
  ASSERT_EQ(run("pocompile", {"-o", "eot.mo", "eot.po"}, o).status, 0);
  // The key and its plural are stored with a NUL between them, here a, NUL, b, EOT, c. A search
  // for EOT through all of it would take the part before the EOT for a context.
  EXPECT_EQ(run("podecompile", {"eot.mo"}, o).out, po);
}

TEST_F(Podecompile, AnEmptyFile) {
  std::string empty;
  // Seven words make up the 28 bytes of the header. The count is 0, and the table offsets of 28
  // point to the end of the file, which is allowed as nothing is read there. The magic number
  // tells the reader the byte order, so the host's own will do.
  for (uint32_t w : {0x950412deu, 0u, 0u, 28u, 28u, 0u, 28u})
    empty.append(reinterpret_cast<const char *>(&w), 4);
  dir.write("e.mo", empty);
  auto r = run("podecompile", {"e.mo"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST(PodecompileOptions, ModesAndUsageErrors) {
  const std::string hint = "Try 'podecompile --help' for more information.\n";
  // With three modes given, only one conflicting pair is named, --csharp and --csharp-resources in
  // the second case. A usage error here ends with the hint, while conflicts and bad page widths
  // come without it.
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--java", "--tcl"}, "podecompile: --java and --tcl are mutually exclusive\n"},
      {{"--csharp", "--csharp-resources", "--tcl"},
       "podecompile: --csharp and --csharp-resources are mutually exclusive\n"},
      {{"--tcl", "-l", "de", "-d", "d", "x.mo"},
       "podecompile: --tcl and explicit file names are mutually exclusive\n"},
      {{"--java", "x.mo"}, "podecompile: --java and explicit file names are mutually exclusive\n"},
      {{"--csharp", "-d", "d"},
       "podecompile: --csharp requires a \"-l locale\" specification\n" + hint},
      {{"--tcl", "-l", "de"},
       "podecompile: --tcl requires a \"-d directory\" specification\n" + hint},
      {{"-r", "R", "x.mo"},
       "podecompile: --resource is only valid with --java or --csharp\n" + hint},
      {{"-l", "de", "x.mo"},
       "podecompile: --locale is only valid with --java, --csharp or --tcl\n" + hint},
      {{"--color=sometimes", "x.mo"}, hint},
      {{"-w", "-5", "x.mo"}, "podecompile: invalid page width: -5\n"},
      {{"-w", "99999999999999999999", "x.mo"},
       "podecompile: invalid page width: 99999999999999999999\n"},
  };
  for (const auto &tc : cases) {
    SCOPED_TRACE(testing::PrintToString(tc.args));
    // x.mo is not created for these runs: the options must be refused before an input file is
    // opened.
    auto r = run("podecompile", tc.args);
    EXPECT_EQ(r.status, 1);
    // Compares the end of the message only, because the line before the hint for --color is left
    // open. Output shorter than expected is compared whole, since the subtraction would wrap
    // around.
    EXPECT_EQ(r.err.size() >= tc.err.size() ? r.err.substr(r.err.size() - tc.err.size()) : r.err,
              tc.err);
  }
  auto r = run("podecompile", {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("Usage: podecompile [OPTION] [FILE]...\n"
                        "Convert binary message catalog to Uniforum style .po file.\n"
                        "Mandatory arguments to long options are mandatory for short options too.\n"
                        "\n"
                        "Operation mode:\n",
                        0),
            0u);
  // Tcl's own message-catalog package is what reads these files.
  EXPECT_NE(r.out.find("      --tcl                   Tcl mode: input is a tcl/msgcat .msg file\n"),
            std::string::npos);
  // Given together with --help, -V decides what is printed.
  r = run("podecompile", {"-V", "--help"});
  EXPECT_EQ(r.out.rfind("podecompile (KVO tralato-tools) ", 0), 0u);
}

}  // namespace
