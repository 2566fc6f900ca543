// End-to-end tests of the extractor's Java, C#, awk, JavaScript and Vala
// scanners: small sources in, the whole POT and the diagnostics out.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

// Writes source to file in dir and extracts it there. args is taken by value because the fixed
// options are put in front of it and the file name behind it.
harness::run_result extract_in(const harness::temp_dir &dir, const std::string &file,
                               const std::string &source, std::vector<std::string> args) {
  dir.write(file, source);
  args.insert(args.begin(), {"--omit-header", "-o", "-"});
  args.push_back(file);
  harness::run_options options;
  // The file is named relative to the working directory, so the references and messages in the
  // tables contain no temporary path.
  options.cwd = dir.path();
  return harness::run("xtralato", args, options);
}

// Each sample source beside its expected template, extracted with all
// comments.
TEST(XtralatoScanners, SampleSources) {
  for (const char *name : {"sample.js", "sample.java"}) {
    SCOPED_TRACE(name);
    harness::temp_dir dir;
    std::string source =
        harness::read_file(harness::data_path(std::string("xtralato/scanners/") + name));
    // The sample is copied into the temporary directory under its bare name, and the expected
    // template has to use that name in its references.
    harness::run_result r = extract_in(dir, name, source, {"-c", "--from-code=UTF-8"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The template lies next to its source, with ".pot" added to the full name: sample.js goes
    // with sample.js.pot. A new sample needs both files and its name in the loop.
    EXPECT_EQ(r.out, harness::read_file(
                         harness::data_path(std::string("xtralato/scanners/") + name + ".pot")));
    EXPECT_EQ(r.err, "");
  }
}

// Unlike plain pointers, the strings here are owned by the case, so sources and expected texts may
// be built from temporaries.
struct scanner_case {
  // Used as part of the test's name through case_name, so it is limited to letters, digits and
  // underscores and must be unique within its language.
  const char *name;
  const char *file;  // its extension picks the scanner
  std::vector<std::string> args;
  std::string source;
  std::string expected;  // the POT without header
  std::string err = "";  // the whole standard error
  int status = 0;
};

// One body serves the five languages; the file extension in each case decides which scanner is
// run.
class Scanner : public ::testing::TestWithParam<scanner_case> {};

TEST_P(Scanner, WholeOutput) {
  const scanner_case &c = GetParam();
  harness::temp_dir dir;
  harness::run_result r = extract_in(dir, c.file, c.source, c.args);
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_EQ(r.out, c.expected);
  EXPECT_EQ(r.err, c.err);
}

// Shared by the suites below, so a failing test is reported by the name of its case and not by a
// number.
std::string case_name(const ::testing::TestParamInfo<scanner_case> &info) {
  return info.param.name;
}

// One entry without flags, comments or context. It works by joining string literals, so both
// arguments must be literals, and id is written as it appears in the template, with its escapes
// doubled. The entry ends with one newline; the "\n" between two uses makes the blank line that
// separates entries.
#define MSG(pos, id) "#: " pos "\nmsgid \"" id "\"\nmsgstr \"\"\n"

const scanner_case javascript_cases[] = {
    {"concatenation_only_of_adjacent_literals",
     "t.js",
     {"-a"},
     "f(\"a\" + \"b\" + 'c');\nx = \"l\" + v + \"r\";\n",
     MSG("t.js:1", "abc") "\n" MSG("t.js:2", "l") "\n" MSG("t.js:2", "r")},
    {"slash_after_symbol_divides_after_operator_starts_regexp",
     "t.js",
     {},
     "q = a / tralato(\"d\") / 2;\nr = /tralato(\"no\")/;\ns = (/'/) + tralato(\"yes\");\n"
     "function f() { return /\"/; }\n_(\"after\");\n",
     MSG("t.js:1", "d") "\n" MSG("t.js:3", "yes") "\n" MSG("t.js:5", "after")},
    {"escapes_and_surrogate_pair",
     "t.js",
     {},
     "_(\"\\x41\\x4g\\u0042\\u00g \\101\\7 \\ud83d\\ude00 a\\\nb \\q\");\n",
     MSG("t.js:1", "Ax4gBu00g A\\a 😀 ab q")},
    {"keywords_shapes_and_flags",
     "t.js",
     {"-k", "-kmy:2,3", "--flag=fmt:1:javascript-format"},
     "my(1, \"one\", \"%d many\");\ntralato(\"gone\");\nfmt(\"%s\");\n_(\"no\");\n",
     "#: t.js:1\n#, javascript-format\nmsgid \"one\"\nmsgid_plural \"%d many\"\n"
     "msgstr[0] \"\"\nmsgstr[1] \"\"\n"},
    {"flag_context_by_argument",
     "t.js",
     {"-a", "--flag=fmt:2:no-javascript-format"},
     "fmt(\"%d a\", \"%d b\");\n",
     "#: t.js:1\n#, javascript-format\nmsgid \"%d a\"\nmsgstr \"\"\n\n"
     "#: t.js:1\n#, no-javascript-format\nmsgid \"%d b\"\nmsgstr \"\"\n"},
    {"brackets_nest_and_do_not_end_calls",
     "t.js",
     {},
     "x = [tralato(\"in\"), \"plain\"];\ntralato(\"k\"]);\n",
     MSG("t.js:1", "in") "\n" MSG("t.js:2", "k")},
    {"template_literals",
     "t.js",
     {},
     "x = `it's ${a + {b: \"}\"}.b} and ${`in ${c}`}`; tralato(\"next\");\n"
     "tralato(`plain\nmulti \\u0041`);\nq = tralato(`with ${x}`);\n",
     MSG("t.js:1", "next") "\n#: t.js:2\nmsgid \"\"\n\"plain\\n\"\n\"multi A\"\nmsgstr \"\"\n"},
    {"xml_attribute_text_and_selfclosing",
     "t.js",
     {"-a"},
     "x = <a href=\"v\">text</a>; if (p < 1) q = \"s\";\ny = <br/>; if (p < 2) z = \"t\";\n",
     MSG("t.js:1", "v") "\n" MSG("t.js:1", "s") "\n" MSG("t.js:2", "t")},
    {"xml_markup_warnings",
     "t.js",
     {"-a"},
     "x = <!-- a -- b -->; y = \"after\";\nz = (<![CDATA[ ]x ]]>); w = \"more\";\n",
     MSG("t.js:1", "after") "\n" MSG("t.js:2", "more"),
     "t.js:1: warning: -- is not allowed\n"},
    {"comment_attachment",
     "t.js",
     {"-cTRANSLATORS:"},
     "// TRANSLATORS: kept\n\n_(\"a\");\n// TRANSLATORS: dropped\nx = 1;\n_(\"b\");\n"
     "/* TRANSLATORS: in\n   two */ _(\"c\");\n",
     "#. TRANSLATORS: kept\n" MSG("t.js:3", "a") "\n" MSG(
         "t.js:6", "b") "\n"
                        "#. TRANSLATORS: in\n#. two\n" MSG("t.js:8", "c")},
    {"comment_between_letters_joins_them",
     "t.js",
     {},
     "tra/* x */lato(\"joined\");\n",
     MSG("t.js:1", "joined")},
    {"unterminated_literals_warn",
     "t.js",
     {},
     "_(\"open\n_(\"next\");\nr = /abc",
     MSG("t.js:2", "next") "\n" MSG("t.js:1", "open"),
     "t.js:1: warning: unterminated string\nt.js:3: warning: RegExp literal terminated too "
     "early\n"},
    {"non_ascii_needs_from_code",
     "t.js",
     {},
     "// caf\xc3\xa9\n",
     "",
     "Non-ASCII comment at or before ./t.js:1.\n"
     "Please specify the source encoding through --from-code\n\n",
     1},
    {"legacy_encoding_converted",
     "t.js",
     {"--from-code=ISO-8859-1"},
     "_(\"caf\xe9\");\n",
     MSG("t.js:1", "café")},
    {"incomplete_character_at_end_of_line",
     "t.js",
     {"--from-code=EUC-JP"},
     "x;\n_(\"\xa4\n\");\n",
     "",
     "./t.js:2: Incomplete multibyte sequence at end of line.\n"
     "Please specify the correct source encoding through --from-code\n",
     1},
};
// Without -a just the arguments of keywords are extracted; cases that pass it test how strings are
// recognised wherever they stand.
INSTANTIATE_TEST_SUITE_P(JavaScript, Scanner, ::testing::ValuesIn(javascript_cases), case_name);

const scanner_case java_cases[] = {
    {"concatenation_not_after_cast_nor_before_call",
     "T.java",
     {"-a"},
     "a(\"x\" + \"y\" + \"z\");\nb((String) \"c\" + \"d\");\nc(\"e\" + \"f\".length());\n",
     MSG("T.java:1", "xyz") "\n" MSG("T.java:2", "c") "\n" MSG("T.java:2", "d") "\n" MSG(
         "T.java:3", "e") "\n" MSG("T.java:3", "f")},
    {"unicode_escapes_in_every_context",
     "T.java",
     {},
     "\\u0074ralato(\"\\uuuu0041\\u004g\\u0022);\ntralato(\"\\ud83d\\ude00 \\ud83dZ "
     "\\101\\7\\q\");\n",
     MSG("T.java:1", "A\\\\u004g") "\n" MSG("T.java:2", "😀 �Z A\\a\\\\q"),
     "T.java:2: warning: lone surrogate U+D83D\n"},
    {"escaped_line_end_is_text_not_a_line",
     "T.java",
     {},
     "// c\\u000atralato(\"same line\");\ntralato(\"two\");\n",
     MSG("T.java:1", "same line") "\n" MSG("T.java:2", "two")},
    {"dotted_names_and_flags",
     "T.java",
     {"-kNLS.get:2", "--flag=Fmt.of:1:java-format"},
     "x = a.b.NLS.get(k, \"by suffix\");\ny = Fmt.of(tralato(\"{0} z\"));\nz = NLS . "
     "get(\"no\");\n",
     MSG("T.java:1", "by suffix") "\n#: T.java:2\n#, java-format\nmsgid \"{0} z\"\nmsgstr \"\"\n"},
    {"unbalanced_and_unterminated_warn",
     "T.java",
     {},
     "f(tralato(\"a\"}, \"b\");\n{ ) }\ntralato(\"open\n);\nchar c = 'x\n;",
     MSG("T.java:1", "a") "\n" MSG("T.java:3", "open"),
     "T.java:1: warning: '}' found where ')' was expected\n"
     "T.java:2: warning: ')' found where '}' was expected\n"
     "T.java:3: warning: unterminated string constant\n"
     "T.java:5: warning: unterminated character constant\n"},
    {"block_comment_at_end_keeps_complete_lines",
     "T.java",
     {"-c"},
     "/* first\n   second */\ntralato(\"m\");\n/* only\n   partial",
     "#. first\n#. second\n" MSG("T.java:3", "m")},
    {"non_ascii_string_needs_from_code",
     "T.java",
     {},
     "tralato(\"caf\xc3\xa9\");\n",
     "",
     "Non-ASCII string at T.java:1.\nPlease specify the source encoding through "
     "--from-code.\n",
     1},
};
INSTANTIATE_TEST_SUITE_P(Java, Scanner, ::testing::ValuesIn(java_cases), case_name);

const scanner_case csharp_cases[] = {
    {"verbatim_and_regular_literals",
     "t.cs",
     {},
     "GetString(@\"C:\\dir \"\"q\"\"\");\nGetString(@\"two\nlines\");\n"
     "GetString(\"\\x41|\\x0041|\\x00410|\\xg|\\0end\");\n",
     MSG("t.cs:1", "C:\\\\dir \\\"q\\\"") "\n#: t.cs:2\nmsgid \"\"\n\"two\\n\"\n\"lines\"\nmsgstr "
                                          "\"\"\n\n" MSG("t.cs:4", "A|A|A0|\\\\xg|")},
    {"escaped_identifier_and_unicode_names",
     "t.cs",
     {"-k\xc3\xa9t\xc3\xa9", "--from-code=UTF-8"},
     "\\u0047etString(\"escaped\");\n\xc3\xa9t\xc3\xa9(\"unicode name\");\n"
     "GetString(\"\\U0001F600 \\U00110000\");\n",
     MSG("t.cs:1", "escaped") "\n" MSG("t.cs:2", "unicode name") "\n" MSG("t.cs:3",
                                                                          "😀 \\\\U00110000"),
     "t.cs:3: warning: invalid Unicode character\n"},
    {"preprocessor_lines",
     "t.cs",
     {"-a"},
     "x = 1;\n  #error \"skipped\" /* and this\n#pragma \"too\"\n\t#if \"code\"\n",
     MSG("t.cs:4", "code")},
    {"unicode_line_separator_ends_comment",
     "t.cs",
     {"-c", "--from-code=UTF-8"},
     "// note\xe2\x80\xa8GetString(\"same physical line\");\nGetString(\"next\");\n",
     "#. note\n" MSG("t.cs:1", "same physical line") "\n" MSG("t.cs:2", "next")},
    {"format_and_shapes",
     "t.cs",
     {},
     "s = String.Format(GetString(\"{0} of {1}\"), a, b);\n"
     "GetParticularPluralString(\"ctx\", \"one\", \"{0} many\", n);\n"
     "GetString(\"a\" + \"b\" + \"c\".Trim());\n",
     "#: t.cs:1\n#, csharp-format\nmsgid \"{0} of {1}\"\nmsgstr \"\"\n\n"
     "#: t.cs:2\n#, csharp-format\nmsgctxt \"ctx\"\nmsgid \"one\"\nmsgid_plural \"{0} many\"\n"
     "msgstr[0] \"\"\nmsgstr[1] \"\"\n\n" MSG("t.cs:3", "ab")},
    {"unterminated_warns",
     "t.cs",
     {},
     "GetString(\"open\n);\nc = 'x\n;",
     MSG("t.cs:1", "open"),
     "t.cs:1: warning: unterminated string constant\n"
     "t.cs:3: warning: unterminated character constant\n"},
    {"non_ascii_code_needs_from_code",
     "t.cs",
     {},
     "int caf\xc3\xa9 = 1;\n",
     "",
     "Non-ASCII character at ./t.cs:1.\nPlease specify the source encoding through "
     "--from-code.\n",
     1},
    {"invalid_sequence_in_legacy_encoding",
     "t.cs",
     {"--from-code=EUC-JP"},
     "GetString(\"\xa4 \");\n",
     "",
     "./t.cs:1: Invalid multibyte sequence.\n"
     "Please specify the correct source encoding through --from-code.\n",
     1},
};
INSTANTIATE_TEST_SUITE_P(CSharp, Scanner, ::testing::ValuesIn(csharp_cases), case_name);

// A string directly after an underscore is extracted even when -k has removed the standard
// keywords. A slash divides after a name and starts a regular expression after a parenthesis, a
// tilde or at the start of a statement; inside brackets it does not end one, and a ] in first
// place is plain, so /[]"/]"x"/ is one expression. \x takes as many digits as follow and keeps the
// low byte: \x4142 gives 42, a B. With no digit after it, \x cuts the message, so "ab\xgut" gives
// "ab".
const scanner_case awk_cases[] = {
    {"underscore_strings_and_print_contexts",
     "t.awk",
     {"-k", "-knone", "-c"},
     "# Translators: greeting\nBEGIN { print _\"Hello\"; printf _\"%d files\\n\", n }\n",
     "#. Translators: greeting\n" MSG(
         "t.awk:2", "Hello") "\n"
                             "#: t.awk:2\n#, awk-format\nmsgid \"%d files\\n\"\nmsgstr \"\"\n"},
    {"printf_without_parentheses_is_awk_format",
     "t.awk",
     {"-a"},
     "printf \"%d a\", n; print \"%d b\"\ndcntralato(\"one\", \"%d many\", n)\n",
     "#: t.awk:1\n#, awk-format\nmsgid \"%d a\"\nmsgstr \"\"\n\n"
     "#: t.awk:1\n#, awk-format\nmsgid \"%d b\"\nmsgstr \"\"\n\n" MSG(
         "t.awk:2", "one") "\n#: t.awk:2\n#, awk-format\nmsgid \"%d many\"\nmsgstr \"\"\n"},
    {"division_or_regexp",
     "t.awk",
     {"-a"},
     "x = a / b / c; y = \"d\"\nif (/\"re\"/) z = \"e\"\n/[]\"/]\"x\"/ { w = \"f\" }\n"
     "/[[:alpha:]/]/ { v = \"g\" }\n$0 ~ /#/ { u = \"h\" }\n",
     MSG("t.awk:1", "d") "\n" MSG("t.awk:2", "e") "\n" MSG("t.awk:3", "f") "\n" MSG(
         "t.awk:4", "g") "\n" MSG("t.awk:5", "h")},
    {"escapes",
     "t.awk",
     {"-a"},
     "s = \"\\x41\\x4142|\\101|\\q|\\\"|\\#|a\\\nb\"\nt = \"ab\\xgut\"\n",
     MSG("t.awk:1", "AB|A|q|\\\"|#|ab") "\n" MSG("t.awk:3", "ab")},
    {"unterminated_warns",
     "t.awk",
     {"-a"},
     "s = \"open\nr = /abc\nt = \"next\"\n",
     MSG("t.awk:1", "open") "\n" MSG("t.awk:3", "next"),
     "t.awk:1: warning: unterminated string\nt.awk:2: warning: unterminated regular "
     "expression\n"},
    {"non_ascii_string_needs_from_code",
     "t.awk",
     {},
     "print _\"caf\xc3\xa9\"\n",
     "",
     "Non-ASCII string at t.awk:1.\nPlease specify the source encoding through "
     "--from-code.\n",
     1},
};
INSTANTIATE_TEST_SUITE_P(Awk, Scanner, ::testing::ValuesIn(awk_cases), case_name);

// Escapes are decoded in ordinary strings but not between triple quotes, where \n stays two
// characters. A keyword works without parentheses and after a dot. With -a, "ctx" and "t" become
// two separate messages, not a context and its text. Regular expressions and @ templates are not
// extracted even with -a, and comment markers inside a string are plain text. A format flag given
// for an argument replaces the c-format that the text would get otherwise. In block comments the
// leading star of a line is kept.
const scanner_case vala_cases[] = {
    {"escapes_decoded_only_in_ordinary_literals",
     "t.vala",
     {},
     "_(\"a\\tb\");\n_(\"\"\"raw\\n\n\"x\" \"\"\");\n",
     MSG("t.vala:1",
         "a\\tb") "\n#: t.vala:2\nmsgid \"\"\n\"raw\\\\n\\n\"\n\"\\\"x\\\" \"\nmsgstr \"\"\n"},
    {"keyword_without_parentheses_and_concatenation",
     "t.vala",
     {},
     "var s = _ \"bare\";\nvar t = _(\"con\" + \"cat\\n\");\nvar u = obj.N_(\"dotted\");\n",
     MSG("t.vala:1", "bare") "\n#: t.vala:2\nmsgid \"concat\\n\"\nmsgstr \"\"\n\n" MSG("t.vala:3",
                                                                                       "dotted")},
    {"shapes_and_c_format",
     "t.vala",
     {"-a"},
     "NC_(\"ctx\", \"t\");\nprintf(\"%d a\\n\", n);\nlog(\"%d b\");\n",
     MSG("t.vala:1", "ctx") "\n" MSG(
         "t.vala:1", "t") "\n"
                          "#: t.vala:2\n#, c-format\nmsgid \"%d a\\n\"\nmsgstr \"\"\n\n"
                          "#: t.vala:3\n#, c-format\nmsgid \"%d b\"\nmsgstr \"\"\n"},
    {"c_format_flags_reach_vala",
     "t.vala",
     {"-a", "--flag=log:1:no-c-format"},
     "log(\"%d b\");\n",
     "#: t.vala:1\n#, no-c-format\nmsgid \"%d b\"\nmsgstr \"\"\n"},
    {"regex_templates_and_comment_markers_in_strings",
     "t.vala",
     {"-a", "-c"},
     "var r = /a\"b/i;\nvar t = @\"tmpl $x\";\nvar q = \"// not /* comment\";\nx = a / \"div\";\n",
     MSG("t.vala:3", "// not /* comment") "\n" MSG("t.vala:4", "div")},
    {"comment_attachment",
     "t.vala",
     {"-c"},
     "// kept\n_(\"a\");\n// dropped\nint x = 1;\n_(\"b\");\n/* block\n * two */\n_(\"c\");\n",
     "#. kept\n" MSG("t.vala:2", "a") "\n" MSG("t.vala:5", "b") "\n#. block\n#. * two\n" MSG(
         "t.vala:8", "c")},
    {"unterminated_warns",
     "t.vala",
     {},
     "_(\"open\n);\nc = 'x\n;\nr = (/abc",
     MSG("t.vala:1", "open"),
     "t.vala:1: warning: unterminated string literal\n"
     "t.vala:3: warning: unterminated character constant\n"
     "t.vala:5: warning: regular expression literal terminated too early\n"},
};
INSTANTIATE_TEST_SUITE_P(Vala, Scanner, ::testing::ValuesIn(vala_cases), case_name);

// Generated sources nest brackets far deeper than any call stack allows.
TEST(XtralatoScanners, DeepNestingIsHandled) {
  // Applies to each opening text, so the four files with pairs of brackets nest 200,000 deep and
  // no scanner may use a stack frame per level.
  const int depth = 100000;
  struct {
    const char *file;
    // close must mirror open, as in "[(" and ")]". Otherwise the brackets would not match, and the
    // case would test the handling of unbalanced input instead.
    std::string open, close;
  } cases[] = {
      {"deep.js", "[(", ")]"}, {"Deep.java", "{(", ")}"}, {"deep.cs", "({", "})"},
      {"deep.awk", "(", ")"},  {"deep.vala", "(", ")"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    std::string source = "tralato(\"before\");\n";
    for (int i = 0; i < depth; i++) source += c.open;
    // The call sits at the deepest point, so it is found only if the scanner still recognises
    // keywords after all the opening brackets.
    source += "tralato(\"inside\")";
    for (int i = 0; i < depth; i++) source += c.close;
    source += "\n";
    harness::temp_dir dir;
    // Names the keyword explicitly, so the same source text can serve all five languages whatever
    // their standard keywords are.
    harness::run_result r = extract_in(dir, c.file, source, {"-ktralato"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string f = c.file;
    EXPECT_EQ(r.out, "#: " + f + ":1\nmsgid \"before\"\nmsgstr \"\"\n\n#: " + f +
                         ":2\nmsgid \"inside\"\nmsgstr \"\"\n");
  }
}

}  // namespace
