// End-to-end tests of posearch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

using harness::run;
using harness::run_result;
using harness::temp_dir;

// Words are repeated across fields on purpose: "menu" is the context of "Close" and also part of
// the extracted comment of "Open file", so -J and -X must pick different entries. Only "Close" has
// a reference without a directory, main.c:3, which the "*.c" case relies on.
const char catalog[] =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\n"
    "# Translators: keep it short\n"
    "#. menu entry\n"
    "#: src/main.c:10\n"
    "msgid \"Open file\"\n"
    "msgstr \"Datei öffnen\"\n"
    "\n"
    "#: lib/util.c:5 main.c:3\n"
    "msgctxt \"menu\"\n"
    "msgid \"Close\"\n"
    "msgstr \"Schließen\"\n"
    "\n"
    "#: src/count.c:7\n"
    "msgid \"one apple\"\n"
    "msgid_plural \"%d apples\"\n"
    "msgstr[0] \"ein Apfel\"\n"
    "msgstr[1] \"%d Äpfel\"\n"
    "\n"
    "msgid \"Untranslated\"\n"
    "msgstr \"\"\n"
    "\n"
    "#~ msgid \"Old entry\"\n"
    "#~ msgstr \"Alter Eintrag\"\n";

// The msgids of the entries written, the header's left out.
std::vector<std::string> msgids(const std::string &po) {
  // Scans line by line and accepts a last line without a newline. The prefixes include the opening
  // quote, so msgid_plural lines do not match.
  std::vector<std::string> ids;
  size_t pos = 0;
  while (pos < po.size()) {
    size_t nl = po.find('\n', pos);
    std::string line = po.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? po.size() : nl + 1;
    for (const char *prefix : {"msgid \"", "#~ msgid \""})
      if (line.rfind(prefix, 0) == 0) {
        // Cuts the prefix and the closing quote: for the 20 characters of the obsolete line "Old
        // entry", 20 - 10 - 1 leaves its 9. Escapes stay as written, and an id wrapped over
        // several lines starts with an empty string and is dropped like the header.
        std::string id = line.substr(strlen(prefix), line.size() - strlen(prefix) - 1);
        if (!id.empty()) ids.push_back(id);
      }
  }
  return ids;
}

// The input file is left out of args, since the loop appends it, and selected must follow the
// catalog's order because the lists are compared element by element.
struct search_case {
  std::vector<std::string> args;
  std::vector<std::string> selected;
};

// Every entry except the header, the untranslated and obsolete ones included.
const std::vector<std::string> all = {"Open file", "Close", "one apple", "Untranslated",
                                      "Old entry"};

