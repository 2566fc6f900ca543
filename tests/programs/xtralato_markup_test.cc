// End-to-end tests of xtralato on desktop entries, resource string tables,
// interface description files and settings schemas.
#include <gtest/gtest.h>

#include <regex.h>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

// Whether TEXT matches the extended regular expression PATTERN as a whole.
bool matches_whole(const std::string &text, const std::string &pattern) {
  regex_t re;
  // The parentheses make the anchors apply to the whole pattern: "a|b" becomes "^(a|b)$", while
  // "^a|b$" would accept any text that starts with a. REG_NEWLINE is not set, so the anchors match
  // just at the ends of the text, and a pattern has to include the final newline of the message. A
  // pattern that does not compile counts as no match, which makes the test fail.
  if (regcomp(&re, ("^(" + pattern + ")$").c_str(), REG_EXTENDED | REG_NOSUB) != 0) return false;
  bool ok = regexec(&re, text.c_str(), 0, nullptr, 0) == 0;
  // Reached only after a successful regcomp, which is when there is memory to release.
  regfree(&re);
  return ok;
}

// The strings are plain pointers that the case does not own. A test that builds its source at run
// time has to keep that string alive until extract() has returned.
struct case_ty {
  // Also becomes part of the test's name, so it may contain just letters, digits and underscores
  // and must be unique within its suite.
  const char *name;
  std::vector<std::string> args;
  const char *file;  // the input's name, which selects the scanner
  const char *source;
  const char *expected;  // the whole POT, without header
  const char *err = "";  // expected on standard error
};

// The framework finds this by argument type and uses it in messages. Without it, it would print
// the bytes of the struct.
void PrintTo(const case_ty &c, std::ostream *os) { *os << c.name; }

harness::run_result extract(const harness::temp_dir &dir, const case_ty &c) {
  dir.write(c.file, c.source);
  // The header would differ from run to run, as it contains a date, so it is left out. The output
  // goes to standard output, where it can be compared.
  std::vector<std::string> args = {"--omit-header", "-o", "-"};
  // The case's own options come after the fixed ones and before the file name.
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.push_back(c.file);
  harness::run_options options;
  // Running inside the directory lets the file be named without a path, so references read
  // "g.ui:5" and not the name of a temporary directory.
  options.cwd = dir.path();
  return harness::run("xtralato", args, options);
}

// One test body serves the desktop, resource string, Glade and settings tables below; each is
// attached as a suite of its own.
class Markup : public ::testing::TestWithParam<case_ty> {};

TEST_P(Markup, WholeOutput) {
  const case_ty &c = GetParam();
  harness::temp_dir dir;
  harness::run_result r = extract(dir, c);
  // Warnings do not change the status: cases that expect text on standard error must exit with 0
  // as well.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, c.expected);
  EXPECT_EQ(r.err, c.err);
}

const char desktop_file[] =
    "[Desktop Entry]\n"
    "# For the name\n"
    "Name=Text\\sEditor\\n\n"
    "Name[de]=Texteditor\n"
    "Exec=edit %f\n"
    "# Dropped: a blank line follows\n"
    "\n"
    "Comment=Edit files\n"
    "Keywords=text;edit\\;write;\n"
    "X-Tip=Some tip\n"
    "[Other Group]\n"
    "GenericName=Editor\n";

