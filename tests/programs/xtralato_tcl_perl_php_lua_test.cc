// End-to-end tests of xtralato on Tcl, PHP, Lua and Perl sources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

// Runs xtralato on small Tcl, PHP, Lua and Perl sources and compares the POT text it prints with
// the text expected. A row of one of the tables becomes one run of Scripts.WholeOutput, which
// hands the row to extract() and checks exit status, standard output and standard error. Two plain
// tests at the end call extract() directly, for a run that has to fail and for very deep nesting.
// Nothing is shared between runs, since extract() makes a new directory on each call. Whole
// outputs are compared, so message order, blank lines and line numbers all count.
struct case_ty {
  const char *name;
  std::vector<std::string> args;
  const char *file;  // the input's name, which selects the scanner
  const char *source;
  const char *expected;  // the whole POT, without header
  const char *err = "";  // expected on standard error
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// message, where it would otherwise dump the raw bytes of the struct.
void PrintTo(const case_ty &c, std::ostream *os) { *os << c.name; }

// The extra options go before the file name. The POT text goes to standard output, so it comes
// back in the result, and --omit-header keeps the changing creation date out of it.
harness::run_result extract(const std::string &file, const std::string &source,
                            const std::vector<std::string> &extra) {
  harness::temp_dir dir;
  dir.write(file, source);
  std::vector<std::string> args = {"--omit-header", "-o", "-"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(file);
  harness::run_options options;
  // Running inside the directory lets the file be given by its bare name, so references read
  // "t.tcl:2" and hold no temporary path.
  options.cwd = dir.path();
  return harness::run("xtralato", args, options);
}

class Scripts : public ::testing::TestWithParam<case_ty> {};

TEST_P(Scripts, WholeOutput) {
  const case_ty &c = GetParam();
  harness::run_result r = extract(c.file, c.source, c.args);
  // These checks do not stop the test, so one failing row shows its status, output and error text
  // together. As err defaults to empty, an unexpected warning fails the row too.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, c.expected);
  EXPECT_EQ(r.err, c.err);
}

// GoogleTest builds the test name from this, so row names must be unique within a table and hold
// only letters, digits and underscores.
std::string name_of(const ::testing::TestParamInfo<case_ty> &info) { return info.param.name; }

// Strings with a variable or a command in them are left out, while "\$5" is a plain dollar. A
// backslash at a line end becomes one space together with the blanks after it, giving "a b". The
// four escapes all mean U+00E9: octal 351 is 233, and \x1e9 keeps its low eight bits, 0xe9. In the
// second row -k drops the default keywords, yet -a takes every word, command names included. The
// last row shows that Tcl text is read as UTF-8 whatever --from-code says.
const case_ty tcl_cases[] = {
    {"tcl_default_keyword",
     {"-c"},
     "t.tcl",
     "# For the greeting\n"
     "puts [::msgcat::mc \"Hello\"]\n"
     "puts [msgcat::mc bare]\n"
     "msgcat::mc \"own command\"\n"
     "# dropped: code follows\n"
     "set x 1\n"
     "puts [msgcat::mc \"has $var\"]\n"
     "puts [msgcat::mc \"has [cmd]\"]\n"
     "puts [msgcat::mc \"price \\$5\"]\n"
     "puts [msgcat::mc \"a\\\n"
     "     b\"]\n"
     "puts [msgcat::mc \"\\xe9 \\u00e9 \\351 \\x1e9\"]\n"
     "proc p {} {\n"
     "  puts [msgcat::mc \"in body\"]\n"
     "}\n"
     "if {1} { msgcat::mc \"branch\" } else { msgcat::mc other }\n"
     "puts [format [msgcat::mc \"%d files\"] 3]\n",
     "#. For the greeting\n#: t.tcl:2\nmsgid \"Hello\"\nmsgstr \"\"\n\n"
     "#: t.tcl:3\nmsgid \"bare\"\nmsgstr \"\"\n\n"
     "#: t.tcl:4\nmsgid \"own command\"\nmsgstr \"\"\n\n"
     "#: t.tcl:9\nmsgid \"price $5\"\nmsgstr \"\"\n\n"
     "#: t.tcl:10\nmsgid \"a b\"\nmsgstr \"\"\n\n"
     "#: t.tcl:12\nmsgid \"\xc3\xa9 \xc3\xa9 \xc3\xa9 \xc3\xa9\"\nmsgstr \"\"\n\n"
     "#: t.tcl:14\nmsgid \"in body\"\nmsgstr \"\"\n\n"
     "#: t.tcl:16\nmsgid \"branch\"\nmsgstr \"\"\n\n"
     "#: t.tcl:16\nmsgid \"other\"\nmsgstr \"\"\n\n"
     "#: t.tcl:17\n#, tcl-format\nmsgid \"%d files\"\nmsgstr \"\"\n"},
    {"tcl_keywords_and_extract_all",
     {"-k", "-k::my::tr:2", "-a"},
     "t.tcl",
     "my::tr ctx \"text\"\n"
     "msgcat::mc gone\n",
     "#: t.tcl:1\nmsgid \"my::tr\"\nmsgstr \"\"\n\n"
     "#: t.tcl:1\nmsgid \"ctx\"\nmsgstr \"\"\n\n"
     "#: t.tcl:1\nmsgid \"text\"\nmsgstr \"\"\n\n"
     "#: t.tcl:2\nmsgid \"msgcat::mc\"\nmsgstr \"\"\n\n"
     "#: t.tcl:2\nmsgid \"gone\"\nmsgstr \"\"\n"},
    {"tcl_brace_in_comment_ends_body",
     {},
     "t.tcl",
     "proc p {} {\n  # a } here\n  msgcat::mc \"still inside\"\n}\n",
     "#: t.tcl:3\nmsgid \"still inside\"\nmsgstr \"\"\n"},
    {"tcl_always_utf8",
     {"--from-code=ISO-8859-1"},
     "t.tcl",
     "msgcat::mc \"caf\xc3\xa9\"\n",
     "#: t.tcl:1\nmsgid \"caf\xc3\xa9\"\nmsgstr \"\"\n"},
};
// The prefix makes names such as Tcl/Scripts.WholeOutput/tcl_default_keyword, and must differ
// between the instantiations of Scripts.
INSTANTIATE_TEST_SUITE_P(Tcl, Scripts, ::testing::ValuesIn(tcl_cases), name_of);

// Only code inside PHP tags counts. A joined string is kept up to the first part that is not
// constant, so "j1" . 'j2' . $x gives "j1j2"; in "k1" . "k2" * 3 the product binds tighter, so
// only "k1" is left. Single quotes keep \n as two characters, and the unknown escape \q keeps its
// backslash. In the second row a closing tag ends PHP mode even inside a # comment, and the text
// of a here-document is not scanned for calls.
const case_ty php_cases[] = {
    {"php_calls_and_strings",
     {"-c"},
     "p.php",
     "<p>_(\"in html\")</p>\n"
     "<?php\n"
     "// For a\n"
     "echo _(\"a\");\n"
     "echo tralato('b\\'s \\n');\n"
     "echo _(\"has $var\");\n"
     "echo _(\"price \\$5 \\x41\\101\\q\");\n"
     "echo _(\"j1\" . 'j2' . $x);\n"
     "echo _(\"k1\" . \"k2\" * 3);\n"
     "echo ntralato(\"one\", \"many\", $n);\n"
     ") echo _(\"after stray\");\n"
     "/* block\n"
     "   comment */\n"
     "printf(_(\"%s x\"), 1);\n",
     "#. For a\n#: p.php:4\nmsgid \"a\"\nmsgstr \"\"\n\n"
     "#: p.php:5\nmsgid \"b's \\\\n\"\nmsgstr \"\"\n\n"
     "#: p.php:7\nmsgid \"price $5 AA\\\\q\"\nmsgstr \"\"\n\n"
     "#: p.php:8\nmsgid \"j1j2\"\nmsgstr \"\"\n\n"
     "#: p.php:9\nmsgid \"k1\"\nmsgstr \"\"\n\n"
     "#: p.php:10\nmsgid \"one\"\nmsgid_plural \"many\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n\n"
     "#: p.php:11\nmsgid \"after stray\"\nmsgstr \"\"\n\n"
     "#. block\n#. comment\n#: p.php:14\n#, php-format\nmsgid \"%s x\"\nmsgstr \"\"\n"},
    {"php_modes_and_here_documents",
     {"-c"},
     "p.php",
     "<?= _(\"short\") ?> _(\"html\") <?php\n"
     "# comment ?> <b>_(\"html again\")</b> <%\n"
     "echo <<<EOT\n"
     "_(\"in here-document\")\n"
     "EOT;\n"
     "echo _(\"after\");\n"
     "%>\n"
     "<SCRIPT Language = 'php' > echo _(\"script\"); </script> _(\"not\")\n",
     "#: p.php:1\nmsgid \"short\"\nmsgstr \"\"\n\n"
     "#: p.php:6\nmsgid \"after\"\nmsgstr \"\"\n\n"
     "#: p.php:8\nmsgid \"script\"\nmsgstr \"\"\n"},
};
INSTANTIATE_TEST_SUITE_P(Php, Scripts, ::testing::ValuesIn(php_cases), name_of);

// The string "\65\300\x4\x41z" comes out as "AAz": 65 and 0x41 are both A, 300 does not fit a
// byte, and \x4 lacks its second digit, so those two vanish. Long brackets close only at their own
// level, so ]] inside [=[ ... ]=] is text, and the --[==[ comment runs past ]= up to ]==]. A line
// starting with --[ alone is an ordinary comment. Text after a NUL escape is cut off.
const case_ty lua_cases[] = {
    {"lua_calls_and_literals",
     {"-c"},
     "l.lua",
     "#!/usr/bin/lua\n"
     "-- For a\n"
     "print(_(\"a\"))\n"
     "print(_ \"b\")\n"
     "local x = tralato.tralato(\"c\")\n"
     "tralato.ntralato(\"one\", \"many\", n)\n"
     "print(_(\"j1\" .. 'j2'))\n"
     "print(_(\"k1\" .. var))\n"
     "print(_(\"m1\" .. \"m2\" .. \"m3\" * 2))\n"
     "print(_([=[long ]] text]=]))\n"
     "--[ not long\n"
     "print(_(\"after bracket comment\"))\n"
     "-- dropped\n"
     "x = 1e10\n"
     "print(_(\"\\65\\300\\x4\\x41z\"))\n"
     "--[==[ long\n"
     "  comment ]=]==] x ]==]\n"
     "print(string.format(_(\"%d items\"), 3))\n",
     "#. For a\n#: l.lua:3\nmsgid \"a\"\nmsgstr \"\"\n\n"
     "#: l.lua:4\nmsgid \"b\"\nmsgstr \"\"\n\n"
     "#: l.lua:5\nmsgid \"c\"\nmsgstr \"\"\n\n"
     "#: l.lua:6\nmsgid \"one\"\nmsgid_plural \"many\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n\n"
     "#: l.lua:7\nmsgid \"j1j2\"\nmsgstr \"\"\n\n"
     "#: l.lua:8\nmsgid \"k1\"\nmsgstr \"\"\n\n"
     "#: l.lua:9\nmsgid \"m1m2\"\nmsgstr \"\"\n\n"
     "#: l.lua:10\nmsgid \"long ]] text\"\nmsgstr \"\"\n\n"
     "#. [ not long\n#: l.lua:12\nmsgid \"after bracket comment\"\nmsgstr \"\"\n\n"
     "#: l.lua:15\nmsgid \"AAz\"\nmsgstr \"\"\n\n"
     "#. long\n#. comment ]=\n#: l.lua:18\n#, lua-format\nmsgid \"%d items\"\nmsgstr \"\"\n"},
    {"lua_extract_all_and_own_keywords",
     {"-a", "-k", "-kmy.tr:2"},
     "l.lua",
     "-- first line is no shebang\n"
     "t = { \"x\", [\"y\"] = 1 }\n"
     "my.tr(\"ctx\", \"z\")\n",
     "#: l.lua:2\nmsgid \"x\"\nmsgstr \"\"\n\n"
     "#: l.lua:2\nmsgid \"y\"\nmsgstr \"\"\n\n"
     "#: l.lua:3\nmsgid \"ctx\"\nmsgstr \"\"\n\n"
     "#: l.lua:3\nmsgid \"z\"\nmsgstr \"\"\n"},
    {"lua_nul_ends_text", {}, "l.lua", "_(\"a\\0b\")\n", "#: l.lua:1\nmsgid \"a\"\nmsgstr \"\"\n"},
    {"lua_from_code",
     {"--from-code=ISO-8859-1", "-c"},
     "l.lua",
     "-- caf\xe9 note\n_(\"caf\xe9\")\n",
     "#. caf\xc3\xa9 note\n#: l.lua:2\nmsgid \"caf\xc3\xa9\"\nmsgstr \"\"\n"},
};
INSTANTIATE_TEST_SUITE_P(Lua, Scripts, ::testing::ValuesIn(lua_cases), name_of);

const case_ty perl_cases[] = {
    {"perl_calls_hashes_and_strings",
     {"-c"},
     "t.pl",
     "use strict;\n"
     "# For hello\n"
     "print tralato(\"Hello\");\n"
     "print tralato \"No parens\", \"second\";\n"
     "print ntralato \"one\", \"many\", $n;\n"
     "my $x = $tralato{\"hash key\"} . $tralato{bare} . $tralato->{'ref key'};\n"
     "print \"In $tralato{inside} and $tralato->{'ref'}\\n\";\n"
     "print 'Not $tralato{single}';\n"
     "print tralato(\"j1\" . 'j2' . $v . \"j3\");\n"
     "print tralato(\"A\\x41\\101\\x{41}\\N{LATIN SMALL LETTER E WITH ACUTE}\\cA\");\n"
     "print tralato(\"\\Uup\\E \\LDOWN\\E \\Qa.b_c\\E \\uone\");\n"
     "print tralato('a\\n b\\\\\\\\c');\n"
     "print tralato($variable);\n"
     "print tralato(\"price \\$5\");\n",
     "#. For hello\n#: t.pl:3\nmsgid \"Hello\"\nmsgstr \"\"\n\n"
     "#: t.pl:4\nmsgid \"No parens\"\nmsgstr \"\"\n\n"
     "#: t.pl:5\nmsgid \"one\"\nmsgid_plural \"many\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n\n"
     "#: t.pl:6\nmsgid \"hash key\"\nmsgstr \"\"\n\n"
     "#: t.pl:6\nmsgid \"bare\"\nmsgstr \"\"\n\n"
     "#: t.pl:6\nmsgid \"ref key\"\nmsgstr \"\"\n\n"
     "#: t.pl:7\nmsgid \"inside\"\nmsgstr \"\"\n\n"
     "#: t.pl:7\nmsgid \"ref\"\nmsgstr \"\"\n\n"
     "#: t.pl:9\nmsgid \"j1j2\"\nmsgstr \"\"\n\n"
     "#: t.pl:10\nmsgid \"AAAA\xc3\xa9\\001\"\nmsgstr \"\"\n\n"
     "#: t.pl:11\nmsgid \"UP down a\\\\.b_c One\"\nmsgstr \"\"\n\n"
     "#: t.pl:12\nmsgid \"a\\\\n b\\\\\\\\c\"\nmsgstr \"\"\n\n"
     "#: t.pl:14\nmsgid \"price $5\"\nmsgstr \"\"\n"},
    {"perl_here_documents_pod_and_end",
     {},
     "t.pl",
     "print <<EOT;\n"
     "$tralato{\"in document\"}\n"
     "tralato(\"not code\")\n"
     "EOT\n"
     "print tralato(\"after document\");\n"
     "print <<'RAW' . tralato(\"same line\");\n"
     "$tralato{raw}\n"
     "RAW\n"
     "my $e = <<\"E1\";\n"
     "E1\n"
     "print tralato(<<E2);\n"
     "E2\n"
     "\n"
     "=head1 Documentation\n"
     "\n"
     "tralato(\"in pod\");\n"
     "\n"
     "=cut\n"
     "\n"
     "my $t = time / 2; my $r = foo /tralato(\"in regex\")/;\n"
     "sub f ($$) { return { k => [tralato(\"in sub\")] }; }\n"
     "__END__\n"
     "tralato(\"after end\");\n",
     "#: t.pl:2\nmsgid \"in document\"\nmsgstr \"\"\n\n"
     "#: t.pl:5\nmsgid \"after document\"\nmsgstr \"\"\n\n"
     "#: t.pl:8\nmsgid \"same line\"\nmsgstr \"\"\n\n"
     "#: t.pl:12\nmsgid \"\"\nmsgstr \"\"\n\n"
     "#: t.pl:21\nmsgid \"in sub\"\nmsgstr \"\"\n"},
    {"perl_extract_all",
     {"-a"},
     "t.pl",
     "my %h = (key => \"has $var\");\r\n"
     "print <<EOT;\r\n"
     "body\r\n"
     "EOT\r\n",
     "#: t.pl:1\nmsgid \"key\"\nmsgstr \"\"\n\n"
     "#: t.pl:1\nmsgid \"has $var\"\nmsgstr \"\"\n\n"
     "#: t.pl:3\nmsgid \"body\\n\"\nmsgstr \"\"\n"},
};
INSTANTIATE_TEST_SUITE_P(Perl, Scripts, ::testing::ValuesIn(perl_cases), name_of);

// A keyword argument that interpolates a variable stops the run.
TEST(ScriptsErrors, PerlInterpolationIsFatal) {
  // The first call is valid, so the line number 2 shows that the run got as far as the second.
  // Comparing the whole error text also rules out further messages.
  harness::run_result r =
      extract("t.pl", "print tralato(\"x\");\nprint tralato(\"has $v\");\n", {});
  EXPECT_EQ(r.status, 1);
  // Named by the file's real name, as found in the search path.
  EXPECT_EQ(r.err, "./t.pl:2: invalid variable interpolation at \"$\"\n");
}

// Deep nesting is kept off the call stack (or read flat past a limit).
TEST(ScriptsSafety, DeepNesting) {
  // At a mere 100 bytes of stack per level, recursion this deep would need 10 MB, more than the
  // usual 8 MB stack on Linux.
  const int depth = 100000;
  // Each row nests one kind of bracket, since quoted text, subscripts and braces can take
  // different paths through a scanner.
  struct {
    const char *file, *open, *close, *call;
  } cases[] = {
      {"l.lua", "(", ")", "_(\"deep\")"},        {"l.lua", "[", "]", "_(\"deep\")"},
      {"p.php", "(", ")", "_(\"deep\")"},        {"t.tcl", "[list ", "]", "[msgcat::mc deep]"},
      {"t.tcl", "{", "}", "[msgcat::mc deep]"},  {"t.pl", "(", ")", "tralato(\"deep\")"},
      {"t.pl", "{", "}", "tralato(\"deep\")"},   {"t.pl", "q{", "}", "tralato(\"deep\")"},
      {"t.pl", "$x{", "}", "tralato(\"deep\")"}, {"t.pl", "$x[", "]", "tralato(\"deep\")"},
  };
  for (const auto &c : cases) {
    // PHP sources need an opening tag, or the scanner would take everything as HTML. Of the names
    // above, only p.php starts with 'p'.
    std::string source = std::string(c.file[0] == 'p' ? "<?php " : "") + "f(" + c.call + ")\n";
    std::string deep;
    for (int i = 0; i < depth; i++) deep += c.open;
    for (int i = 0; i < depth; i++) deep += c.close;
    // The call stands both before and after the nested part, and finding either one satisfies the
    // search below.
    source += deep + ";\n" + "f(" + c.call + ");\n";
    harness::run_result r = extract(c.file, source, {});
    // A crash shows up as a nonzero status. Warnings are allowed, and the error text is cut to 300
    // characters to keep a failure readable.
    EXPECT_EQ(r.status, 0) << c.file << c.open << r.err.substr(0, 300);
    EXPECT_NE(r.out.find("msgid \"deep\""), std::string::npos) << c.file << c.open;
  }
}

}  // namespace