TEST(Posearch, SelectionCriteria) {
  temp_dir dir;
  std::string in = dir.write("in.po", catalog);
  std::string empty = dir.write("empty.pat", "");
  std::string pats = dir.write("pats", "Close\napple");  // no final newline
  // Going by the cases, -N tests source references, -J the context, -K both msgid and
  // msgid_plural, -T the translations, -C translator comments and -X extracted comments. Criteria
  // add up and -v inverts the sum: "file" picks "Open file" and "Apfel" picks "one apple", so the
  // inverted run leaves the other three. Without -E, parentheses and a bare bar are literal, hence
  // "(Close|apple)" finds nothing while "Close\\|apple" finds two.
  const search_case cases[] = {
      {{}, {}},
      {{"-v"}, all},
      // Wildcards do not cross a slash.
      {{"-N", "*.c"}, {"Close"}},
      {{"-N", "src/*.c"}, {"Open file", "one apple"}},
      {{"-N", "src/main.c", "-N", "lib/util.c"}, {"Open file", "Close"}},
      {{"-J", "-e", "menu"}, {"Close"}},
      {{"-K", "-e", "file"}, {"Open file"}},
      {{"-K", "-e", "apples$"}, {"one apple"}},  // the plural key alone
      {{"-T", "-e", "Äpfel"}, {"one apple"}},    // the second form
      {{"-T", "-e", "^$"}, {}},                  // an empty msgstr is never selected
      {{"-T", "-F", "-e", ""}, all},             // but an empty fixed string matches it
      {{"-C", "-e", "^Translators: keep it short$"}, {"Open file"}},
      {{"-X", "-e", "menu"}, {"Open file"}},
      {{"-K", "-i", "-e", "OPEN"}, {"Open file"}},
      {{"-K", "-e", "OPEN"}, {}},
      {{"-K", "-F", "-i", "-e", "CLOSE\nOLD"}, {"Close", "Old entry"}},
      // -F applies to the patterns given before it.
      {{"-K", "-e", "O.en", "-F"}, {}},
      {{"-K", "-e", "O.en"}, {"Open file"}},
      {{"-K", "-e", "Close\\|apple"}, {"Close", "one apple"}},
      {{"-K", "-e", "(Close|apple)"}, {}},
      {{"-K", "-e", "x", "-K", "-E", "-e", "(Close|apple)"}, {"Close", "one apple"}},
      {{"-K", "-e", "a\\{2\\}"}, {}},
      {{"-K", "-E", "-e", "p{2}"}, {"one apple"}},
      {{"-K", "-f", pats}, {"Close", "one apple"}},
      {{"-K", "-f", empty}, all},  // one empty pattern: every non-empty msgid
      // The union of the criteria, and its inverse.
      {{"-N", "src/main.c", "-J", "-e", "menu", "-T", "-F", "-e", "Alter"},
       {"Open file", "Close", "Old entry"}},
      {{"-v", "-K", "-e", "file", "-T", "-e", "Apfel"}, {"Close", "Untranslated", "Old entry"}},
  };
  for (const search_case &c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(in);
    run_result r = run("posearch", args);
    std::string shown;
    // The arguments label each failure, since all cases share the same assertions.
    for (const std::string &a : c.args) shown += a + " ";
    EXPECT_EQ(r.status, 0) << shown << r.err;
    EXPECT_EQ(msgids(r.out), c.selected) << shown;
    // A run that selects nothing writes no header either, so the header check applies only to
    // non-empty output.
    if (!r.out.empty()) {
      EXPECT_EQ(r.out.rfind("msgid \"\"\n", 0), 0u) << shown;  // header first
    }
  }
}

TEST(Posearch, DomainsAreKeptWhole) {
  temp_dir dir;
  // The entries after the domain line belong to "other"; those before it are in the default
  // domain.
  std::string in = dir.write("in.po", std::string(catalog) +
                                          "\ndomain \"other\"\n\nmsgid \"Save\"\nmsgstr \"x\"\n"
                                          "\nmsgid \"Quit\"\nmsgstr \"y\"\n");
  // Neither "Save" nor "Quit" matches "Open"; they are kept because -M names their domain.
  run_result r = run("posearch", {"-M", "other", "-K", "-e", "Open", in});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(msgids(r.out), (std::vector<std::string>{"Open file", "Save", "Quit"}));
  // -v does not touch a named domain.
  r = run("posearch", {"-v", "-M", "other", "-K", "-e", "Open", in});
  // Inversion drops "Open file" from the default domain and keeps its other four entries, while
  // the named domain still comes through complete.
  EXPECT_EQ(msgids(r.out), (std::vector<std::string>{"Close", "one apple", "Untranslated",
                                                     "Old entry", "Save", "Quit"}));
}

