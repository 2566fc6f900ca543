// End-to-end tests of the shell, Python, Lisp-family, Smalltalk and YCP scanners:
// small sources in, the whole POT and the diagnostics out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

// Runs xtralato on small sources written into a temporary directory and compares its exit status,
// POT and diagnostics with expected text. Two tables drive the parameterized tests: script_cases
// holds sources with their whole output, nesting_cases holds tokens that are repeated 100000 times
// to build a deep nest. Both go through extract_one, which writes the one input file and puts the
// command line together; the test that feeds seven files to one run builds its own. The text
// comparisons are exact, so a changed line number, message order or warning text makes a test
// fail.
struct script_case {
  // Becomes the last part of the test's name, so it has to be unique in the table and made of
  // letters, digits and underscores, as GoogleTest requires.
  const char *name;
  // Given as a bare name, which is how it comes back in the expected text: "#: t.sh:3" in the POT,
  // "t.sh:1: warning:" in the diagnostics.
  const char *file;  // its extension picks the language
  // A bare -k drops the default keywords: with -k -kf:2 the call tralato "gone" yields nothing and
  // f "x" "y" yields its second argument, y. Without the bare -k a keyword is added to the
  // defaults, so the librep case with -k08 still extracts (_ "ff"). Comments are expected in the
  // POT just in cases that pass -c.
  std::vector<std::string> args;
  const char *source;
  // Escaped twice, for C++ and for the PO string: the shell word $'t\tx\x41\101' decodes to t, a
  // tab, x, A, A and is expected as t\txAA. Text beyond ASCII is expected as UTF-8 whatever the
  // input encoding, so the Latin-1 byte \351 becomes \303\251. Oversized escapes keep their low
  // byte: octal \501 is 321, and 321 - 256 = 65, the A in cA. A msgid found twice gives one entry
  // with both references, as in "#: t.sh:1 t.sh:2".
  const char *expected_out;
  // Empty means that the run must print no diagnostics at all. A warning does not change the
  // expected status of 0: the unterminated Python string at t.py:16 is reported and still
  // extracted.
  const char *expected_err;
};

// Takes args by value because it adds to them, which leaves the const table entry as it was. The
// common options come first, then the case's own, then the file: {"-c"} with t.sh becomes
// --omit-header -o - -c t.sh.
harness::run_result extract_one(const std::string &file, const std::string &source,
                                std::vector<std::string> args) {
  // Has to stay in scope until the run has returned, since the input file and the working
  // directory both depend on it.
  harness::temp_dir dir;
  dir.write(file, source);
  // --omit-header leaves just the message entries to compare, and -o - sends the POT to standard
  // output, where the tests read it from the result.
  args.insert(args.begin(), {"--omit-header", "-o", "-"});
  args.push_back(file);
  harness::run_options options;
  // Running inside the directory lets the file be passed without a path, so the temporary
  // directory's name stays out of the references and warnings, which are fixed text in the tables.
  options.cwd = dir.path();
  return harness::run("xtralato", args, options);
}

// Needs no setup; it binds WholeOutput to the parameter type, and the instantiation after the
// table supplies the cases.
class ExtractScript : public ::testing::TestWithParam<script_case> {};

// Runs once for each entry of script_cases. The checks are EXPECT and not ASSERT, so a wrong
// status does not hide a difference in the POT or the diagnostics.
TEST_P(ExtractScript, WholeOutput) {
  const script_case &c = GetParam();
  harness::run_result r = extract_one(c.file, c.source, c.args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, c.expected_out);
  // Compared even when nothing is expected, so a stray warning fails a case whose POT is right.
  EXPECT_EQ(r.err, c.expected_err);
}

