// pocompile --tcl: the msgcat file it writes, as text and as Tcl loads it,
// and the catalogs it refuses.
#include <gtest/gtest.h>

#include <string>

#include "tests/harness/harness.h"
#include "tests/programs/runtime_path.h"

namespace {

using harness::run;
using harness::run_path;

// Ends with a blank line, so a test can append entries straight after it. The declared charset is
// what lets those entries carry raw UTF-8 bytes.
const char header_po[] =
    "msgid \"\"\n"
    "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

TEST(PocompileTcl, FileNameAndEscapes) {
  harness::temp_dir dir;
  std::string in =
      dir.write("fr.po", std::string(header_po) +
                             "msgid \"a$b[c]d\"\nmsgstr \"\\\\ \\\"x\\\"\\n\\r\\t\"\n\n"
                             "msgid \"caf\xc3\xa9\"\nmsgstr \"\xf0\x9f\x98\x80 \x7f\"\n");
  auto r = run("pocompile", {"--tcl", "-l", "fr_CA.ISO-8859-1", "-d", dir.path(), in});
  ASSERT_EQ(r.status, 0) << r.err;
  // Lower case, cut at the charset; characters up to U+FFFF outside
  // printable ASCII as escapes, those above as their UTF-8 bytes.
  EXPECT_EQ(harness::read_file(dir.file("fr_ca.msg")),
            "set ::msgcat::header \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
            "::msgcat::mcset fr_ca \"a\\$b\\[c\\]d\" \"\\\\ \\\"x\\\"\\n\\r\\u0009\"\n"
            "::msgcat::mcset fr_ca \"caf\\u00e9\" \"\xf0\x9f\x98\x80 \\u007f\"\n");
}

TEST(PocompileTcl, LoadedByMsgcat) {
  // A missing tclsh makes the test fail rather than skip.
  std::string tclsh = runtime_path::find("tclsh");
  ASSERT_NE(tclsh, "") << "tclsh is not installed";
  harness::temp_dir dir;
  // A catalog in another charset is converted; the texts carry every
  // character that Tcl would otherwise substitute.
  std::string in = dir.write(
      "de.po",
      "msgid \"\"\n"
      "msgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
      "msgid \"Open\"\nmsgstr \"\xd6"
      "ffnen\"\n\n"
      "msgid \"Cost: $price [expr 1]\"\nmsgstr \"Preis: $price [expr 1] \\\\n \\\"\\\"\"\n\n"
      "msgid \"two\\nlines\"\nmsgstr \"zwei\\nZeilen\\r{\"\n");
  auto r = run("pocompile", {"--tcl", "-l", "de_DE", "-d", dir.path(), in});
  ASSERT_EQ(r.status, 0) << r.err;
  // mclocale has to run before mcload, because mcload picks the .msg files by the current locale.
  // Output goes through hex so that neither the encoding nor the newline handling of Tcl's stdout
  // can alter the bytes compared.
  std::string script =
      dir.write("load.tcl",
                "package require msgcat\n"
                "::msgcat::mclocale de_de\n"
                "::msgcat::mcload [lindex $argv 0]\n"
                "foreach key {Open {Cost: $price [expr 1]} \"two\\nlines\" Missing} {\n"
                "  puts [binary encode hex [encoding convertto utf-8 [::msgcat::mc $key]]]\n"
                "}\n"
                "puts [binary encode hex [encoding convertto utf-8 $::msgcat::header]]\n");
  auto t = run_path(tclsh, {script, dir.path()});
  ASSERT_EQ(t.status, 0) << t.err;
  // The loop variable is unsigned so that bytes from 0x80 up give a table index of 0 to 15: 0xc3
  // gives "c3". The final newline matches the one puts adds after each value.
  auto hex = [](const std::string &s) {
    static const char *d = "0123456789abcdef";
    std::string h;
    for (unsigned char c : s) {
      h += d[c >> 4];
      h += d[c & 15];
    }
    return h + "\n";
  };
  // The input byte 0xd6 in ISO-8859-1 comes back as the UTF-8 pair c3 96. The literal is split
  // after \x96 because the following f would otherwise be read as a further hex digit. "Missing"
  // has no entry, so msgcat hands back the key itself.
  EXPECT_EQ(t.out, hex("\xc3\x96"
                       "ffnen") +
                       hex("Preis: $price [expr 1] \\n \"\"") + hex("zwei\nZeilen\r{") +
                       hex("Missing") + hex("Content-Type: text/plain; charset=UTF-8\n"));
}

TEST(PocompileTcl, RefusedCatalogsAndUnwritableDirectory) {
  struct {
    const char *po;
    const char *message;
  } cases[] = {
      {"msgctxt \"c\"\nmsgid \"a\"\nmsgstr \"b\"\n",
       "message catalog has context dependent translations\n"
       "but the Tcl message catalog format doesn't support contexts\n"},
      {"msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"b\"\nmsgstr[1] \"bs\"\n",
       "message catalog has plural form translations\n"
       "but the Tcl message catalog format doesn't support plural handling\n"},
  };
  for (const auto &c : cases) {
    harness::temp_dir dir;
    std::string in = dir.write("in.po", std::string(header_po) + c.po);
    auto r = run("pocompile", {"--tcl", "-l", "de", "-d", dir.path(), in});
    EXPECT_EQ(r.status, 1) << c.po;
    EXPECT_EQ(r.err, c.message);
    // A refused catalog must leave no file behind, not even an empty one.
    EXPECT_FALSE(harness::file_exists(dir.file("de.msg")));
  }

  harness::temp_dir dir;
  std::string good = dir.write("good.po", std::string(header_po) + "msgid \"a\"\nmsgstr \"b\"\n");
  // The locale is a word of every command Tcl runs when it loads the file,
  // and a file name in the directory.
  for (const char *locale : {"de[exec touch pwned]", "de fr", "../de", ".UTF-8"}) {
    SCOPED_TRACE(locale);
    auto r = run("pocompile", {"--tcl", "-l", locale, "-d", dir.path(), good});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("pocompile: not a valid Tcl locale name: ") + locale + "\n");
  }
  // These are the names that plain joining of locale and suffix would give; ".UTF-8" cut at the
  // dot leaves an empty name and so ".msg".
  for (const char *file : {"de[exec touch pwned].msg", "de fr.msg", "../de.msg", ".msg"})
    EXPECT_FALSE(harness::file_exists(dir.file(file))) << file;
  // The locale is valid here, so the run gets as far as opening the file and the error names the
  // full path.
  auto r = run("pocompile", {"--tcl", "-l", "de", "-d", dir.file("missing"), good});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "pocompile: error while opening \"" + dir.file("missing/de.msg") +
                       "\" for writing: No such file or directory\n");
}

}  // namespace