TEST(Posearch, OutputOptions) {
  temp_dir dir;
  std::string in = dir.write("in.po", catalog);
  std::string out = dir.file("out.po");
  run_result r = run("posearch",
                     {"-N", "*.c", "-N", "src/*", "--no-location", "--sort-output", "-o", out, in});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  std::string written = harness::read_file(out);
  // Sorted by msgid in byte order, so the capitals C and O come before the lowercase o.
  EXPECT_EQ(msgids(written), (std::vector<std::string>{"Close", "Open file", "one apple"}));
  EXPECT_EQ(written.find("#:"), std::string::npos);

  r = run("posearch", {"-K", "-e", "Open", "-p", in});
  EXPECT_EQ(r.status, 0) << r.err;
  // In the properties syntax a space inside a key has to be escaped, or the key would end there.
  EXPECT_NE(r.out.find("Open\\ file="), std::string::npos) << r.out;

  // The long forms of the options whose short letters belong to the patterns.
  r = run("posearch", {"-N", "*.c", "-N", "src/*", "--sort-by-file", in});
  // Now the order follows the references: lib/util.c, src/count.c, src/main.c.
  EXPECT_EQ(msgids(r.out), (std::vector<std::string>{"Close", "one apple", "Open file"}));
  r = run("posearch", {"-K", "-e", "Close", "--escape", in});
  // The sharp s is the two UTF-8 bytes C3 9F, written as the octal escapes 303 and 237.
  EXPECT_NE(r.out.find("msgstr \"Schlie\\303\\237en\""), std::string::npos) << r.out;
  // When both options are given, the later one wins.
  r = run("posearch", {"-K", "-e", "Close", "--escape", "--no-escape", in});
  EXPECT_NE(r.out.find("msgstr \"Schließen\""), std::string::npos) << r.out;

  // Nothing selected: no output unless forced.
  r = run("posearch", {"-K", "-e", "nothing", in});
  EXPECT_EQ(r.out, "");
  // Forcing the output brings back the header, though still no entry matches.
  r = run("posearch", {"--force-po", "-K", "-e", "nothing", in});
  EXPECT_EQ(r.out.rfind("msgid \"\"\n", 0), 0u);
}

// Repeats a whole string, which std::string's count constructor can do only for a single
// character; zero or a negative n gives an empty string.
std::string repeat(const std::string &s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

// Deep but sane nesting still compiles; parentheses inside bracket
// expressions open no group.
TEST(Posearch, NestedGroups) {
  temp_dir dir;
  // Without a header in the input none is expected in the output, so the selected entry must come
  // back byte for byte.
  std::string in = dir.write("in.po", "msgid \"a(b\"\nmsgstr \"\"\n");
  // The first pattern has 900 real groups around "a". The second has 1100 parentheses but no group
  // at all: one "[(]*" consumes the "(" of "a(b" and the rest match nothing. A nesting count that
  // looked at bare parentheses would take it for the deeper one.
  for (const std::string &pattern :
       {std::string(900, '(') + "a" + std::string(900, ')'), "a" + repeat("[(]*", 1100) + "b"}) {
    run_result r = run("posearch", {"-K", "-E", "-e", pattern, in});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "msgid \"a(b\"\nmsgstr \"\"\n");
  }
}

TEST(Posearch, Errors) {
  temp_dir dir;
  std::string in = dir.write("in.po", catalog);
  // The message is searched for as a substring, so an entry may give only a distinctive part.
  // Where the wording depends on the regex library, "posearch: " is enough. The case with -J and
  // then -K has a valid first pattern, which must not hide the broken second one.
  struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-e", "x", in},
       "option 'e' cannot be used before 'J' or 'K' or 'T' or 'C' or 'X' has been specified\n"
       "Try 'posearch --help' for more information.\n"},
      {{"-i", in}, "option 'i' cannot be used"},
      {{"-F", in}, "option 'F' cannot be used"},
      {{"-K", "-e", "a[", in}, "posearch: "},
      {{"-K", "-E", "-e", "(", in}, "Unmatched ( or \\("},
      // Nesting that would overflow the regex compiler's stack is refused.
      {{"-K", "-E", "-e", std::string(30000, '('), in}, "posearch: Regular expression too big\n"},
      {{"-K", "-e", repeat("\\(", 30000), in}, "posearch: Regular expression too big\n"},
      {{"-J", "-e", "ok", "-K", "-e", "x\\{1", in}, "posearch: "},
      {{in, in}, "at most one input file allowed\nTry 'posearch --help'"},
      {{"--sort-output", "--sort-by-file", in},
       "--sort-output and --sort-by-file are mutually exclusive"},
      {{"-K", "-f", dir.file("missing"), in},
       "error while opening \"" + dir.file("missing") +
           "\" for reading: No such file or directory"},
      {{"-n", "bogus", in}, "Try 'posearch --help'"},
      {{"--color=sometimes", in}, "Try 'posearch --help'"},
      {{"-w", "-5", in}, "posearch: invalid page width: -5\n"},
  };
  for (const auto &c : cases) {
    run_result r = run("posearch", c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // A rejected run must not leave partial output, not even a header.
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