// Many source lines are there to yield nothing, and the check is that their text is missing from
// the output. In the first shell case "has $v" is left out because it contains an expansion, while
// the escaped dollar under eval_tralato gives cost $amount with the sh-format flag. The comment "#
// dropped" is cut off from the next call by x=1 and is not attached. Number-like list heads work
// the same way: in t.el, 1e5 is a float and no call, but 1.e5 is a symbol and matches its keyword.
const script_case script_cases[] = {
    {"sh_quoting_calls_comments",
     "t.sh",
     {"-c"},
     "# A note\n"
     "\n"
     "tralato \"dq\"\n"
     "tralato 'sq'\n"
     "tralato bare \"ignored\"\n"
     "tralato \"a\"'b'\n"
     "tralato \"has $v\"\n"
     "# dropped\n"
     "x=1\n"
     "ntralato \"one\" \"many\" $n\n"
     "eval_tralato \"cost \\$amount\"\n"
     "echo `tralato \"in bq\"` `tralato \\\"esc\\\"`\n"
     "tralato 2>&1 \"after redir\"\n"
     "echo foo tralato \"second\"\n"
     "tralato $'t\\tx\\x41\\101' # trailing\n"
     "tralato \"next\"\n",
     "#. A note\n"
     "#: t.sh:3\n"
     "msgid \"dq\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.sh:4\n"
     "msgid \"sq\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.sh:5\n"
     "msgid \"bare\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.sh:6\n"
     "msgid \"ab\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.sh:10\n"
     "msgid \"one\"\n"
     "msgid_plural \"many\"\n"
     "msgstr[0] \"\"\n"
     "msgstr[1] \"\"\n"
     "\n"
     "#: t.sh:11\n"
     "#, sh-format\n"
     "msgid \"cost $amount\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.sh:12\n"
     "msgid \"in bq\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.sh:12\n"
     "msgid \"\\\"esc\\\"\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.sh:13\n"
     "msgid \"after redir\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.sh:14\n"
     "msgid \"second\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.sh:15\n"
     "msgid \"t\\txAA\"\n"
     "msgstr \"\"\n"
     "\n"
     "#. trailing\n"
     "#: t.sh:16\n"
     "msgid \"next\"\n"
     "msgstr \"\"\n",
     ""},
    {"sh_localized_substitutions_eof_backslash",
     "t.sh",
     {"-c"},
     "echo $\"loc\"\n"
     "# joined \\\n"
     "comment\n"
     "tralato \"x\"\n"
     "echo $((1+(2)))\n"
     "diff <(tralato \"proc\") x\n"
     "echo `echo $(tralato \"unclosed\"`\n"
     "tralato \"end\\",
     "#: t.sh:1\n"
     "msgid \"loc\"\n"
     "msgstr \"\"\n"
     "\n"
     "#. joined comment\n"
     "#: t.sh:4\n"
     "msgid \"x\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.sh:6\n"
     "msgid \"proc\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.sh:7\n"
     "msgid \"unclosed\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.sh:8\n"
     "msgid \"end\\\\\"\n"
     "msgstr \"\"\n",
     "t.sh:1: warning: the syntax $\"...\" is deprecated due to security reasons; use eval_tralato "
     "instead\n"},
    {"sh_no_defaults_and_extract_all",
     "t.sh",
     {"-k", "-kf:2", "-kpkg:g"},
     "tralato \"gone\"\n"
     "f \"x\" \"y\"\n"
     "pkg:g \"ignored spec\"\n",
     "#: t.sh:2\n"
     "msgid \"y\"\n"
     "msgstr \"\"\n",
     ""},
    {"sh_extract_all_contexts",
     "t.sh",
     {"-a", "--flag=show:2:sh-format"},
     "show a \"b $x\" c\n"
     "show \"$y\" ok \"p\"\n",
     "#: t.sh:1 t.sh:2\n"
     "msgid \"show\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.sh:1\n"
     "msgid \"a\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.sh:1\n"
     "msgid \"c\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.sh:2\n"
     "#, sh-format\n"
     "msgid \"ok\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.sh:2\n"
     "msgid \"p\"\n"
     "msgstr \"\"\n",
     ""},
    {"lisp_calls_packages_case",
     "t.lisp",
     {"-c"},
     ";;; Three semicolons\n"
     "(tralato \"plain\")\n"
     "(TRALATO \"upper\")\n"
     "(cl:tralato \"one colon\")\n"
     "(i18n::tralato \"two colons\")\n"
     "(|tralato| \"escaped head\")\n"
     "(format t (ntralato \"~d file\" \"~d files\" n))\n"
     "#+sbcl (tralato \"after feature\")\n"
     "(funcall #'tralato \"function quote\")\n",
     "#. Three semicolons\n"
     "#: t.lisp:2\n"
     "msgid \"plain\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.lisp:3\n"
     "msgid \"upper\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.lisp:4\n"
     "msgid \"one colon\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.lisp:5\n"
     "msgid \"two colons\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.lisp:7\n"
     "#, lisp-format\n"
     "msgid \"~d file\"\n"
     "msgid_plural \"~d files\"\n"
     "msgstr[0] \"\"\n"
     "msgstr[1] \"\"\n"
     "\n"
     "#: t.lisp:8\n"
     "msgid \"after feature\"\n"
     "msgstr \"\"\n",
     ""},
    {"lisp_block_comment_and_extract_all",
     "t.lisp",
     {"-c", "-a"},
     "#| one\n"
     "  #| inner |#\n"
     " two |#\n"
     "(tralato \"call\")\n"
     "#(\"in vector\")\n"
     "'(\"quoted\")\n",
     "#. one\n"
     "#. #| inner |#\n"
     "#. two\n"
     "#: t.lisp:4\n"
     "msgid \"call\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.lisp:5\n"
     "msgid \"in vector\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.lisp:6\n"
     "msgid \"quoted\"\n"
     "msgstr \"\"\n",
     ""},
    {"lisp_numbers_are_no_calls",
     "t.lisp",
     {"-k1E3", "-k.5E3", "-k+", "-k1.5E3", "-k1/2", "-k1."},
     "(1e3 \"s1\")\n"
     "(.5e3 \"s2\")\n"
     "(+ \"s3\")\n"
     "(1.5e3 \"n1\")\n"
     "(1/2 \"n2\")\n"
     "(1. \"n3\")\n",
     "#: t.lisp:1\n"
     "msgid \"s1\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.lisp:2\n"
     "msgid \"s2\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.lisp:3\n"
     "msgid \"s3\"\n"
     "msgstr \"\"\n",
     ""},
    {"qlisp_calls_escapes_backquote",
     "t.el",
     {"-c", "--from-code=ISO-8859-1"},
     ";; note\n"
     "(_ \"plain\")\n"
     "(\"not\" (_ \"inner\"))\n"
     "(_ \"a\\C-ab\\M-ac\\501\\\n"
     " d\\ e\")\n"
     "(x ?\\\" (_ \"after char literal\"))\n"
     "(foo ,x (_ \"comma outside backquote\"))\n"
     "`(foo ,(_ \"unquoted\"))\n"
     "(format (_ \"%s fmt\") 1)\n",
     "#. note\n"
     "#: t.el:2\n"
     "msgid \"plain\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.el:3\n"
     "msgid \"inner\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.el:4\n"
     "msgid \"a\\001b\303\241cA de\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.el:6\n"
     "msgid \"after char literal\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.el:7\n"
     "msgid \"comma outside backquote\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.el:8\n"
     "msgid \"unquoted\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.el:9\n"
     "#, qlisp-format\n"
     "msgid \"%s fmt\"\n"
     "msgstr \"\"\n",
     ""},
    {"qlisp_numbers_and_dots",
     "t.el",
     {"-k1.e5", "-ke5", "-k1e5", "-k+.", "-ky", "-k.y"},
     "(1.e5 \"symbol 1\")\n"
     "(e5 \"symbol 2\")\n"
     "(1e5 \"float, no call\")\n"
     "(+. \"integer, no call\")\n"
     "(a . (y \"dotted\"))\n"
     "(.y \"dot-symbol\")\n",
     "#: t.el:1\n"
     "msgid \"symbol 1\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.el:2\n"
     "msgid \"symbol 2\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.el:5\n"
     "msgid \"dotted\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.el:6\n"
     "msgid \"dot-symbol\"\n"
     "msgstr \"\"\n",
     ""},
    {"librep_header_numbers_escapes",
     "t.jl",
     {"-c", "-k08", "-k1.2.3", "-k0x2A", "-kfoo"},
     "#!/bin/sh\n"
     "exec rep \"$0\"\n"
     "!#\n"
     ";; c1\n"
     "(_ \"after header\")\n"
     "(08 \"octal-looking symbol\")\n"
     "(1.2.3 \"two dots\")\n"
     "(0x2A \"hex number\")\n"
     "(foo#bar \"symbol then sharp\")\n"
     "(_ \"a\\^Ab\\101\\\n"
     "cd\")\n"
     ";; ends at form feed\f(_ \"ff\")\n"
     "(format nil (_ \"%s fmt\") 1)\n",
     "#. c1\n"
     "#: t.jl:5\n"
     "msgid \"after header\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.jl:6\n"
     "msgid \"octal-looking symbol\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.jl:7\n"
     "msgid \"two dots\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.jl:10\n"
     "msgid \"a\\001bAcd\"\n"
     "msgstr \"\"\n"
     "\n"
     "#. ends at form feed\n"
     "#: t.jl:12\n"
     "msgid \"ff\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.jl:13\n"
     "#, librep-format\n"
     "msgid \"%s fmt\"\n"
     "msgstr \"\"\n",
     ""},
    {"librep_long_hex_escape",
     "t.jl",
     {},
     "(_ \"\\x7777777777777741z\")\n",
     "#: t.jl:1\n"
     "msgid \"Az\"\n"
     "msgstr \"\"\n",
     ""},
    {"scheme_marker_blocks_vectors",
     "t.scm",
     {"-c", "-ktra lato"},
     "(display _\"marked\")\n"
     "(display _ \"spaced\")\n"
     "(tralato \"call\")\n"
     "(TRALATO \"other case\")\n"
     "#!\n"
     "block one\n"
     " block two\n"
     "!#\n"
     "(tralato \"after block\")\n"
     "#u8(1 2 \"in bytevector\")\n"
     "(#{tra lato}# \"braced\")\n"
     "(tralato \"nul\\0cut\")\n"
     "(format #f (ntralato \"~a file\" \"~a files\" n))\n",
     "#: t.scm:1\n"
     "msgid \"marked\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.scm:3\n"
     "msgid \"call\"\n"
     "msgstr \"\"\n"
     "\n"
     "#.\n"
     "#. block one\n"
     "#. block two\n"
     "#.\n"
     "#: t.scm:9\n"
     "msgid \"after block\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.scm:11\n"
     "msgid \"braced\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.scm:12\n"
     "msgid \"nul\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.scm:13\n"
     "#, scheme-format\n"
     "msgid \"~a file\"\n"
     "msgid_plural \"~a files\"\n"
     "msgstr[0] \"\"\n"
     "msgstr[1] \"\"\n",
     ""},
    {"scheme_numbers",
     "t.scm",
     {"-k42", "-k1##", "-k1/0", "-k1.2.3", "-k+abc", "-k1+2i"},
     "(42 \"n1\")\n"
     "(1## \"n2\")\n"
     "(1+2i \"n3\")\n"
     "(1/0 \"s1\")\n"
     "(1.2.3 \"s2\")\n"
     "(+abc \"s3\")\n",
     "#: t.scm:4\n"
     "msgid \"s1\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.scm:5\n"
     "msgid \"s2\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.scm:6\n"
     "msgid \"s3\"\n"
     "msgstr \"\"\n",
     ""},
    {"smalltalk_idioms",
     "t.st",
     {"-c"},
     "\"A comment\n"
     "  over two\"\n"
     "x := NLS ? 'It''s'.\n"
     "y := NLS at: 'one %1' plural: '%1 many' with: n.\n"
     "z := NLS ? #foo.\n"
     "w := NLS foo: 'no'.\n"
     "v := NLS ? bar.\n"
     "u := NLS at:plural: 'joined keywords'\n",
     "#. A comment\n"
     "#. over two\n"
     "#: t.st:3\n"
     "msgid \"It's\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.st:4\n"
     "#, smalltalk-format\n"
     "msgid \"one %1\"\n"
     "msgid_plural \"%1 many\"\n"
     "msgstr[0] \"\"\n"
     "msgstr[1] \"\"\n"
     "\n"
     "#: t.st:5\n"
     "msgid \"foo\"\n"
     "msgstr \"\"\n",
     ""},
    {"ycp_translation_calls",
     "t.ycp",
     {"-c"},
     "# hash comment\n"
     "x = _(\"Hello\" \" joined\");\n"
     "  # indented hash\n"
     "y = _(\"one %1\", \"many %1\", n, \"third\");\n"
     "z = \"outside\"; a # not a comment\n"
     "/* block   \n"
     "   two  \n"
     " */\n"
     "sformat(_(\"first arg\"), 1);\n"
     "sformat(x, _(\"second arg\"));\n"
     "_ (\"spaced\");\n"
     "// slashes\n"
     "w = _(\"after\");\n",
     "#. hash comment\n"
     "#: t.ycp:2\n"
     "msgid \"Hello joined\"\n"
     "msgstr \"\"\n"
     "\n"
     "#. indented hash\n"
     "#: t.ycp:4\n"
     "#, ycp-format\n"
     "msgid \"one %1\"\n"
     "msgid_plural \"many %1\"\n"
     "msgstr[0] \"\"\n"
     "msgstr[1] \"\"\n"
     "\n"
     "#. block\n"
     "#. two\n"
     "#.\n"
     "#: t.ycp:9\n"
     "#, ycp-format\n"
     "msgid \"first arg\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.ycp:10\n"
     "msgid \"second arg\"\n"
     "msgstr \"\"\n"
     "\n"
     "#. slashes\n"
     "#: t.ycp:13\n"
     "msgid \"after\"\n"
     "msgstr \"\"\n",
     ""},
    {"python_coding_escapes_concatenation",
     "t.py",
     {"-c"},
     "# -*- coding: iso-8859-1 -*-\n"
     "# A comment\n"
     "_(\"caf\351\")\n"
     "x = _(\"one \" \"two\" + \"three\") + name\n"
     "print(_(u\"\\xe9\\u00e9\\N{LATIN SMALL LETTER E WITH ACUTE}\\N{NO SUCH NAME}\"))\n"
     "print(_(\"\\xe9\"))\n"
     "_(r\"raw \\\" \\n\")\n"
     "ntralato(\"%(n)d file\", \"%(n)d files\",\n"
     "   n)\n"
     "_(\"{name} brace\")\n"
     "_\n"
     "(\"not a call\")\n"
     "f = _(f\"fstring {x}\")\n"
     "_('''triple\n"
     "\"quoted\"''')\n"
     "_(\"unterminated\n",
     "#. -*- coding: iso-8859-1 -*-\n"
     "#. A comment\n"
     "#: t.py:3\n"
     "msgid \"caf\303\251\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.py:4\n"
     "msgid \"one twothree\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.py:5\n"
     "msgid \"\303\251\303\251\303\251\\\\N{NO SUCH NAME}\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.py:6\n"
     "msgid \"\303\251\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.py:7\n"
     "msgid \"raw \\\\\\\" \\\\n\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.py:8\n"
     "#, python-format\n"
     "msgid \"%(n)d file\"\n"
     "msgid_plural \"%(n)d files\"\n"
     "msgstr[0] \"\"\n"
     "msgstr[1] \"\"\n"
     "\n"
     "#: t.py:10\n"
     "#, python-brace-format\n"
     "msgid \"{name} brace\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.py:13\n"
     "#, python-brace-format\n"
     "msgid \"fstring {x}\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.py:14\n"
     "msgid \"\"\n"
     "\"triple\\n\"\n"
     "\"\\\"quoted\\\"\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.py:16\n"
     "msgid \"unterminated\"\n"
     "msgstr \"\"\n",
     "t.py:16: warning: unterminated string\n"},
    {"python_crlf_lines",
     "t.py",
     {},
     "_(\"one\")\015\n"
     "\015\n"
     "x = ntralato(\"s\",\015\n"
     "  \"p\", n)\015\n"
     "_(\"two \\\015\n"
     "lines\")\015\n",
     "#: t.py:1\n"
     "msgid \"one\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.py:3\n"
     "msgid \"s\"\n"
     "msgid_plural \"p\"\n"
     "msgstr[0] \"\"\n"
     "msgstr[1] \"\"\n"
     "\n"
     "#: t.py:5\n"
     "msgid \"two lines\"\n"
     "msgstr \"\"\n",
     ""},
    {"python_coding_after_code_ignored",
     "t.py",
     {"--from-code=UTF-8"},
     "x = 1 # coding: iso-8859-1\n"
     "_(\"caf\303\251\")\n",
     "#: t.py:2\n"
     "msgid \"caf\303\251\"\n"
     "msgstr \"\"\n",
     ""},
    {"python_extract_all_and_keywords",
     "t.py",
     {"-a", "-k", "-kmine:2"},
     "mine(a, \"second\", \"third\")\n"
     "_(\"no default\")\n"
     "v = ['list', '']\n",
     "#: t.py:1\n"
     "msgid \"second\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.py:1\n"
     "msgid \"third\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.py:2\n"
     "msgid \"no default\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.py:3\n"
     "msgid \"list\"\n"
     "msgstr \"\"\n"
     "\n"
     "#: t.py:3\n"
     "msgid \"\"\n"
     "msgstr \"\"\n",
     ""},
};

