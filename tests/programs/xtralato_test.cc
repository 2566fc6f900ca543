// End-to-end tests of xtralato: sources in, POT text out.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

// Runs xtralato on C-family sources and on message catalogs, and checks the POT text, the error
// messages and the exit status. The tables of case_ty feed ExtractC, which goes through extract():
// it makes a directory, asks for header-free output on standard output and leaves the rest to
// run_in(). Tests that look at the header, at written files or at several runs in a row keep a
// temp_dir of their own. In those the order of steps matters, because later runs read files that
// earlier steps left there. Headers are passed through normalise_date() before they are compared
// with a fixture.
struct extraction {
  harness::run_result result;
  std::string dir;
};

// Writes FILES into a fresh directory and runs xtralato there.
harness::run_result run_in(const harness::temp_dir &dir,
                           const std::map<std::string, std::string> &files,
                           const std::vector<std::string> &args) {
  // FILES may be empty. What earlier calls wrote into the same directory stays there, and
  // CatalogInput relies on that when it runs again on a.po or y1.po.
  for (const auto &f : files) dir.write(f.first, f.second);
  harness::run_options options;
  options.cwd = dir.path();
  return harness::run("xtralato", args, options);
}

// The common options are put in front, so the caller's options and file names keep their order.
// The arguments are taken by value because the list is changed here.
harness::run_result extract(const std::map<std::string, std::string> &files,
                            std::vector<std::string> args) {
  harness::temp_dir dir;
  args.insert(args.begin(), {"--omit-header", "-o", "-"});
  return run_in(dir, files, args);
}

// Reads an input or an expected output from the xtralato folder of the test data.
std::string fixture(const std::string &name) {
  return harness::read_file(harness::data_path("xtralato/" + name));
}

// The header's creation date changes with every run.
std::string normalise_date(std::string pot) {
  const std::string field = "POT-Creation-Date: ";
  size_t start = pot.find(field);
  // Text without a creation date, such as header-free output, comes back unchanged.
  if (start == std::string::npos) return pot;
  // Skips the field name, so that only its value is replaced.
  start += field.size();
  // The search is for a backslash followed by the letter n, as a PO string spells a line end, and
  // not for a real newline. The escape itself stays, leaving "POT-Creation-Date: DATE\n".
  size_t end = pot.find("\\n", start);
  if (end != std::string::npos) pot.replace(start, end - start, "DATE");
  return pot;
}

// There is no field for standard error, so a row here passes even if the run prints warnings. The
// struct of the same name in the other script tests does not clash, as both are in unnamed
// namespaces.
struct case_ty {
  const char *name;
  std::vector<std::string> args;
  const char *source;  // written as t.c
  // Compared in full. An empty string means that nothing was extracted, as for a qualified name
  // like std::f.
  const char *expected;
};

class ExtractC : public ::testing::TestWithParam<case_ty> {};

TEST_P(ExtractC, WholeOutput) {
  const case_ty &c = GetParam();
  // The parameter is const, so the file name is added to a copy.
  std::vector<std::string> args = c.args;
  args.push_back("t.c");
  harness::run_result r = extract({{"t.c", c.source}}, args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, c.expected);
}

