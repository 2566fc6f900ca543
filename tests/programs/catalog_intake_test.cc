// Inputs of the wrong kind, given to the programs that read catalogs: one
// clear diagnostic instead of a flood, and a failure status.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

using harness::run;
using harness::run_options;
using harness::temp_dir;

// Checks how the catalog-reading programs fail on unsuitable input. Each test writes a file into a
// fresh temporary directory, runs a program there, and compares exit status and standard error
// with what is expected. Two of the tests go through one table of command lines, in which a
// placeholder is replaced by the input's name just before the run.
struct program_call {
  const char *program;
  std::vector<std::string> args;  // "@" stands for the input
};
std::vector<program_call> readers() {
  return {{"pocompile", {"-o", "out.mo", "@"}},
          {"poblend", {"-q", "-o", "out.po", "@", "@"}},
          {"pocheck", {"@", "@"}}};
}
// Works on its own copy of the arguments, so the same table entry can be filled in again; an entry
// holding "@" twice gets the input twice.
std::vector<std::string> with_input(std::vector<std::string> args, const std::string &in) {
  for (std::string &a : args)
    if (a == "@") a = in;
  return args;
}
size_t lines(const std::string &s) { return std::count(s.begin(), s.end(), '\n'); }

// The catalog "msgid "a" / msgstr "b"" in a wide encoding, with or without
// a byte-order mark.
std::string widen(const std::string &text, int unit, bool big, bool bom) {
  std::string out;
  auto put = [&](unsigned c) {
    // Lowest byte first unless big is set: for unit 2, 'm' (0x6d) becomes 6d 00, or 00 6d when
    // big.
    for (int i = 0; i < unit; i++) {
      int shift = big ? 8 * (unit - 1 - i) : 8 * i;
      out += char((c >> shift) & 0xff);
    }
  };
  if (bom) put(0xfeff);
  for (unsigned char c : text) put(c);
  return out;
}

TEST(CatalogIntake, WideEncodingsAreNamedOnce) {
  const std::string text = "msgid \"a\"\nmsgstr \"b\"\n";
  struct {
    int unit;
    bool big, bom;
    const char *name;
  } cases[] = {{2, false, true, "UTF-16LE"},  {2, true, true, "UTF-16BE"},
               {4, false, true, "UTF-32LE"},  {4, true, true, "UTF-32BE"},
               {2, false, false, "UTF-16LE"}, {2, true, false, "UTF-16BE"},
               {4, false, false, "UTF-32LE"}, {4, true, false, "UTF-32BE"}};
  for (const auto &c : cases) {
    temp_dir dir;
    dir.write("in.po", widen(text, c.unit, c.big, c.bom));
    // Two of the programs get the file twice, so the exact match on r.err also shows that the
    // message is not repeated for the second argument.
    for (const program_call &p : readers()) {
      auto r = run(p.program, with_input(p.args, "in.po"), {.cwd = dir.path()});
      std::string what = std::string(p.program) + " " + c.name + (c.bom ? " with mark" : "");
      EXPECT_EQ(r.status, 1) << what;
      EXPECT_EQ(r.err, std::string("in.po: this file is in ") + c.name +
                           "; convert it to an ASCII-compatible encoding such as UTF-8 first\n")
          << what;
    }
  }
}

TEST(CatalogIntake, CompiledCatalogIsRecognised) {
  temp_dir dir;
  // The second sequence is the first reversed, which covers both byte orders.
  for (const char *magic : {"\xde\x12\x04\x95", "\x95\x04\x12\xde"}) {
    dir.write("de.mo", std::string(magic, 4) + std::string(24, '\0'));
    auto r = run("pocompile", {"-o", "out.mo", "de.mo"}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "de.mo: this looks like a compiled MO file, not a textual catalog\n");
    EXPECT_FALSE(harness::file_exists(dir.file("out.mo")));
  }
}

// Every reader gives up after the same number of syntax errors.
TEST(CatalogIntake, ErrorLimitAppliesToEveryReader) {
  temp_dir dir;
  std::string bad = "msgid \"a\"\nmsgstr \"b\"\n";
  // Far more bad lines than the limit, so a program that never gave up would exceed the count
  // below.
  for (int i = 0; i < 200; i++) bad += "bogus\n";
  dir.write("in.po", bad);
  for (const program_call &p : readers()) {
    auto r = run(p.program, with_input(p.args, "in.po"), {.cwd = dir.path()});
    EXPECT_EQ(r.status, 1) << p.program;
    // 20 lines of diagnostics plus the closing "too many errors" line.
    EXPECT_EQ(lines(r.err), 21u) << p.program << "\n" << r.err;
    EXPECT_NE(r.err.find(std::string(p.program) + ": too many errors, aborting\n"),
              std::string::npos)
        << p.program;
  }
}

}  // namespace