// Names given with -k are added to the standard keys, while a bare -k first drops the standard
// ones. Escapes are decoded, so "Text\sEditor\n" becomes a space and a newline. Keywords is a
// list, in which "\;" marks a semicolon inside an element and so keeps its backslash; in X-Tip, a
// plain string, the same escape becomes ";". A comment is lost when a blank line or an
// untranslated key follows it.
const case_ty desktop_cases[] = {
    {"desktop_standard_keys",
     {"-c"},
     "e.desktop",
     desktop_file,
     "#.  For the name\n#: e.desktop:3\nmsgid \"Text Editor\\n\"\nmsgstr \"\"\n\n"
     "#: e.desktop:8\nmsgid \"Edit files\"\nmsgstr \"\"\n\n"
     "#: e.desktop:9\nmsgid \"text;edit\\\\;write;\"\nmsgstr \"\"\n\n"
     "#: e.desktop:12\nmsgid \"Editor\"\nmsgstr \"\"\n"},
    {"desktop_added_key",
     {"-kX-Tip", "-kExec"},
     "e.desktop",
     "[Desktop Entry]\nName=N\nX-Tip=a\\;b\nExec=run\n",
     "#: e.desktop:2\nmsgid \"N\"\nmsgstr \"\"\n\n"
     "#: e.desktop:3\nmsgid \"a;b\"\nmsgstr \"\"\n\n"
     "#: e.desktop:4\nmsgid \"run\"\nmsgstr \"\"\n"},
    {"desktop_only_given_keys",
     {"-k", "-kX-Tip"},
     "e.desktop",
     desktop_file,
     "#: e.desktop:10\nmsgid \"Some tip\"\nmsgstr \"\"\n"},
    {"desktop_untranslatable_key_keeps_nothing",
     {"-c"},
     "e.desktop",
     "[G]\n# about exec\nExec=x\nName=y\n",
     "#: e.desktop:4\nmsgid \"y\"\nmsgstr \"\"\n"},
};
// The function names each test after its case, as in Desktop/Markup.WholeOutput/desktop_added_key;
// otherwise they would be numbered.
INSTANTIATE_TEST_SUITE_P(Desktop, Markup, ::testing::ValuesIn(desktop_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// References here are the identifiers, not file and line. A plus at the end of a line continues
// the string on the next. Numbers after # are characters modulo 256: #65#10#321'z' gives A, a
// newline, 321 - 256 = 65 and so A again, then z. A quote left open ends with its line or the
// file. #0 ends the text, so 'Same'#0'cut' equals 'Same', and the two identifiers share one entry.
const case_ty rst_cases[] = {
    {"rst_definitions",
     {},
     "r.rst",
     "# a comment\n"
     "\n"
     "unit.hello='Hello, '+\n"
     "'%s!'\n"
     "unit.codes=#65#10#321'z'\n"
     "# another comment\n"
     "unit.empty_quote='a\n"
     "unit.crlf='x'\r\n"
     "unit.last='end",
     "#: unit.hello\n#, pascal-format\nmsgid \"Hello, %s!\"\nmsgstr \"\"\n\n"
     "#: unit.codes\nmsgid \"\"\n\"A\\n\"\n\"Az\"\nmsgstr \"\"\n\n"
     "#: unit.empty_quote\nmsgid \"a\"\nmsgstr \"\"\n\n"
     "#: unit.crlf\nmsgid \"x\"\nmsgstr \"\"\n\n"
     "#: unit.last\nmsgid \"end\"\nmsgstr \"\"\n"},
    {"rst_same_text_two_identifiers",
     {},
     "r.rst",
     "a.x='Same'\nb.y='Same'#0'cut'\n",
     "#: a.x b.y\nmsgid \"Same\"\nmsgstr \"\"\n"},
};
INSTANTIATE_TEST_SUITE_P(Rst, Markup, ::testing::ValuesIn(rst_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// The root element selects the format, whatever the file's extension. In glade-interface files
// context="yes" splits the text at the bar, so "menu|Open" gives context "menu" and text "Open";
// without a bar there is a warning and no entry, and without the attribute "a|b" stays whole. In
// interface files the attribute's value is itself the context. Empty elements and those with child
// elements give nothing, but a text of blanks is kept. An unknown root gives a message and empty
// output, yet status 0.
const case_ty glade_cases[] = {
    {"glade1_keywords_and_extract_all",
     {"-c"},
     "g.glade",
     "<?xml version=\"1.0\"?>\n"
     "<GTK-Interface>\n"
     "<widget>\n"
     "  <!-- For the label -->\n"
     "  <label>Hello</label>\n"
     "  <name>button1</name>\n"
     "  <title><b>inner</b></title>\n"
     "  <text></text>\n"
     "</widget>\n"
     "</GTK-Interface>\n",
     "#. For the label\n#: g.glade:5\nmsgid \"Hello\"\nmsgstr \"\"\n"},
    {"glade1_extract_all",
     {"-a", "-kname"},
     "g.glade",
     "<GTK-Interface><widget><label>L</label><name>n</name><class>c</class></widget>"
     "</GTK-Interface>\n",
     "#: g.glade:1\nmsgid \"L\"\nmsgstr \"\"\n\n"
     "#: g.glade:1\nmsgid \"n\"\nmsgstr \"\"\n\n"
     "#: g.glade:1\nmsgid \"c\"\nmsgstr \"\"\n"},
    {"glade2_context_and_comments",
     {"-c"},
     "g.glade2",
     "<glade-interface>\n"
     "<!-- First line\n"
     "     second line   -->\n"
     "<property name=\"label\" translatable=\"yes\" context=\"yes\""
     " comments=\"A note\">menu|Open</property>\n"
     "<property name=\"x\" translatable=\"no\">not this</property>\n"
     "<property name=\"y\" translatable=\"yes\" context=\"yes\">plain</property>\n"
     "<atkaction action_name=\"click\" description=\"Clicks it\"/>\n"
     "<property translatable=\"yes\">a|b</property>\n"
     "</glade-interface>\n",
     "#. A note\n#. First line\n#. second line\n#: g.glade2:4\nmsgctxt \"menu\"\n"
     "msgid \"Open\"\nmsgstr \"\"\n\n"
     "#: g.glade2:7\nmsgid \"Clicks it\"\nmsgstr \"\"\n\n"
     "#: g.glade2:8\nmsgid \"a|b\"\nmsgstr \"\"\n",
     "g.glade2:6: Missing context for the string extracted from 'property' element\n"},
    {"builder_format",
     {"-c", "-a"},
     "g.ui",
     "<?xml version=\"1.0\"?>\n"
     "<interface>\n"
     "  <!-- dropped: an untranslated element follows -->\n"
     "  <object class=\"GtkLabel\">\n"
     "    <property name=\"label\" translatable=\"yes\" context=\"menu\""
     " comments=\"Shown on the button\">_Open</property>\n"
     "    <property name=\"blanks\" translatable=\"yes\">  </property>\n"
     "    <property name=\"empty\" translatable=\"yes\"></property>\n"
     "    <property name=\"parent\" translatable=\"yes\">a<child/>b</property>\n"
     "    <property name=\"no\">untranslated</property>\n"
     "  </object>\n"
     "</interface>\n",
     "#. Shown on the button\n#: g.ui:5\nmsgctxt \"menu\"\nmsgid \"_Open\"\nmsgstr \"\"\n\n"
     "#: g.ui:6\nmsgid \"  \"\nmsgstr \"\"\n"},
    {"other_root_element",
     {},
     "g.ui",
     "<?xml version=\"1.0\"?>\n<html><label>x</label></html>\n",
     "",
     "g.ui:2: The root element <html> is not allowed in a valid Glade file\n"},
};
INSTANTIATE_TEST_SUITE_P(Glade, Markup, ::testing::ValuesIn(glade_cases),
                         [](const auto &info) { return std::string(info.param.name); });

const case_ty gsettings_cases[] = {
    {"gsettings_keys",
     {"-c"},
     "s.gschema.xml",
     "<schemalist>\n"
     "  <schema id=\"org.example.app\">\n"
     "    <key name=\"greeting\" type=\"s\">\n"
     "      <default l10n=\"messages\" context=\"greeting\">\n"
     "        'Hello\n"
     "   there'  </default>\n"
     "      <!-- For the summary -->\n"
     "      <summary>  A long\n"
     "          summary\t text </summary>\n"
     "      <description context=\"ignored\">x  </description>\n"
     "      <description></description>\n"
     "    </key>\n"
     "    <!-- dropped -->\n"
     "    <key name=\"n\" type=\"i\"><default>3</default></key>\n"
     "  </schema>\n"
     "</schemalist>\n",
     "#: s.gschema.xml:4\nmsgctxt \"greeting\"\nmsgid \"\"\n\"'Hello\\n\"\n\"   there'\"\n"
     "msgstr \"\"\n\n"
     "#. For the summary\n#: s.gschema.xml:8\nmsgid \"A long summary text\"\nmsgstr \"\"\n\n"
     "#: s.gschema.xml:10\nmsgid \"x\"\nmsgstr \"\"\n"},
};
INSTANTIATE_TEST_SUITE_P(GSettings, Markup, ::testing::ValuesIn(gsettings_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// Fatal input: the message, status 1 and no output file.
struct failure_ty {
  const char *name;
  const char *file;
  const char *source;
  // Dots in file names are left unescaped in most of the table, where they match any character,
  // including the dot itself.
  const char *err;  // a regular expression
};

void PrintTo(const failure_ty &c, std::ostream *os) { *os << c.name; }

// Separate from Markup because a failing run is judged differently: by a pattern for the message
// and by the absence of the output file.
class MarkupFailure : public ::testing::TestWithParam<failure_ty> {};

TEST_P(MarkupFailure, FatalWithoutOutput) {
  const failure_ty &c = GetParam();
  harness::temp_dir dir;
  dir.write(c.file, c.source);
  harness::run_options options;
  options.cwd = dir.path();
  // Writes to a named file, unlike extract(), so that the test can check that a fatal error leaves
  // no partial output behind.
  harness::run_result r = harness::run("xtralato", {"-o", "out.pot", c.file}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(matches_whole(r.err, c.err)) << r.err;
  EXPECT_FALSE(harness::file_exists(dir.file("out.pot")));
}

// Columns count from 1: in "  <b></a>" the name in the closing tag is at column 8, and the 17
// characters of "<schemalist><key>" put the end of the input at 18. In the entity case b to g each
// repeat the one before sixteen times, so g would stand for 16^6, about 16.8 million, copies of a.
// Expat stops this by its limit on amplification, at a column that the pattern leaves open.
const failure_ty failure_cases[] = {
    {"xml_mismatched_tag", "g.ui", "<interface>\n<a>\n  <b></a></interface>\n",
     "g.ui:3:8: mismatched tag\n"},
    {"xml_unclosed", "s.gschema.xml", "<schemalist><key>",
     "s.gschema.xml:1:18: no element found\n"},
    {"xml_billion_laughs", "g.ui",
     "<?xml version=\"1.0\"?>\n"
     "<!DOCTYPE l [\n"
     "<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n"
     "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
     "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
     "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n"
     "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n"
     "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">\n"
     "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">\n"
     "]>\n"
     "<interface><p translatable=\"yes\">&g;</p></interface>\n",
     "g.ui:11:[0-9]+: limit on input amplification factor .*\n"},
    {"rst_no_equals", "r.rst", "a.b='x'\nbroken\n", "r.rst:2: invalid string definition\n"},
    {"rst_space_in_expression", "r.rst", "a.b='x' + 'y'\n", "r.rst:1: invalid string expression\n"},
    {"rst_hash_without_number", "r.rst", "\n\na.b=#x\n", "r.rst:3: missing number after #\n"},
};
INSTANTIATE_TEST_SUITE_P(All, MarkupFailure, ::testing::ValuesIn(failure_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// An external entity is never read: its reference expands to nothing.
TEST(MarkupSafety, ExternalEntityNotLoaded) {
  harness::temp_dir dir;
  // The file really exists beside the input, so an entity that was loaded would show its text in
  // the output.
  dir.write("secret.txt", "SECRET");
  case_ty c = {"external",
               {},
               "g.ui",
               "<?xml version=\"1.0\"?>\n"
               "<!DOCTYPE interface [<!ENTITY x SYSTEM \"secret.txt\">]>\n"
               "<interface><p translatable=\"yes\">a&x;b</p></interface>\n",
               ""};
  harness::run_result r = extract(dir, c);
  // Looks for the text anywhere in the output. The expected field of the case is unused here,
  // because extract() does not compare anything.
  EXPECT_EQ(r.out.find("SECRET"), std::string::npos) << r.out;
}

// A long chain of entities that refer to each other is refused before
// expat's recursive expansion could exhaust the stack.
TEST(MarkupSafety, EntityChainRefused) {
  harness::temp_dir dir;
  std::string ui = "<?xml version=\"1.0\"?>\n<!DOCTYPE interface [\n<!ENTITY e0 \"x\">\n";
  // Each entity refers to the one before it, so expanding e99999 leads through 99,999 further
  // entities down to the "x" of e0. The text never grows, so a limit on the size of the expansion
  // would not stop it; the depth is what matters.
  for (int i = 1; i < 100000; i++)
    ui += "<!ENTITY e" + std::to_string(i) + " \"&e" + std::to_string(i - 1) + ";\">\n";
  ui += "]>\n<interface><p translatable=\"yes\">&e99999;</p></interface>\n";
  // The case points into ui, which must not change or go away before extract() has written the
  // file.
  case_ty c = {"chain", {}, "g.ui", ui.c_str(), ""};
  harness::run_result r = extract(dir, c);
  EXPECT_EQ(r.status, 1);
  // The message has to match, but the position is left open, since the test does not depend on
  // where in the chain the parser gives up.
  EXPECT_TRUE(matches_whole(r.err, "g\\.ui:[0-9]+:[0-9]+: parsing aborted\n")) << r.err;
}

// Deep nesting lives on the heap: no stack overflow, inner text still found.
TEST(MarkupSafety, DeepNesting) {
  harness::temp_dir dir;
  std::string deep;
  // 100,000 open elements around one translatable property. Recursion with a stack frame for each
  // level would be at risk here.
  for (int i = 0; i < 100000; i++) deep += "<e>";
  deep += "<property translatable=\"yes\">deep</property>";
  for (int i = 0; i < 100000; i++) deep += "</e>";
  // The source is filled in below, once the full text exists; extract() must not be called before
  // that.
  case_ty c = {"deep", {}, "g.ui", nullptr, ""};
  std::string ui = "<interface>" + deep + "</interface>\n";
  c.source = ui.c_str();
  harness::run_result r = extract(dir, c);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "#: g.ui:1\nmsgid \"deep\"\nmsgstr \"\"\n");
  // The same nesting within a settings schema. There the property element means nothing, so the
  // summary after it is the one message expected, which also shows that the scanner is back at the
  // right level after 100,000 closing tags.
  std::string schema = "<schemalist>" + deep + "<summary>s</summary></schemalist>\n";
  c.file = "s.gschema.xml";
  c.source = schema.c_str();
  r = extract(dir, c);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "#: s.gschema.xml:1\nmsgid \"s\"\nmsgstr \"\"\n");
}

// The limit on bad lines holds per desktop file: errors in one file do not
// use up what the next may have.
TEST(MarkupDesktop, ErrorLimitPerFile) {
  harness::temp_dir dir;
  std::string bad;
  // Twelve bad lines for each file, 24 in all. The number has to stay below the limit for one
  // file, and the two together have to exceed it, or a count shared between files would go
  // unnoticed.
  for (int i = 0; i < 12; i++) bad += "bad\n";
  dir.write("a.desktop", "[Desktop Entry]\nName=A\n" + bad);
  dir.write("b.desktop", "[Desktop Entry]\nName=B\n" + bad);
  harness::run_options options;
  options.cwd = dir.path();
  // Both files go through one run, since a count carried over from the first to the second can
  // show just there.
  harness::run_result r =
      harness::run("xtralato", {"--omit-header", "-o", "-", "a.desktop", "b.desktop"}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  // The good line before the bad ones is still extracted from each file, and the run succeeds in
  // spite of the errors.
  EXPECT_EQ(r.out,
            "#: a.desktop:2\nmsgid \"A\"\nmsgstr \"\"\n\n"
            "#: b.desktop:2\nmsgid \"B\"\nmsgstr \"\"\n");
  EXPECT_EQ(r.err.find("too many errors"), std::string::npos) << r.err;
}

}  // namespace