// The last argument names each test after its entry instead of its index, as in
// Scanners/ExtractScript.WholeOutput/sh_quoting_calls_comments. Names then survive a reordering of
// the table, and one case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Scanners, ExtractScript, ::testing::ValuesIn(script_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// A comment at the end of one file is not attached to the first message
// of the next, whatever the two languages.
TEST(ExtractScripts, CommentsStayInTheirFile) {
  // The order matters: each file that ends in a comment is followed by one whose message would
  // catch it. The comment in a.sh could land on "l" in b.lisp, and g.scm stands last to catch the
  // one from f.st. Seven files give six boundaries, each between two different languages.
  const char *const files[][2] = {
      {"a.sh", "# end of a.sh\n"},           {"b.lisp", "(tralato \"l\") ; end of b\n"},
      {"c.el", "(_ \"q\")\n;; end of c\n"},  {"d.py", "_(\"p\")\n# end of d\n"},
      {"e.ycp", "_(\"y\");\n// end of e\n"}, {"f.st", "NLS ? 's'.\n\"end of f\"\n"},
      {"g.scm", "(tralato \"g\")\n"}};
  harness::temp_dir dir;
  // Without -c no comment would be written and a leak would go unnoticed. All the files are
  // appended to this one command line, because state can carry over from file to file just within
  // a single run.
  std::vector<std::string> args = {"--omit-header", "-c", "-o", "-"};
  for (const auto &f : files) {
    dir.write(f[0], f[1]);
    args.push_back(f[0]);
  }
  harness::run_options options;
  options.cwd = dir.path();
  harness::run_result r = harness::run("xtralato", args, options);
  EXPECT_EQ(r.status, 0) << r.err;
  // What counts is that no "#." line appears. Six entries come from seven files, in command-line
  // order, since a.sh holds a comment but no message.
  EXPECT_EQ(r.out,
            "#: b.lisp:1\nmsgid \"l\"\nmsgstr \"\"\n\n#: c.el:1\nmsgid \"q\"\nmsgstr \"\"\n\n"
            "#: d.py:1\nmsgid \"p\"\nmsgstr \"\"\n\n#: e.ycp:1\nmsgid \"y\"\nmsgstr \"\"\n\n"
            "#: f.st:1\nmsgid \"s\"\nmsgstr \"\"\n\n#: g.scm:1\nmsgid \"g\"\nmsgstr \"\"\n");
}

