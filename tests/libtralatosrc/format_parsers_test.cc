// Valid and invalid strings of every format kind, with their directive
// counts and the reasons given.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "libtralatosrc/format.h"

namespace {

// Feeds strings to the parsers in formatstring_parsers, which is indexed by format_index, and
// checks what they accept and why they refuse the rest. A parser's parse returns an opaque
// descriptor, or null with the reason filled in; the descriptor is then passed to functions of the
// same parser and finally to its free. The large table holds one string per row for a single loop,
// while the smaller tests look at the order of the parser table, the marks left on single
// characters, the positions of system-dependent pieces and the argument count for Python strings.
struct parse_case {
  format_index kind;
  const char *string;
  int directives;          // -1: invalid
  const char *reason_has;  // part of the reason when invalid
  // Tells the parser that the string is a translation, which can change the verdict: for
  // format_kde "%1 %3" is refused as an original because it skips argument 2, but accepted with
  // two directives when this is true. It comes last with a default so that other rows can leave it
  // out.
  bool translated = false;
};

// Labels a row with its format name and string, since a failure inside the loop would otherwise
// not show which row it came from.
std::string describe(const parse_case &c) {
  return std::string(format_language[c.kind]) + ": \"" + c.string + "\"";
}

// The counts are of directives, not of arguments. "%1$*2$d" takes two arguments but counts once,
// "{0} {1} {0}" counts three although it uses two arguments, and the C string "100%% done" counts
// one although it takes none. Opening and closing directives count separately, so the Lisp string
// "~{~A~^, ~}" has four. Nested ones count too: "{x:{width}}" gives two. Doubled braces in the
// Python and C# rows add nothing. A null reason on an invalid row means that the wording is left
// open.
const parse_case parse_cases[] = {
    // c
    {format_c, "no directive", 0, nullptr},
    {format_c, "%d of %s", 2, nullptr},
    {format_c, "100%% done", 1, nullptr},
    {format_c, "%-08.3lf %5.*s %hhx %zu %jd %p %n %m %lc %ls", 10, nullptr},
    {format_c, "%2$s %1$d", 2, nullptr},
    {format_c, "%1$*2$d", 1, nullptr},
    {format_c, "%<PRId64> and %08<PRIx32>", 2, nullptr},
    {format_c, "%Id", 1, nullptr},
    {format_c, "50%", -1, "ends in the middle"},
    {format_c, "%y", -1, "'y' is not a valid conversion"},
    {format_c, "%1$d %s", -1, "both through absolute"},
    {format_c, "%2$d", -1, "ignores argument number 1"},
    {format_c, "%1$d %1$s", -1, "incompatible ways"},
    {format_c, "%0$d", -1, "not a positive integer"},
    {format_c, "%<PRIfoo>", -1, "format specifier macro"},
    {format_c, "%<PRId64", -1, "ends in the middle"},
    {format_c, "%hs", -1, "size specifier"},
    {format_c, "%@", -1, "'@'"},
    {format_c, "%99999999999$d", -1, "too large"},
    {format_c, "%#x %'d %+.2f % d %-5s %0*u", 6, nullptr},
    {format_c, "100% sure", -1, "flag ' ' does not apply to the conversion 's'"},
    {format_c, "50% off", -1, "flag ' ' does not apply"},
    {format_c, "%#d", -1, "flag '#'"},
    {format_c, "%0s", -1, "flag '0'"},
    // objc
    {format_objc, "%@ has %d items", 2, nullptr},
    {format_objc, "%1$@ %2$s", 2, nullptr},
    {format_objc, "%", -1, "ends in the middle"},
    // sh
    {format_sh, "$HOME and ${USER}", 2, nullptr},
    {format_sh, "costs $5 or $", 0, nullptr},
    {format_sh, "${}", -1, "'${'"},
    {format_sh, "${USER", -1, nullptr},
    // python
    {format_python, "%s has %d", 2, nullptr},
    {format_python, "%(name)s is %(age)d", 2, nullptr},
    {format_python, "%(a(b))s", 1, nullptr},
    {format_python, "%*.*f", 1, nullptr},
    {format_python, "%(x)s %d", -1, "argument names and through unnamed"},
    {format_python, "%(x)*d", -1, "'*'"},
    {format_python, "%(x", -1, "ends in the middle"},
    {format_python, "%k", -1, "'k'"},
    // python-brace
    {format_python_brace, "{name} has {count:>5d} {obj.attr[0]!r}", 3, nullptr},
    {format_python_brace, "{0} {1} {0}", 3, nullptr},
    {format_python_brace, "{{literal}} {x:{width}}", 2, nullptr},
    {format_python_brace, "{} {0}", -1, "automatic field numbering"},
    {format_python_brace, "a } b", -1, "lone '}'"},
    {format_python_brace, "{x", -1, "ends in the middle"},
    {format_python_brace, "{x!q}", -1, "'!'"},
    {format_python_brace, "{x:{y:{z}}}", -1, "too deeply"},
    // lisp
    {format_lisp, "~A has ~D item~:P", 3, nullptr},
    {format_lisp, "~{~A~^, ~}", 4, nullptr},
    {format_lisp, "~:[no~;yes~]", 3, nullptr},
    {format_lisp, "~v,'0D ~/pprint/", 2, nullptr},
    {format_lisp, "~(~A~)", 3, nullptr},
    {format_lisp, "~Z", -1, "'Z'"},
    {format_lisp, "~[a~;b", -1, "without matching"},
    {format_lisp, "~}", -1, "does not match"},
    {format_lisp, "~:P", -1, "before the first"},
    {format_lisp, "~", -1, "ends in the middle"},
    // scheme
    {format_scheme, "~a ~s ~y ~h ~i", 5, nullptr},
    {format_scheme, "~W", -1, "'W'"},
    // qlisp, librep
    {format_qlisp, "%s has %d and %c %e", 4, nullptr},
    {format_qlisp, "%2$s %1$s", 2, nullptr},
    {format_qlisp, "%i", -1, "'i'"},
    {format_librep, "%s %S %d %x %c", 5, nullptr},
    {format_librep, "%f", -1, "'f'"},
    // smalltalk
    {format_smalltalk, "%1 of %2 %<yes|no>3", 3, nullptr},
    {format_smalltalk, "%<yes>1", -1, "'|'"},
    {format_smalltalk, "100%", -1, "ends in the middle"},
    {format_smalltalk, "%a", -1, "digit between 1 and 9"},
    // java
    {format_java, "{0} has {1,number,integer} files on {2,date,short}", 3, nullptr},
    {format_java, "It''s '{literal}' {0}", 1, nullptr},
    {format_java, "{0,choice,0#no files|1#one file|1<{0,number} files}", 2, nullptr},
    {format_java, "a } b", 0, nullptr},
    {format_java, "{0", -1, "without matching"},
    {format_java, "{x}", -1, "not a non-negative integer"},
    {format_java, "{0,colour}", -1, "'colour'"},
    {format_java, "{0,choice,x#a}", -1, "choice pattern"},
    // csharp
    {format_csharp, "{0} and {1,-5} and {2:N2} and {3,4:x}", 4, nullptr},
    {format_csharp, "{{0}} {0}", 1, nullptr},
    {format_csharp, "a } b", -1, "lone '}'"},
    {format_csharp, "{a}", -1, "argument number"},
    {format_csharp, "{0", -1, "ends in the middle"},
    // awk
    {format_awk, "%s: %d %5.2f %c", 4, nullptr},
    {format_awk, "%ld", -1, "'l'"},
    // pascal
    {format_pascal, "%s has %d and %0:s %*.*f %%", 5, nullptr},
    {format_pascal, "%s has %d and %1:s", -1, "incompatible ways"},
    {format_pascal, "%q", -1, "'q'"},
    {format_pascal, "%", -1, "ends in the middle"},
    // ycp
    {format_ycp, "%1 and %2 100%%", 3, nullptr},
    {format_ycp, "%a", -1, "digit between 1 and 9"},
    // tcl
    {format_tcl, "%s %d %2$s", -1, "both through absolute"},
    {format_tcl, "%1$s %2$d %ld", -1, "both through absolute"},
    {format_tcl, "%s %5.2f %lld %c", 4, nullptr},
    // perl
    {format_perl, "%s %vd %*v02x %4$d", 4, nullptr},
    {format_perl, "%y", -1, "'y'"},
    // perl-brace
    {format_perl_brace, "{name} has {count}", 2, nullptr},
    {format_perl_brace, "{ not one } {x", 0, nullptr},
    // php
    {format_php, "%s %'*10d %2$d %b", 4, nullptr},
    {format_php, "%*d", -1, "'*'"},
    // zorc-internal
    {format_zorc_internal, "%qs is %<%D%> %+#T %.*s %wd %m %%", 9, nullptr},
    {format_zorc_internal, "%ls", -1, "size specifier"},
    {format_zorc_internal, "%y", -1, "'y'"},
    // zorf-internal
    {format_zorf_internal, "%C: %s at %L %ld", 4, nullptr},
    {format_zorf_internal, "%f", -1, "'f'"},
    // qt
    {format_qt, "%1 of %2, %L3 100% %0", 3, nullptr},
    {format_qt, "%99 %100", 2, nullptr},
    // qt-plural
    {format_qt_plural, "%n files (%Ln)", 2, nullptr},
    {format_qt_plural, "%1 files", 0, nullptr},
    // kde
    {format_kde, "%1 of %2 %n", 3, nullptr},
    {format_kde, "%1 %3", -1, "ignores argument number 2"},
    {format_kde, "%1 %3", 2, nullptr, true},
    // boost
    {format_boost, "%1% and %2% %%", 3, nullptr},
    {format_boost, "%s %d %|-8|", 3, nullptr},
    {format_boost, "%|1$-8s| %2%", 2, nullptr},
    {format_boost, "%1% %s", -1, "both through absolute"},
    {format_boost, "%|-8", -1, nullptr},
    // lua
    {format_lua, "%s %5.2f %q %x", 4, nullptr},
    {format_lua, "%100d", -1, "width is too large"},
    {format_lua, "%1$s", -1, "'$'"},
    // javascript
    {format_javascript, "%s %d %j %O %c", 5, nullptr},
    {format_javascript, "%y", -1, "'y'"},
};

TEST(FormatParsers, TableOfValidAndInvalidStrings) {
  for (const parse_case &c : parse_cases) {
    SCOPED_TRACE(describe(c));
    formatstring_parser *parser = formatstring_parsers[c.kind];
    std::string reason;
    // The null argument is the buffer for character marks, which this loop doesn't need;
    // DirectiveMarks passes a real one.
    void *descr = parser->parse(c.string, c.translated, nullptr, &reason);
    if (c.directives < 0) {
      // This is an EXPECT so that one wrongly accepted string doesn't end the whole table. Its
      // descriptor still has to be freed, and the row is then left, because an accepted string has
      // no reason to look at.
      EXPECT_EQ(descr, nullptr);
      if (descr != nullptr) {
        parser->free(descr);
        continue;
      }
      EXPECT_FALSE(reason.empty());
      // Without expected wording it is enough that the reason isn't empty.
      if (c.reason_has != nullptr) {
        EXPECT_NE(reason.find(c.reason_has), std::string::npos) << reason;
      }
    } else {
      // Here the test has to stop on null, because the calls below pass the descriptor on to the
      // parser.
      ASSERT_NE(descr, nullptr) << reason;
      EXPECT_EQ(parser->get_number_of_directives(descr), c.directives);
      parser->free(descr);
    }
  }
}

// A parser is found by its position alone, so an entry in the wrong place would silently apply one
// language's rules to another. Comparing addresses at several indexes catches a shifted table.
TEST(FormatParsers, TableFollowsFormatIndexOrder) {
  EXPECT_EQ(formatstring_parsers[format_c], &formatstring_c);
  EXPECT_EQ(formatstring_parsers[format_objc], &formatstring_objc);
  EXPECT_EQ(formatstring_parsers[format_python_brace], &formatstring_python_brace);
  EXPECT_EQ(formatstring_parsers[format_zorf_internal], &formatstring_zorf_internal);
  EXPECT_EQ(formatstring_parsers[format_javascript], &formatstring_javascript);
  // An array with too few initializers is filled up with null pointers, so going through all
  // NFORMATS entries finds a kind that was added without a parser.
  for (int i = 0; i < NFORMATS; i++) {
    ASSERT_NE(formatstring_parsers[i], nullptr) << i;
    EXPECT_NE(formatstring_parsers[i]->check, nullptr) << i;
  }
}

// These strings all parse without error; the question is whether the braces were meant as
// directives. "Use {} for an empty set" is valid for Python but reads as plain text, while
// "{name}" looks deliberate. The answer is drawn from the descriptor, so it must be asked before
// free.
TEST(FormatParsers, UnlikelyIntentionalStrings) {
  struct {
    format_index kind;
    const char *string;
    bool unlikely;
  } cases[] = {
      {format_python_brace, "Use {} for an empty set", true},
      {format_python_brace, "Hello {name}", false},
      {format_perl_brace, "sub { return {x} }", true},
      {format_perl_brace, "Hello {name}", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.string);
    formatstring_parser *parser = formatstring_parsers[c.kind];
    std::string reason;
    void *descr = parser->parse(c.string, false, nullptr, &reason);
    ASSERT_NE(descr, nullptr) << reason;
    ASSERT_NE(parser->is_unlikely_intentional, nullptr);
    EXPECT_EQ(parser->is_unlikely_intentional(descr), c.unlikely);
    parser->free(descr);
  }
}

TEST(FormatParsers, DirectiveMarks) {
  const char *s = "a %d b";
  // One byte per character of the string, without room for a terminator, and zeroed because the
  // checks below expect untouched characters to stay 0.
  std::vector<char> fdi(strlen(s), 0);
  std::string reason;
  void *descr = formatstring_c.parse(s, false, fdi.data(), &reason);
  ASSERT_NE(descr, nullptr);
  formatstring_c.free(descr);
  // In "a %d b" the '%' is at index 2 and the conversion at index 3. The marks live in the
  // caller's buffer and so outlast the descriptor freed above.
  EXPECT_EQ(fdi[2], FMTDIR_START);
  EXPECT_EQ(fdi[3], FMTDIR_END);
  // The combined value is 0 only if all four bytes are.
  EXPECT_EQ(fdi[0] | fdi[1] | fdi[4] | fdi[5], 0);

  const char *bad = "x %y";
  std::vector<char> fdi2(strlen(bad), 0);
  EXPECT_EQ(formatstring_c.parse(bad, false, fdi2.data(), &reason), nullptr);
  // The error is marked on the character at fault, the 'y' at index 3. Testing the bit instead of
  // the whole value allows other marks on the same byte.
  EXPECT_TRUE(fdi2[3] & FMTDIR_ERROR);
}

TEST(FormatParsers, SysdepIntervals) {
  std::vector<sysdep_interval> iv;
  const char *s = "%<PRId64> of %Id and %08<PRIuMAX>";
  get_sysdep_c_format_directives(s, false, &iv);
  ASSERT_EQ(iv.size(), 3u);
  // Positions are byte offsets with the end excluded. The first piece runs from 1 to 9, which
  // takes in the angle brackets but not the '%'; the "I" below runs from 14 to 15, and the third
  // piece starts after the width, at 24.
  EXPECT_EQ(std::string(s + iv[0].startpos, s + iv[0].endpos), "<PRId64>");
  EXPECT_EQ(std::string(s + iv[1].startpos, s + iv[1].endpos), "I");
  EXPECT_EQ(std::string(s + iv[2].startpos, s + iv[2].endpos), "<PRIuMAX>");
  get_sysdep_c_format_directives("plain %d %s", true, &iv);
  // The vector still held three intervals before this call, so an empty one shows that old
  // contents are replaced, not added to.
  EXPECT_TRUE(iv.empty());
  // %@ is Objective C's and no system-dependent piece.
  get_sysdep_c_format_directives("%@ %<PRIx8>", true, &iv);
  ASSERT_EQ(iv.size(), 1u);
  // Only complete directives count, also in a string that is invalid later.
  get_sysdep_c_format_directives("50%I", true, &iv);
  // The "I" has no conversion after it, so the directive is incomplete.
  EXPECT_TRUE(iv.empty());
  get_sysdep_c_format_directives("%Id then 50%", true, &iv);
  ASSERT_EQ(iv.size(), 1u);
  // The "I" of the complete "%Id" is kept although the string ends in a bare '%'.
  EXPECT_EQ(iv[0].startpos, 1u);
}

// This counts arguments, unlike the directive counts in the table: "%*d" is one directive but
// needs two, the width and the number. Named arguments and "%%" add nothing. An invalid string
// also gives 0, so the result alone doesn't tell it from a string that takes no arguments.
TEST(FormatParsers, PythonUnnamedArgCount) {
  EXPECT_EQ(get_python_format_unnamed_arg_count("%s and %d"), 2u);
  EXPECT_EQ(get_python_format_unnamed_arg_count("%*d"), 2u);
  EXPECT_EQ(get_python_format_unnamed_arg_count("%(a)s %(b)s"), 0u);
  EXPECT_EQ(get_python_format_unnamed_arg_count("100%%"), 0u);
  EXPECT_EQ(get_python_format_unnamed_arg_count("bad %"), 0u);
}

}  // namespace