const case_ty keyword_cases[] = {
    {"default_keywords",
     {},
     "int main () {\n"
     "  tralato (\"a\");\n"
     "  ntralato (\"one\", \"many\", n);\n"
     "  ptralato (\"ctx\", \"text\");\n"
     "  dnptralato (\"dom\", \"c2\", \"x\", \"xs\", n);\n"
     "  other (\"not extracted\");\n"
     "}\n",
     "#: t.c:2\nmsgid \"a\"\nmsgstr \"\"\n\n"
     "#: t.c:3\nmsgid \"one\"\nmsgid_plural \"many\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n\n"
     "#: t.c:4\nmsgctxt \"ctx\"\nmsgid \"text\"\nmsgstr \"\"\n\n"
     "#: t.c:5\nmsgctxt \"c2\"\nmsgid \"x\"\nmsgid_plural \"xs\"\nmsgstr[0] \"\"\nmsgstr[1] "
     "\"\"\n"},
    {"custom_specs_and_no_defaults",
     {"-k", "-k_", "-kN_:1,2", "-kmy:2"},
     "_(\"u\"); N_(\"s\", \"p\"); my(x, \"second\"); tralato(\"gone\");\n"
     "_ = f(\"not a call of _\");\n",
     "#: t.c:1\nmsgid \"u\"\nmsgstr \"\"\n\n"
     "#: t.c:1\nmsgid \"s\"\nmsgid_plural \"p\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n\n"
     "#: t.c:1\nmsgid \"second\"\nmsgstr \"\"\n"},
    {"glib_contexts_and_extra_comments",
     {"-kQ_:1g", "-kz:1,\"note, with comma\""},
     "Q_(\"menu|File\");\nQ_(\"no bar\");\nz(\"zed\");\n",
     "#: t.c:1\nmsgctxt \"menu\"\nmsgid \"File\"\nmsgstr \"\"\n\n"
     "#: t.c:2\nmsgid \"no bar\"\nmsgstr \"\"\n\n"
     "#. note, with comma\n#: t.c:3\nmsgid \"zed\"\nmsgstr \"\"\n"},
    {"argument_count_and_nesting",
     {"-kq:1,2t"},
     "q(\"two\", \"args\");\nq(\"three\", \"a\", \"b\");\n"
     "q(f(\"inner\", tralato(\"deep\")), \"x\");\n",
     "#: t.c:1\nmsgid \"two\"\nmsgstr \"\"\n\n"
     "#: t.c:3\nmsgid \"deep\"\nmsgstr \"\"\n"},
    {"plural_shape_beats_plain",
     {"-kf:1", "-kf:1,2"},
     "f(\"s\", \"p\");\n",
     "#: t.c:1\nmsgid \"s\"\nmsgid_plural \"p\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n"},
    {"repeated_message_merges_positions",
     {},
     "tralato(\"same\");\n\ntralato(\"same\");\n",
     "#: t.c:1 t.c:3\nmsgid \"same\"\nmsgstr \"\"\n"},
    {"string_concatenation_and_escapes",
     {},
     "tralato(\"a\" /* c */ \"b\"\n  \"c\\n\" \"\\x41\\101\\q\\\"\");\n",
     "#: t.c:1\nmsgid \"\"\n\"abc\\n\"\n\"AAq\\\"\"\nmsgstr \"\"\n"},
    {"extract_all",
     {"-a"},
     "int x = f(\"one\");\nchar *s = \"two\";\n",
     "#: t.c:1\nmsgid \"one\"\nmsgstr \"\"\n\n#: t.c:2\nmsgid \"two\"\nmsgstr \"\"\n"},
    {"msgstr_prefix_and_suffix",
     {"-m<<", "-M>>"},
     "tralato(\"x\"); ntralato(\"o\", \"os\", n);\n",
     "#: t.c:1\nmsgid \"x\"\nmsgstr \"<<x>>\"\n\n"
     "#: t.c:1\nmsgid \"o\"\nmsgid_plural \"os\"\nmsgstr[0] \"<<o>>\"\nmsgstr[1] \"<<os>>\"\n"},
    {"qualified_names_are_no_keywords", {"-kstd::f"}, "f(\"x\"); std::f(\"y\");\n", ""},
    {"prefix_alone_copies_msgid",
     {"-m"},
     "tralato(\"x\");\n",
     "#: t.c:1\nmsgid \"x\"\nmsgstr \"x\"\n"},
};
// The names become part of the test names, so they must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keywords, ExtractC, ::testing::ValuesIn(keyword_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// A string is marked c-format if it holds a directive ("%d apples", but not "100%") or stands
// where a format is expected, as in the first argument of printf. The second argument of printf
// gets no mark. A pass- flag hands the mark on through a wrapper, so printf(warn("w")) marks "w".
// A comment starting with "xtralato:" is used up if it names a known flag, and otherwise kept as
// an ordinary comment. PRIu64 is written as %<PRIu64>, while the unknown PRIu65 gives no message.
const case_ty format_cases[] = {
    {"heuristic_and_context",
     {},
     "tralato(\"%d apples\");\n"
     "tralato(\"100%\");\n"
     "tralato(\"plain\");\n"
     "printf(tralato(\"no directive\"));\n"
     "printf(\"%s\", tralato(\"second arg\"));\n",
     "#: t.c:1\n#, c-format\nmsgid \"%d apples\"\nmsgstr \"\"\n\n"
     "#: t.c:2\nmsgid \"100%\"\nmsgstr \"\"\n\n"
     "#: t.c:3\nmsgid \"plain\"\nmsgstr \"\"\n\n"
     "#: t.c:4\n#, c-format\nmsgid \"no directive\"\nmsgstr \"\"\n\n"
     "#: t.c:5\nmsgid \"second arg\"\nmsgstr \"\"\n"},
    {"flag_option",
     {"--flag=warn:1:pass-c-format", "--flag=log:2:no-c-format", "-kwarn", "-klog:2"},
     "printf(warn(\"w\"));\nlog(1, \"%d\");\n",
     "#: t.c:1\n#, c-format\nmsgid \"w\"\nmsgstr \"\"\n\n"
     "#: t.c:2\n#, no-c-format\nmsgid \"%d\"\nmsgstr \"\"\n"},
    {"special_comments",
     {"-c"},
     "/* xtralato: no-c-format */\ntralato(\"%d%%\");\n"
     "/* xtralato: nothing useful here */\ntralato(\"b\");\n",
     "#: t.c:2\n#, no-c-format\nmsgid \"%d%%\"\nmsgstr \"\"\n\n"
     "#. xtralato: nothing useful here\n#: t.c:4\nmsgid \"b\"\nmsgstr \"\"\n"},
    {"pri_macros",
     {},
     "tralato(\"%\" PRIu64 \" bytes\"); tralato(PRIu65);\n",
     "#: t.c:1\n#, c-format\nmsgid \"%<PRIu64> bytes\"\nmsgstr \"\"\n"},
};
INSTANTIATE_TEST_SUITE_P(Formats, ExtractC, ::testing::ValuesIn(format_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// A comment waits for the next message and is lost if other code comes in between, as "int x;"
// does. One that trails a call therefore goes to the following message. With a tag, whatever
// stands before the tag (" ** ") is cut from that line and from the later lines as well; without a
// tag the star of " * two lines" remains. When a message repeats, a comment it already has is not
// added twice: c, c, d gives c, d.
const case_ty comment_cases[] = {
    {"all_comments_directly_above",
     {"-c"},
     "/* dropped: code follows */\nint x;\n"
     "/* Block\n * two lines  */\n// and a line\ntralato(\"a\");\n"
     "tralato(\"b\"); // trailing, belongs to the next line\n"
     "tralato(\"c\");\n",
     "#. Block\n#. * two lines\n#. and a line\n#: t.c:6\nmsgid \"a\"\nmsgstr \"\"\n\n"
     "#: t.c:7\nmsgid \"b\"\nmsgstr \"\"\n\n"
     "#. trailing, belongs to the next line\n#: t.c:8\nmsgid \"c\"\nmsgstr \"\"\n"},
    {"tagged_comments",
     {"-cTRANSLATORS:"},
     "/* not this one */\n/*\n ** TRANSLATORS: first\n ** second\n   third */\n"
     "tralato(\"x\");\n/* untagged */ tralato(\"y\");\n",
     "#. TRANSLATORS: first\n#. second\n#. third\n#: t.c:6\nmsgid \"x\"\nmsgstr \"\"\n\n"
     "#: t.c:7\nmsgid \"y\"\nmsgstr \"\"\n"},
    {"no_comments_without_c",
     {},
     "/* hello */ tralato(\"x\");\n",
     "#: t.c:1\nmsgid \"x\"\nmsgstr \"\"\n"},
    {"same_comment_not_repeated",
     {"-c"},
     "/* c */ tralato(\"x\");\n/* c */ tralato(\"x\");\n/* d */ tralato(\"x\");\n",
     "#. c\n#. d\n#: t.c:1 t.c:2 t.c:3\nmsgid \"x\"\nmsgstr \"\"\n"},
};
INSTANTIATE_TEST_SUITE_P(Comments, ExtractC, ::testing::ValuesIn(comment_cases),
                         [](const auto &info) { return std::string(info.param.name); });

const case_ty phase_cases[] = {
    {"line_directives",
     {},
     "#line 12 \"gen.c\"\ntralato(\"a\");\n# 40\ntralato(\"b\");\n"
     "#if 0 \"ignored\"\n#endif\n#define M tralato(\"in macro\")\n",
     "#: gen.c:12\nmsgid \"a\"\nmsgstr \"\"\n\n"
     "#: gen.c:40\nmsgid \"b\"\nmsgstr \"\"\n\n"
     "#: gen.c:43\nmsgid \"in macro\"\nmsgstr \"\"\n"},
    {"preprocessor_output_markers",
     {},
     "# 0 \"src/m.c\"\n\ntralato(\"m\");\n",
     "#: src/m.c:1\nmsgid \"m\"\nmsgstr \"\"\n"},
    {"cr_line_ends_and_splices",
     {},
     "int x;\r\ntra\\\nlato(\"a\");\rtralato(\"b\");\r\n",
     "#: t.c:3\nmsgid \"a\"\nmsgstr \"\"\n\n#: t.c:4\nmsgid \"b\"\nmsgstr \"\"\n"},
    {"trigraphs",
     {"-T"},
     "?\?=define X tralato(\"t?\?!\")\n",
     "#: t.c:1\nmsgid \"t|\"\nmsgstr \"\"\n"},
    {"hash_in_the_middle_is_no_directive",
     {},
     "x # line 5 \"f.c\"\ntralato(\"a\");\n",
     "#: t.c:2\nmsgid \"a\"\nmsgstr \"\"\n"},
};
INSTANTIATE_TEST_SUITE_P(Phases, ExtractC, ::testing::ValuesIn(phase_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Xtralato, RealLookingProgramGivesReadableTemplate) {
  harness::temp_dir dir;
  dir.write("app.c", fixture("app.c"));
  harness::run_options options;
  options.cwd = dir.path();
  harness::run_result r =
      harness::run("xtralato", {"-k_", "-kN_", "-c", "-o", "app.pot", "app.c"}, options);
  ASSERT_EQ(r.status, 0) << r.err;
  // A clean program must not cause any warning either.
  EXPECT_EQ(r.err, "");
  std::string pot = harness::read_file(dir.file("app.pot"));
  EXPECT_EQ(normalise_date(pot), fixture("app.pot"));

  // The catalog reader accepts it: read back as input, it comes out the same.
  r = harness::run("xtralato", {"-o", "-", "app.pot"}, options);
  // Uses ASSERT because comparing the output of a failed run would only add noise.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(normalise_date(r.out), fixture("app.pot"));
}

// One Objective-C file can mix format families: "%@ of %d" is marked objc-format, while "%d left"
// gets c-format.
TEST(Xtralato, ObjectiveC) {
  harness::run_result r = extract({{"t.m", fixture("objc.m")}}, {"t.m"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "#: t.m:3\n#, objc-format\nmsgid \"%@ of %d\"\nmsgstr \"\"\n\n"
            "#: t.m:4\n#, c-format\nmsgid \"%d left\"\nmsgstr \"\"\n\n"
            "#: t.m:5\nmsgid \"plain\"\nmsgstr \"\"\n");
}

// The spec names argument 1 twice, so the same text serves as singular and plural. Argument 2 is
// the context, and the call must have exactly three arguments.
TEST(Xtralato, QtPluralShape) {
  harness::run_result r = extract({{"t.cpp", "tr(\"%n file(s)\", \"ctx\", n);\n"}},
                                  {"--qt", "-ktr:1,1,2c,3t", "t.cpp"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "#: t.cpp:1\n#, qt-plural-format\nmsgctxt \"ctx\"\n"
            "msgid \"%n file(s)\"\nmsgid_plural \"%n file(s)\"\nmsgstr[0] \"\"\n"
            "msgstr[1] \"\"\n");
}

TEST(Xtralato, CxxFormatVariants) {
  // The three lines are a text with numbered directives, a plain text inside format(), and a call
  // that is a keyword only in the row that gives -ki18n.
  const char *source = "tralato(\"%1% of %2%\");\nformat(tralato(\"x\"));\ni18n(\"%1 of %2\");\n";
  struct {
    std::vector<std::string> args;
    const char *expected;
  } cases[] = {
      // Boost formats only in C++, and the C heuristic gives way to them.
      {{"--boost", "t.cpp"},
       "#: t.cpp:1\n#, boost-format\nmsgid \"%1% of %2%\"\nmsgstr \"\"\n\n"
       "#: t.cpp:2\n#, boost-format\nmsgid \"x\"\nmsgstr \"\"\n"},
      {{"--boost", "-L", "C", "t.cpp"},
       "#: t.cpp:1\nmsgid \"%1% of %2%\"\nmsgstr \"\"\n\n#: t.cpp:2\nmsgid \"x\"\nmsgstr \"\"\n"},
      {{"--kde", "-ki18n", "t.cpp"},
       "#: t.cpp:1\n#, kde-format\nmsgid \"%1% of %2%\"\nmsgstr \"\"\n\n"
       "#: t.cpp:2\nmsgid \"x\"\nmsgstr \"\"\n\n#: t.cpp:3\n#, kde-format\nmsgid \"%1 of "
       "%2\"\nmsgstr \"\"\n"},
  };
  // With --boost, "x" is marked merely for standing inside format(). With --kde, "%1% of %2%" is
  // marked since %1 is a directive there, but format() has no effect on "x". The second row reads
  // the same file as C, and no mark is left.
  for (const auto &c : cases) {
    harness::run_result r = extract({{"t.cpp", source}}, c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    // The first option is printed to tell the rows apart when one fails.
    EXPECT_EQ(r.out, c.expected) << c.args[0];
  }
}

TEST(Xtralato, HeaderAndPluralForms) {
  // Declared outside the block so that the result outlives the directory it came from.
  harness::run_result r;
  {
    harness::temp_dir dir;
    // Calls run_in() and not extract(), which would pass --omit-header and so remove what is
    // tested here.
    r = run_in(dir, {{"t.c", "ntralato(\"a\", \"b\", n);\n"}},
               {"--package-name=hello", "--package-version=1.0",
                "--msgid-bugs-address=bugs@example.org", "-o", "-", "t.c"});
  }
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(normalise_date(r.out), fixture("plural-header.pot"));
}

// An untouched template fails the header check on every field that still
// holds its placeholder, Language-Team included, also with the list address
// that templates of other extractors carry.
TEST(Xtralato, UntouchedTemplateFailsTheHeaderCheck) {
  harness::temp_dir dir;
  harness::run_result r = run_in(dir, {{"t.c", "tralato(\"a\");\n"}}, {"-o", "t.pot", "t.c"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string pot = harness::read_file(dir.path() + "/t.pot");
  // The copy differs from the template in the team field alone, so both files must give the same
  // complaints.
  std::string other = pot;
  size_t team = other.find("Language-Team: ");
  // Has to stop the test here: npos plus 15 wraps around to 14, and the replacement would hit an
  // unrelated place.
  ASSERT_NE(team, std::string::npos);
  // The length of "Language-Team: " with its colon and blank. The value then runs up to the
  // escaped line end.
  team += 15;
  other.replace(team, other.find("\\n", team) - team, "LANGUAGE <LL@li.org>");
  // Makes sure that the replacement took place, as the second round would otherwise just repeat
  // the first.
  ASSERT_NE(other.find("<LL@li.org>"), std::string::npos);
  dir.write("other.pot", other);
  for (const char *name : {"t.pot", "other.pot"}) {
    // Adds the file name to every failure reported in this round of the loop.
    SCOPED_TRACE(name);
    harness::run_options options;
    options.cwd = dir.path();
    harness::run_result c =
        harness::run("pocompile", {"--check-header", "-o", "t.mo", name}, options);
    EXPECT_EQ(c.status, 1);
    for (const char *field : {"Project-Id-Version", "PO-Revision-Date", "Last-Translator",
                              "Language-Team", "Content-Type"})
      EXPECT_NE(c.err.find(std::string(name) + ":6: header field '" + field +
                           "' still has the initial default value\n"),
                std::string::npos)
          << field << "\n"
          << c.err;
    // The other four fields must not be named at all. Their quoted names are searched for, as the
    // complaints put field names in single quotes.
    for (const char *field :
         {"Report-Msgid-Bugs-To", "POT-Creation-Date", "MIME-Version", "Content-Transfer-Encoding"})
      EXPECT_EQ(c.err.find(std::string("'") + field + "'"), std::string::npos) << c.err;
    // Five is the number of fields in the first list, so a complaint about a further field would
    // show up here.
    EXPECT_NE(c.err.find("found 5 fatal errors"), std::string::npos) << c.err;
  }
}

TEST(Xtralato, ForeignUserHeader) {
  harness::temp_dir dir;
  harness::run_result r =
      run_in(dir, {{"t.c", "tralato(\"a\");\n"}}, {"--foreign-user", "-o", "-", "t.c"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("# This file is put in the public domain.\n"), std::string::npos);
  EXPECT_EQ(r.out.find("Copyright"), std::string::npos);
}

TEST(Xtralato, Encodings) {
  // Without --from-code, non-ASCII text is refused with its position.
  harness::run_result r = extract({{"t.c", "int x;\ntralato(\"caf\xe9\");\n"}}, {"t.c"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Non-ASCII string at t.c:2."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Please specify the source encoding through --from-code."),
            std::string::npos);

  r = extract({{"t.c", "/* caf\xe9 */\ntralato(\"x\");\n"}}, {"-c", "t.c"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Non-ASCII comment at or before t.c:2."), std::string::npos) << r.err;

  // Converted from the named encoding; the header then says UTF-8.
  {
    // The charset line is part of the header, so run_in() is used with a directory of its own:
    // extract() would leave the header out.
    harness::temp_dir dir;
    r = run_in(dir, {{"t.c", "tralato(\"caf\xe9\");\n"}},
               {"--from-code=ISO-8859-1", "-o", "-", "t.c"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("charset=UTF-8"), std::string::npos);
    EXPECT_NE(r.out.find("msgid \"caf\xc3\xa9\"\n"), std::string::npos) << r.out;
  }

  // Under UTF-8 the strings pass on as they are, also with bytes that are
  // no UTF-8 (escape sequences make them); the writer escapes those, so the
  // catalog reads back the same bytes.
  {
    harness::temp_dir dir;
    // The first string spells its bytes as escapes and the second has a raw 0xe9 in the source.
    // Both come out in octal: 0xC9 is 311, 0xC2 is 302 and 0xE9 is 351.
    r = run_in(dir, {{"t.c", "char *s = \"\\xC9\\xC2 ok\";\ntralato(\"caf\xe9\");\n"}},
               {"--from-code=UTF-8", "--extract-all", "-o", "-", "t.c"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"Content-Type: text/plain; charset=UTF-8\\n\"\n"), std::string::npos);
    EXPECT_NE(r.out.find("\n\n#: t.c:1\nmsgid \"\\311\\302 ok\"\nmsgstr \"\"\n\n"
                         "#: t.c:2\nmsgid \"caf\\351\"\nmsgstr \"\"\n"),
              std::string::npos)
        << r.out;
    // Passing such bytes on is no reason for a warning.
    EXPECT_EQ(r.err, "");
  }

  // Bytes that are not valid in another named encoding are refused.
  r = extract({{"t.c", "tralato(\"\xe9\");\n"}}, {"--from-code=EUC-JP", "t.c"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("t.c:1: input is not valid in \"EUC-JP\" encoding"), std::string::npos)
      << r.err;

  // Unicode escapes need no --from-code.
  r = extract({{"t.c", "tralato(\"\\u00e9\\ud83d\\ude00\");\n"}}, {"t.c"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "#: t.c:1\nmsgid \"\xc3\xa9\xf0\x9f\x98\x80\"\nmsgstr \"\"\n");

  // An unknown encoding name falls back to ASCII with a warning.
  r = extract({{"t.c", "tralato(\"a\");\n"}}, {"--from-code=NO-SUCH-CODE", "t.c"});
  // The run still succeeds, since the source is pure ASCII.
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("'NO-SUCH-CODE' is not a valid encoding name.  Using ASCII as fallback."),
            std::string::npos)
      << r.err;
}

TEST(Xtralato, Exclusions) {
  // Exclusion goes by context and msgid together, so the "drop" with context "c" stays although
  // the plain one goes. The translation in the exclusion file plays no part.
  harness::run_result r =
      extract({{"t.c", "tralato(\"keep\"); tralato(\"drop\"); ptralato(\"c\", \"drop\");\n"},
               {"ex.po", "msgid \"drop\"\nmsgstr \"weg\"\n"}},
              {"-x", "ex.po", "t.c"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "#: t.c:1\nmsgid \"keep\"\nmsgstr \"\"\n\n"
            "#: t.c:1\nmsgctxt \"c\"\nmsgid \"drop\"\nmsgstr \"\"\n");

  // A domain line makes an exclusion file unusable, and the run fails even though the entry below
  // it would match.
  r = extract({{"t.c", "tralato(\"a\");\n"}, {"ex.po", "domain \"d\"\nmsgid \"a\"\nmsgstr \"\"\n"}},
              {"-x", "ex.po", "t.c"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("this file may not contain domain directives"), std::string::npos) << r.err;
}

TEST(Xtralato, Sorting) {
  const char *source = "tralato(\"b\");\ntralato(\"a\");\n";
  harness::run_result r =
      extract({{"t.c", source}, {"a.c", "tralato(\"c\");\n"}}, {"-s", "t.c", "a.c"});
  EXPECT_EQ(r.out,
            "#: t.c:2\nmsgid \"a\"\nmsgstr \"\"\n\n#: t.c:1\nmsgid \"b\"\nmsgstr \"\"\n\n"
            "#: a.c:1\nmsgid \"c\"\nmsgstr \"\"\n");
  r = extract({{"t.c", source}, {"a.c", "tralato(\"c\");\n"}}, {"-F", "t.c", "a.c"});
  EXPECT_EQ(r.out,
            "#: a.c:1\nmsgid \"c\"\nmsgstr \"\"\n\n#: t.c:1\nmsgid \"b\"\nmsgstr \"\"\n\n"
            "#: t.c:2\nmsgid \"a\"\nmsgstr \"\"\n");
  // Asking for both orders is an error, not a matter of which option comes last.
  r = extract({{"t.c", source}}, {"-s", "-F", "t.c"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--sort-output and --sort-by-file are mutually exclusive"),
            std::string::npos);
}

TEST(Xtralato, JoinExisting) {
  harness::temp_dir dir;
  dir.write("old.c", "tralato(\"old\");\n");
  dir.write("new.c", "tralato(\"new\");\ntralato(\"old\");\n");
  harness::run_options options;
  options.cwd = dir.path();
  // Creates the catalog that the next run joins, so this step has to come first.
  harness::run_result r =
      harness::run("xtralato", {"--omit-header", "-o", "m.pot", "old.c"}, options);
  ASSERT_EQ(r.status, 0) << r.err;
  // The output file is also an input here. Its entries keep their place at the front and gain the
  // new reference, and messages not yet in it follow, although "new" comes first in new.c.
  r = harness::run("xtralato", {"--omit-header", "-j", "-o", "m.pot", "new.c"}, options);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string joined = harness::read_file(dir.file("m.pot"));
  EXPECT_EQ(joined,
            "#: old.c:1 new.c:2\nmsgid \"old\"\nmsgstr \"\"\n\n"
            "#: new.c:1\nmsgid \"new\"\nmsgstr \"\"\n");

  // A run that fails leaves the old catalog as it was, and no temporary
  // file behind.
  dir.write("bad.c", "tralato(\"caf\xe9\");\n");
  // The non-ASCII text without --from-code makes the run fail after the old catalog has been named
  // as both input and output.
  r = harness::run("xtralato", {"--omit-header", "-j", "-o", "m.pot", "bad.c"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(harness::read_file(dir.file("m.pot")), joined);
  // Counting the directory entries reveals a leftover file whatever its name.
  size_t files = 0;
  for (const auto &entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    files++;
  }
  EXPECT_EQ(files, 4u);  // old.c, new.c, bad.c, m.pot

  // The domain name "-" sends the output to standard output, so there is no existing file to join.
  r = harness::run("xtralato", {"-j", "-d", "-", "new.c"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--join-existing cannot be used when output is written to stdout"),
            std::string::npos);
}

TEST(Xtralato, JoinKeepsHeaderWithPluralForms) {
  harness::temp_dir dir;
  harness::run_options options;
  options.cwd = dir.path();
  dir.write("a.c", "ntralato(\"a\", \"b\", n);\n");
  // The plural message makes the header carry a Plural-Forms field, which the second run then
  // finds in its input.
  harness::run_result r = harness::run("xtralato", {"-o", "m.pot", "a.c"}, options);
  ASSERT_EQ(r.status, 0) << r.err;
  r = harness::run("xtralato", {"-j", "-o", "m.pot", "a.c"}, options);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string pot = harness::read_file(dir.file("m.pot"));
  // The field must be there once and only once, so the second search starts just behind the first
  // hit.
  size_t first = pot.find("Plural-Forms:");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(pot.find("Plural-Forms:", first + 1), std::string::npos) << pot;
  // The newline straight after the reference shows that the position, known from both runs, is not
  // listed twice.
  EXPECT_NE(pot.find("#: a.c:1\n"), std::string::npos) << pot;
}

// Obsolete entries of a catalog input, and of the file joined with -j, are
// taken over as they are (the writer leaves out those without a
// translation); one that the sources use again is live again, and a live
// entry of a later input replaces an obsolete one.
TEST(Xtralato, CatalogInputKeepsObsoleteEntries) {
  harness::temp_dir dir;
  harness::run_options options;
  options.cwd = dir.path();
  // Besides the entries named above, this holds an obsolete header and an obsolete entry with an
  // empty translation, and neither may reach the output. The literal is split after \xbc because
  // the "c" of "ck" is a hex digit and would be read as part of the escape.
  dir.write("old.po",
            "#: a.c:1\nmsgid \"kept\"\nmsgstr \"behalten\"\n\n"
            "#~ msgid \"\"\n#~ msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
            "# note\n#, fuzzy\n#~ msgid \"gone\"\n#~ msgstr \"weg\"\n\n"
            "#~ msgid \"back\"\n#~ msgstr \"zur\xc3\xbc"
            "ck\"\n\n"
            "#~ msgid \"replaced\"\n#~ msgstr \"ersetzt\"\n\n"
            "#~ msgid \"empty\"\n#~ msgstr \"\"\n");
  // Comes after old.po on the command line. Its live but untranslated entry wins over the obsolete
  // translation "ersetzt".
  dir.write("later.po", "#: b.c:2\nmsgid \"replaced\"\nmsgstr \"\"\n");
  dir.write("a.c", "tralato(\"kept\"); tralato(\"back\");\n");
  harness::run_result r =
      harness::run("xtralato", {"--omit-header", "-o", "-", "old.po", "later.po", "a.c"}, options);
  ASSERT_EQ(r.status, 0) << r.err;
  // Live entries keep the order in which old.po had them, so "back" stands before "replaced"
  // though a.c is read last, and "back" keeps its translation. The obsolete "gone" moves to the
  // end with its note and fuzzy flag.
  EXPECT_EQ(r.out,
            "#: a.c:1\nmsgid \"kept\"\nmsgstr \"behalten\"\n\n"
            "#: a.c:1\nmsgid \"back\"\nmsgstr \"zur\xc3\xbc"
            "ck\"\n\n"
            "#: b.c:2\nmsgid \"replaced\"\nmsgstr \"\"\n\n"
            "# note\n#, fuzzy\n#~ msgid \"gone\"\n#~ msgstr \"weg\"\n");

  // The same through --join-existing.
  dir.write("m.po",
            "#: a.c:1\nmsgid \"kept\"\nmsgstr \"\"\n\n#~ msgid \"gone\"\n#~ msgstr \"weg\"\n");
  r = harness::run("xtralato", {"--omit-header", "-j", "-o", "m.po", "a.c"}, options);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(harness::read_file(dir.file("m.po")),
            "#: a.c:1\nmsgid \"kept\"\nmsgstr \"\"\n\n"
            "#: a.c:1\nmsgid \"back\"\nmsgstr \"\"\n\n"
            "#~ msgid \"gone\"\n#~ msgstr \"weg\"\n");
}

TEST(Xtralato, CatalogInput) {
  // A catalog in ISO-8859-1 comes out in UTF-8, with its comments, flags and
  // translations.
  harness::temp_dir dir;
  // The source is named before the catalog, and the exclusion list has to work on catalog entries
  // as well as on extracted ones.
  harness::run_result r =
      run_in(dir,
             {{"in.po",
               "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
               "# translator\n#. extracted\n#: src/x.c:3\n#, c-format\nmsgid \"%d caf\xe9\"\n"
               "msgstr \"%d Caf\xe9\"\n\n"
               "msgid \"excluded\"\nmsgstr \"\"\n"},
              {"ex.pot", "msgid \"excluded\"\nmsgstr \"\"\n"},
              {"t.c", "tralato(\"from C\");\n"}},
             {"-x", "ex.pot", "-o", "-", "t.c", "in.po"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string out = normalise_date(r.out);
  EXPECT_NE(out.find("charset=UTF-8"), std::string::npos) << out;
  EXPECT_NE(out.find("# translator\n#. extracted\n#: src/x.c:3\n#, c-format\n"
                     "msgid \"%d caf\xc3\xa9\"\nmsgstr \"%d Caf\xc3\xa9\"\n"),
            std::string::npos)
      << out;
  // Searches the whole output, so that the entry may not survive in any form.
  EXPECT_EQ(out.find("excluded"), std::string::npos);
  EXPECT_NE(out.find("#: t.c:1\nmsgid \"from C\"\n"), std::string::npos);

  // An ASCII catalog passes its charset on to the generated header.
  r = run_in(dir,
             {{"a.po",
               "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
               "msgid \"x\"\nmsgstr \"y\"\n"}},
             {"-o", "-", "a.po"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("charset=ISO-8859-1\\n"), std::string::npos) << r.out;

  // With --omit-header the input's own header is kept.
  r = run_in(dir, {}, {"--omit-header", "-o", "-", "a.po"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
            "msgid \"x\"\nmsgstr \"y\"\n");

  // .strings and .properties files are catalogs too; their text is UTF-8.
  r = run_in(dir,
             {{"s.strings", "/* Comment */\n\"key\" = \"value\";\n"},
              {"x.properties", "a=b\nc=d\\u00e9\n"}},
             {"-o", "-", "s.strings", "x.properties"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("charset=UTF-8"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n\n# Comment\nmsgid \"key\"\nmsgstr \"value\"\n\nmsgid \"a\"\n"
                       "msgstr \"b\"\n\nmsgid \"c\"\nmsgstr \"d\xc3\xa9\"\n"),
            std::string::npos)
      << r.out;

  // A syntax error in a catalog input fails the run.
  r = run_in(dir, {{"bad.po", "msgid \"x\"\nmsgstr\n"}}, {"-o", "-", "bad.po"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");

  // So does a translation that contradicts one of an earlier input; the
  // same translation twice merges.
  r = run_in(dir,
             {{"y1.po", "#. note\nmsgid \"x\"\nmsgstr \"one\"\n"},
              {"y2.po", "#. note\n#: b.c:2\nmsgid \"x\"\nmsgstr \"one\"\n"},
              {"y3.po", "msgid \"x\"\nmsgstr \"two\"\n"}},
             {"--omit-header", "-o", "-", "y1.po", "y2.po"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "#. note\n#: b.c:2\nmsgid \"x\"\nmsgstr \"one\"\n");
  // Both files remain from the call above. They disagree, "one" against "two", and neither
  // translation is printed.
  r = run_in(dir, {}, {"-o", "-", "y1.po", "y3.po"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("duplicate message definition"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("found 1 fatal error"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST(Xtralato, FileNamesAndLanguages) {
  harness::temp_dir dir;
  dir.write("sub/a.c.in.in", "tralato(\"in\");\n");
  dir.write("noext", "tralato(\"n\");\n");
  dir.write("x.py", "print(_('x'))\n");
  // The list names the same two files that the first run also gets as arguments, yet the expected
  // output has each message once with one reference.
  dir.write("list", "sub/a.c.in.in\nnoext\n");
  harness::run_options options;
  options.cwd = dir.path();

  harness::run_result r = harness::run(
      "xtralato", {"--omit-header", "-o", "-", "-f", "list", "sub/a.c.in.in", "noext"}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "#: sub/a.c.in.in:1\nmsgid \"in\"\nmsgstr \"\"\n\n#: noext:1\nmsgid \"n\"\n"
            "msgstr \"\"\n");
  // A name without an extension falls back to C with a warning.
  EXPECT_NE(r.err.find("warning: file 'noext' extension '' is unknown; will try C"),
            std::string::npos)
      << r.err;
  // The .in suffixes are looked past to find .c, so this file must not be mentioned in a warning.
  EXPECT_EQ(r.err.find("a.c.in.in"), std::string::npos);

  // A file list made with "find ." names files "./NAME"; the references
  // say NAME.  A directory searched with -D keeps its own name out anyway.
  dir.write("found", "./sub/a.c.in.in\n././noext\n");
  r = harness::run("xtralato", {"--omit-header", "-o", "-", "-f", "found"}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "#: sub/a.c.in.in:1\nmsgid \"in\"\nmsgstr \"\"\n\n#: noext:1\nmsgid \"n\"\n"
            "msgstr \"\"\n");
  // The file is found through the search directory, and the reference drops both "./" and "sub/".
  r = harness::run("xtralato", {"--omit-header", "-o", "-", "-D", "sub", "./a.c.in.in"}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "#: a.c.in.in:1\nmsgid \"in\"\nmsgstr \"\"\n");

  // An unknown language is refused, never an empty catalog.
  r = harness::run("xtralato", {"-L", "Klingon", "noext"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("language 'Klingon' unknown"), std::string::npos) << r.err;

  // -L is case-insensitive; -D searches directories; -p places the output.
  dir.write("out/.keep", "");
  r = harness::run(
      "xtralato",
      {"--omit-header", "-L", "c++", "-D", "sub", "-p", "out", "-d", "dom", "a.c.in.in"}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  // The domain name given with -d gets the suffix .po. The reference shows that the file was found
  // in sub.
  EXPECT_EQ(harness::read_file(dir.file("out/dom.po")),
            "#: a.c.in.in:1\nmsgid \"in\"\nmsgstr \"\"\n");

  r = harness::run("xtralato", {"missing.c"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("error while opening \"missing.c\" for reading"), std::string::npos);
  // Here the failure comes at reading and not at opening, so the message differs from the one for
  // a missing file.
  r = harness::run("xtralato", {"-o", "-", "sub"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("error while reading \""), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("sub\": Is a directory"), std::string::npos) << r.err;
}

TEST(Xtralato, UsageErrors) {
  // The hint tells whether the line pointing to --help must follow the message, and the loop
  // checks its absence as strictly as its presence.
  struct {
    std::vector<std::string> args;
    const char *message;
    bool hint;
  } cases[] = {
      {{}, "no input file given", true},
      {{"-k", "t.c"}, "xtralato cannot work without keywords to look for", true},
      {{"--keyword=", "t.c"}, "xtralato cannot work without keywords to look for", true},
      {{"--qt", "--boost", "t.c"}, "--qt and --boost are mutually exclusive", false},
      {{"--flag=printf:0:c-format", "t.c"},
       "A --flag argument doesn't have the <keyword>:<argnum>:[pass-]<flag> syntax: "
       "printf:0:c-format",
       false},
      {{"--flag=printf:1:d-format", "t.c"}, "syntax: printf:1:d-format", false},
      {{"--no-such-option"}, "unrecognized option '--no-such-option'", true},
      {{"-w", "-5", "t.c"}, "xtralato: invalid page width: -5\n", false},
      {{"--width=99999999999999999999", "t.c"},
       "invalid page width: 99999999999999999999\n",
       false},
  };
  for (const auto &c : cases) {
    // No t.c is written for these rows, and each one still has to give its usage message.
    harness::run_result r = harness::run("xtralato", c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Compares two truth values: whether the hint was found, and whether this row wants it.
    EXPECT_EQ(r.err.find("Try 'xtralato --help' for more information.") != std::string::npos,
              c.hint)
        << r.err;
  }
  harness::run_result r = harness::run("xtralato", {"--help"});
  EXPECT_EQ(r.status, 0);
  // Searching backwards from position 0 can match only at the very start, so this checks what the
  // output begins with.
  EXPECT_EQ(r.out.rfind("Usage: xtralato [OPTION] [INPUTFILE]...\n", 0), 0u);
  // With both options given, the version text is what appears.
  r = harness::run("xtralato", {"--version", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("xtralato (KVO tralato-tools) ", 0), 0u) << r.out;
}

TEST(Xtralato, MalformedSourcesEndCleanly) {
  // Unterminated strings, comments and stray parentheses: warnings at most,
  // and what was collected is still reported.
  harness::run_result r = extract(
      {{"t.c", "tralato(\"open\n);\n) ) tralato(\"after\");\n'x\ntralato(\"last\" /* open"}},
      {"t.c"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("t.c:1: warning: unterminated string literal"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("t.c:4: warning: unterminated character constant"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.out,
            "#: t.c:1\nmsgid \"open\"\nmsgstr \"\"\n\n#: t.c:3\nmsgid \"after\"\nmsgstr \"\"\n\n"
            "#: t.c:5\nmsgid \"last\"\nmsgstr \"\"\n");

  // Deeply nested parentheses, as generated code may have them.
  std::string deep = "tralato(\"outer\");\n" + std::string(200000, '(') + "tralato(\"in\")" +
                     std::string(200000, ')') + ";\n";
  r = extract({{"t.c", deep}}, {"t.c"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "#: t.c:1\nmsgid \"outer\"\nmsgstr \"\"\n\n#: t.c:2\nmsgid \"in\"\n"
            "msgstr \"\"\n");
}

TEST(Xtralato, StandardStreams) {
  harness::run_options options;
  // Standard input has no file extension to go by, so both runs name the language with -L.
  options.stdin_data = "tralato(\"from stdin\");\n";
  harness::run_result r =
      harness::run("xtralato", {"--omit-header", "-L", "C", "-o", "-", "-"}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  // The writer sets a name with a space apart with Unicode isolates.
  EXPECT_EQ(r.out,
            "#: \xe2\x81\xa8standard input\xe2\x81\xa9:1\nmsgid \"from stdin\"\nmsgstr \"\"\n");

  // A write error on the output is a failure, not a success.
  options.stdout_path = "/dev/full";
  r = harness::run("xtralato", {"-L", "C", "-o", "-", "-"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("write error"), std::string::npos) << r.err;
}

TEST(Xtralato, EmptyMsgidWarnsAndEmptyCatalogIsNotWritten) {
  harness::temp_dir dir;
  harness::run_options options;
  options.cwd = dir.path();
  dir.write("t.c", "int main () { return 0; }\n");
  harness::run_result r = harness::run("xtralato", {"-o", "e.pot", "t.c"}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  // This has to be checked before the next run, which creates the very same file.
  EXPECT_FALSE(harness::file_exists(dir.file("e.pot")));
  // Even with no message found, --force-po makes the program write the file.
  r = harness::run("xtralato", {"--force-po", "-o", "e.pot", "t.c"}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(harness::file_exists(dir.file("e.pot")));

  // In a PO file the empty msgid belongs to the header entry, so using it for a message brings a
  // warning. The run itself still succeeds.
  dir.write("u.c", "tralato(\"\");\n");
  r = harness::run("xtralato", {"-o", "-", "u.c"}, options);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("u.c:1: warning: Empty msgid.  It is reserved by KVO tralato:"),
            std::string::npos)
      << r.err;
}

}  // namespace

// A catalog input in another charset has its source references converted
// with its strings, so the output reads back as UTF-8.
TEST(Xtralato, CatalogInputReferencesAreConverted) {
  harness::temp_dir dir;
  // The byte 0xb3 is U+0142 in ISO-8859-2. It stands in the file name as well as in the msgid, and
  // both have to come out as c5 82.
  dir.write("l2.po",
            "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ISO-8859-2\\n\"\n\n"
            "#: plik-\xb3.c:1\nmsgid \"\xb3y\"\nmsgstr \"\"\n");
  harness::run_options options;
  options.cwd = dir.path();
  harness::run_result r = harness::run("xtralato", {"--omit-header", "-o", "-", "l2.po"}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("#: plik-\xc5\x82.c:1\nmsgid \"\xc5\x82y\"\nmsgstr \"\"\n"),
            std::string::npos)
      << r.out;
}