// Hostile nesting must neither crash nor hang; what lies beyond the
// limit is read flat, and the scan goes on with the rest of the file.
struct nesting_case {
  // Ends up in the test name, under the same rules as the name in script_case.
  const char *name;
  const char *file;
  // Must open one more level each time it is repeated.
  std::string open;
  // Empty where the construct has no closing token: quotes and #1= labels apply to whatever datum
  // comes next, so the closing loop then adds nothing.
  std::string close;
  const char *after;  // a call after the nest
  // Copied into the expected POT as it stands, without PO escaping, so it must not contain quotes,
  // backslashes or line breaks.
  const char *msgid;
};

// A separate fixture, because a parameterized fixture is bound to one parameter type, here
// nesting_case.
class DeepNesting : public ::testing::TestWithParam<nesting_case> {};

// The nest is 100 times deeper than the limit of 1000, yet exactly one warning is expected: the
// levels beyond the limit must not repeat it.
TEST_P(DeepNesting, WarnsAndGoesOn) {
  const nesting_case &c = GetParam();
  std::string source;
  for (int i = 0; i < 100000; i++) source += c.open;
  for (int i = 0; i < 100000; i++) source += c.close;
  source += "\n";
  source += c.after;
  // No extra options, so the call in each case has to use a default keyword of its language,
  // tralato or _.
  harness::run_result r = extract_one(c.file, source, {});
  EXPECT_EQ(r.status, 0) << r.err;
  // The limit is spelled out in this text, so changing it in the scanners means changing it here
  // too.
  EXPECT_EQ(r.err, std::string(c.file) +
                       ":1: warning: nesting deeper than 1000 levels; the inner levels are read "
                       "flat\n");
  // Finding the call with the right line number shows that the scan went on past the nest and kept
  // its line count. It must be the sole entry.
  EXPECT_EQ(r.out, std::string("#: ") + c.file + ":2\nmsgid \"" + c.msgid + "\"\nmsgstr \"\"\n");
}

