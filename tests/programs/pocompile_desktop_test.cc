// pocompile --desktop: translations merged into a desktop entry template,
// for one language and in bulk from a directory's LINGUAS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/programs/runtime_path.h"

namespace {

using harness::run;
using harness::run_options;
using harness::run_path;

// "Viewer" is the value of both Name and Icon, so only the key can decide whether it is
// translated. Name occurs in two groups, to show that each is handled, and the semicolon after
// "photo" is escaped, so it belongs to the list item and doesn't end it.
const char template_desktop[] =
    "# A viewer\n"
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Name[de]=Altes Bild\n"
    "Name=Viewer\n"
    "GenericName=Image Viewer\n"
    "Comment=\n"
    "Keywords=picture;photo\\;film;\n"
    "Exec=viewer %F\n"
    "Icon=Viewer\n"
    "Actions=New;\n"
    "\n"
    "[Desktop Action New]\n"
    "Name=New Window\n"
    "Exec=viewer --new\n";

// Only declares the charset and converts nothing: the entries must already be in that encoding.
std::string po(const std::string &charset, const std::string &entries) {
  return "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=" + charset + "\\n\"\n\n" +
         entries;
}

// The byte 0xfc is a u with diaeresis in ISO-8859-1; the merged file must hold it as UTF-8, 0xc3
// 0xbc. Backslashes pass through two levels of escaping, C++ and PO, so four here are one in the
// message. For the list, that yields photo\;film;, the value just as the template spells it.
const std::string de_po = po("ISO-8859-1",
                             "msgid \"Viewer\"\nmsgstr \"Betrachter\"\n\n"
                             "msgid \"Image Viewer\"\nmsgstr \" Bildbetrachter\"\n\n"
                             "msgid \"picture;photo\\\\;film;\"\nmsgstr \"Bild;Foto\\\\;Film;\"\n\n"
                             "msgid \"New Window\"\nmsgstr \"Neues Fenster f\xfcr \\\\ x\"\n");
// Of the three entries only "Viewer" is usable: "New Window" is untranslated and "Image Viewer" is
// fuzzy.
const std::string fr_po = po("UTF-8",
                             "msgid \"Viewer\"\nmsgstr \"Visionneuse\"\n\n"
                             "msgid \"New Window\"\nmsgstr \"\"\n\n"
                             "#, fuzzy\nmsgid \"Image Viewer\"\nmsgstr \"Visionneuse d'images\"\n");

// Each translated line is expected directly before the untranslated line of the same key, and the
// rest of the template has to come through byte for byte.
TEST(PocompileDesktop, OneLanguage) {
  harness::temp_dir dir;
  std::string tmpl = dir.write("viewer.desktop.in", template_desktop);
  std::string in = dir.write("de.po", de_po);
  auto r = run("pocompile",
               {"--desktop", "-l", "de", "--template", tmpl, "-o", dir.file("viewer.desktop"), in});
  ASSERT_EQ(r.status, 0) << r.err;
  // The translation replaces the template's own Name[de]; escapes are kept
  // in lists and a leading blank is escaped; keys outside the keyword list
  // (Icon) and empty values are left alone.
  EXPECT_EQ(harness::read_file(dir.file("viewer.desktop")),
            "# A viewer\n"
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name[de]=Betrachter\n"
            "Name=Viewer\n"
            "GenericName[de]=\\sBildbetrachter\n"
            "GenericName=Image Viewer\n"
            "Comment=\n"
            "Keywords[de]=Bild;Foto\\;Film;\n"
            "Keywords=picture;photo\\;film;\n"
            "Exec=viewer %F\n"
            "Icon=Viewer\n"
            "Actions=New;\n"
            "\n"
            "[Desktop Action New]\n"
            "Name[de]=Neues Fenster f\xc3\xbcr \\\\ x\n"
            "Name=New Window\n"
            "Exec=viewer --new\n");

  // The template may be the output itself; -k with a word replaces the
  // standard keys.
  std::string self = dir.write("self.desktop", "[Desktop Entry]\nIcon=Viewer\nName=Viewer\n");
  // Template and output are the same path, so the template has to be read in full before the
  // output is opened for writing, which would empty it. Name stays untranslated although the
  // catalog has "Viewer", because -kIcon leaves Icon as the only key.
  r = run("pocompile", {"--desktop", "-l", "de", "-kIcon", "--template", self, "-o", self, in});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(harness::read_file(self),
            "[Desktop Entry]\nIcon[de]=Betrachter\nIcon=Viewer\nName=Viewer\n");
}

// Three runs write to the same output path, so each one also has to replace what the run before it
// left there.
TEST(PocompileDesktop, BulkModeValidatesWithEveryLanguage) {
  std::string validate = runtime_path::find("desktop-file-validate");
  ASSERT_NE(validate, "") << "desktop-file-validate is not installed";
  harness::temp_dir dir;
  std::string tmpl = dir.write("viewer.desktop.in", template_desktop);
  harness::temp_dir po_dir;
  po_dir.write("de.po", de_po);
  po_dir.write("fr.po", fr_po);
  // A comment line, leading blanks, a tab, a carriage return, an empty line and a second "de" all
  // have to be coped with. A further Name[de] line between Name[fr] and Name would break the first
  // block expected below.
  po_dir.write("LINGUAS", "# languages\n  de \t fr de\r\n\n");
  std::string out = dir.file("viewer.desktop");
  auto r = run("pocompile", {"--desktop", "-d", po_dir.path(), "--template", tmpl, "-o", out});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string merged = harness::read_file(out);
  // Untranslated and fuzzy entries give no line.
  for (const char *line : {"Name[de]=Betrachter\nName[fr]=Visionneuse\nName=Viewer\n",
                           "GenericName[de]=\\sBildbetrachter\nGenericName=Image Viewer\n",
                           "Name[de]=Neues Fenster f\xc3\xbcr \\\\ x\nName=New Window\n"})
    EXPECT_NE(merged.find(line), std::string::npos) << line << "\nin:\n" << merged;
  // The template's own German name has to give way to the catalog's in bulk mode as well.
  EXPECT_EQ(merged.find("Altes Bild"), std::string::npos) << merged;
  auto v = run_path(validate, {out});
  EXPECT_EQ(v.status, 0) << v.out << v.err;
  // The validator must print nothing at all, so remarks that leave its exit status at 0 fail the
  // test too.
  EXPECT_EQ(v.out + v.err, "");

  // $LINGUAS filters the file's list; set but empty, it takes no language.
  run_options only_fr;
  // The file lists de and fr; with this value only fr remains.
  only_fr.env = {{"LINGUAS", "fr"}};
  r = run("pocompile", {"--desktop", "-d", po_dir.path(), "--template", tmpl, "-o", out}, only_fr);
  ASSERT_EQ(r.status, 0) << r.err;
  merged = harness::read_file(out);
  EXPECT_NE(merged.find("Name[fr]=Visionneuse\n"), std::string::npos) << merged;
  EXPECT_EQ(merged.find("[de]=Betrachter"), std::string::npos) << merged;
  run_options none;
  none.env = {{"LINGUAS", ""}};
  r = run("pocompile", {"--desktop", "-d", po_dir.path(), "--template", tmpl, "-o", out}, none);
  ASSERT_EQ(r.status, 0) << r.err;
  // With no language taken, the result is the template unchanged, and its own Name[de]=Altes Bild
  // stays because no German translation replaces it.
  EXPECT_EQ(harness::read_file(out), template_desktop);
}

TEST(PocompileDesktop, FailuresLeaveTheOutputAlone) {
  harness::temp_dir dir;
  std::string tmpl = dir.write("t.desktop", "[Desktop Entry]\nName=Viewer\n");
  // Known old content, so that a truncated or rewritten output shows up in the comparisons below.
  std::string out = dir.write("out.desktop", "old\n");
  std::string in = dir.write("de.po", de_po);
  harness::temp_dir no_linguas;
  harness::temp_dir broken;
  broken.write("LINGUAS", "de\n");
  // Both entries turn %d into %s, but only the second is marked c-format. The format check
  // therefore finds one fatal error, not two.
  broken.write("de.po", po("UTF-8",
                           "msgid \"%d file\"\nmsgstr \"%s Datei\"\n#, c-format\n"
                           "msgid \"%d dir\"\nmsgstr \"%s Ordner\"\n"));
  // Each row gives the arguments after --desktop and the complete error output. The two rows
  // without a LINGUAS differ only in the directory's trailing slash and expect the same path in
  // the message, without a doubled slash.
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-l", "de", "--template", dir.file("missing.desktop"), "-o", out, in},
       "pocompile: error while opening \"" + dir.file("missing.desktop") +
           "\" for reading: No such file or directory\n"},
      {{"-l", "de", "--template", tmpl, "-o", dir.file("missing/out.desktop"), in},
       "pocompile: error while opening \"" + dir.file("missing/out.desktop") +
           "\" for writing: No such file or directory\n"},
      {{"-d", no_linguas.path(), "--template", tmpl, "-o", out},
       "pocompile: " + no_linguas.file("LINGUAS") + " does not exist\n"},
      {{"-d", no_linguas.path() + "/", "--template", tmpl, "-o", out},
       "pocompile: " + no_linguas.file("LINGUAS") + " does not exist\n"},
  };
  for (const auto &c : cases) {
    std::vector<std::string> args = {"--desktop"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = run("pocompile", args);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(harness::read_file(out), "old\n");
  }

  // A language whose catalog has fatal errors: nothing is written.
  auto r = run("pocompile",
               {"--desktop", "--check-format", "-d", broken.path(), "--template", tmpl, "-o", out});
  EXPECT_EQ(r.status, 1);
  // Searched for rather than compared whole, since the count is not the only thing that may be
  // reported for a bad catalog.
  EXPECT_NE(r.err.find("found 1 fatal error\n"), std::string::npos) << r.err;
  EXPECT_EQ(harness::read_file(out), "old\n");

  // A LINGUAS that cannot be read is no empty list of languages.
  harness::temp_dir unreadable;
  // Writing a file below LINGUAS makes LINGUAS itself a directory: it exists but can't be read as
  // a file. Unlike withdrawn permissions, this also holds when the tests run as root.
  unreadable.write("LINGUAS/x", "");
  r = run("pocompile", {"--desktop", "-d", unreadable.path(), "--template", tmpl, "-o", out});
  EXPECT_EQ(r.status, 1);
  // The wording differs from the "does not exist" of an absent file, so the two cases are told
  // apart.
  EXPECT_EQ(r.err, "pocompile: " + unreadable.file("LINGUAS") + " exists but cannot read\n");
  EXPECT_EQ(harness::read_file(out), "old\n");
}

}  // namespace