const nesting_case nesting_cases[] = {
    {"lisp_lists", "t.lisp", "(", ")", "(tralato \"ok\")\n", "ok"},
    {"lisp_quotes", "t.lisp", "'", "", "(tralato \"ok\")\n", "ok"},
    {"qlisp_vectors", "t.el", "[", "]", "(_ \"ok\")\n", "ok"},
    {"qlisp_labels", "t.el", "#1=", "", "x (_ \"ok\")\n", "ok"},
    {"librep_lists", "t.jl", "(", ")", "(_ \"ok\")\n", "ok"},
    {"scheme_vectors", "t.scm", "#(", ")", "(tralato \"ok\")\n", "ok"},
    {"sh_substitutions", "t.sh", "$(", ")", "tralato \"ok\"\n", "ok"},
    {"sh_process_substitutions", "t.sh", "<(", ")", "tralato \"ok\"\n", "ok"},
};

// The prefix Scanners can be used again because the fixture differs; the names read
// Scanners/DeepNesting.WarnsAndGoesOn/lisp_lists.
INSTANTIATE_TEST_SUITE_P(Scanners, DeepNesting, ::testing::ValuesIn(nesting_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// YCP and Python keep their parentheses on a heap stack: a translation
// call at the bottom of a deep nest is still found.
TEST(DeepNesting, InnermostCallFound) {
  // The calls f(...) and _("...") are written alike in both languages, so the same source serves
  // for both.
  for (const char *file : {"t.ycp", "t.py"}) {
    std::string source;
    // Puts _("deep") inside 100000 open parentheses, far past the 1000 levels at which the
    // scanners in nesting_cases begin to read flat.
    for (int i = 0; i < 100000; i++) source += "f(";
    source += "_(\"deep\")";
    for (int i = 0; i < 100000; i++) source += ")";
    source += "\n";
    harness::run_result r = extract_one(file, source, {});
    // The file name goes into the message because both languages share this one test.
    EXPECT_EQ(r.status, 0) << file << ": " << r.err;
    EXPECT_EQ(r.out, std::string("#: ") + file + ":1\nmsgid \"deep\"\nmsgstr \"\"\n");
  }
}

}  // namespace
