// pocreate end to end: the header it fills, the plural forms, the catalog
// and file names, English catalogs, the header scripts failing, and its
// errors.  The header scripts are fakes that the tests write, found through
// TRALATOLIBDIR and TRALATODATADIR.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <ctime>
#include <string>
#include <vector>

#include "config.h"
#include "tests/harness/harness.h"

namespace {

using harness::run_options;
using harness::run_result;

// Tests build a work directory with a template and fake scripts, run pocreate there and compare
// its messages, the created catalog and the recorded script arguments. The fakes record their
// arguments before their own body runs, so a script that was skipped can be told from one that ran
// and failed. Header values are read back through field; what varies by run, such as the revision
// date, is checked for its form and then masked. Expected translator names come from the user
// database, so the tests do not depend on who runs them.
const char pot_header[] =
    "# SOME DESCRIPTIVE TITLE.\n"
    "# Copyright (C) YEAR THE PACKAGE'S COPYRIGHT HOLDER\n"
    "# This file is distributed under the same license as the PACKAGE package.\n"
    "# FIRST AUTHOR <EMAIL@ADDRESS>, YEAR.\n"
    "#\n"
    "#, fuzzy\n"
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Project-Id-Version: PACKAGE VERSION\\n\"\n"
    "\"Report-Msgid-Bugs-To: \\n\"\n"
    "\"POT-Creation-Date: 2026-03-04 05:06+0100\\n\"\n"
    "\"PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\\n\"\n"
    "\"Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n\"\n"
    "\"Language-Team: LANGUAGE <LL@li.org>\\n\"\n"
    "\"Language: \\n\"\n"
    "\"MIME-Version: 1.0\\n\"\n"
    "\"Content-Type: text/plain; charset=CHARSET\\n\"\n"
    "\"Content-Transfer-Encoding: 8bit\\n\"\n"
    "\"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n\"\n";

// Starts with a blank line so that it can be appended directly to pot_header. The plural entry has
// two empty forms, a count that pocreate has to change to suit the language, down to 1 for ja_JP
// and up to 6 for ar.
const char pot_messages[] =
    "\n"
    "#: src/main.c:10\n"
    "msgid \"Hello\"\n"
    "msgstr \"\"\n"
    "\n"
    "#: src/main.c:12\n"
    "msgid \"one file\"\n"
    "msgid_plural \"%d files\"\n"
    "msgstr[0] \"\"\n"
    "msgstr[1] \"\"\n";

// tm_year counts from 1900, hence the addition: 126 gives 2026.
std::string this_year() {
  time_t now = time(nullptr);
  return std::to_string(localtime(&now)->tm_year + 1900);
}

// The test user's full name as the user database gives it, or "".
std::string user_fullname() {
  // The gecos field can hold several parts separated by commas, the full name first: "Test
  // User,Room 5" gives "Test User". Without a comma find returns npos, and substr keeps the whole
  // string.
  const passwd *pw = getpwuid(getuid());
  if (pw == nullptr || pw->pw_gecos == nullptr) return "";
  std::string g = pw->pw_gecos;
  return g.substr(0, g.find(','));
}

std::string user_name() {
  const passwd *pw = getpwuid(getuid());
  return pw != nullptr ? pw->pw_name : "";
}

// The expected form both in the header comment and in Last-Translator. Without a full name only
// the bracketed address is left, with no space before it.
std::string translator(const std::string &email) {
  std::string name = user_fullname();
  return name.empty() ? "<" + email + ">" : name + " <" + email + ">";
}

// A work directory with the template and fake header scripts.  Each script
// records its arguments in a file named after it.
struct setup {
  // Must stay the first member: lib, data and work are initialized from it, and members are
  // initialized in the order of their declaration.
  harness::temp_dir dir;
  std::string lib = dir.file("lib"), data = dir.file("data"), work = dir.file("work");

  // The defaults all succeed. A test that needs another behaviour writes the script or the
  // template again before it runs the program.
  setup() {
    // The first argument selects the answer: yes asks for name and version, anything else for the
    // name alone.
    script("project-id", "if [ \"$1\" = yes ]; then echo 'demo 3.1'; else echo demo; fi\n");
    script("user-email", "echo ana@example.org\n");
    team_script("echo '<fr-team@example.org>'\n");
    dir.write("work/t.pot", std::string(pot_header) + pot_messages);
  }
  // Recording comes before the body, so the arguments are kept even if the body fails or does not
  // return. Each argument is followed by a bar, so a single yes is stored as yes|. The file is
  // started afresh on each call, so it shows the last call only.
  void script(const std::string &name, const std::string &body) {
    dir.write("lib/" + name, "printf '%s|' \"$@\" > '" + dir.file("args-" + name) + "'\n" + body);
  }
  // This script lies under the data directory and is thus found through TRALATODATADIR, while
  // those of script are found through TRALATOLIBDIR. It records in the same way, so args_of works
  // for it too.
  void team_script(const std::string &body) {
    dir.write("data/projects/team-address",
              "printf '%s|' \"$@\" > '" + dir.file("args-team-address") + "'\n" + body);
  }
  // The record appears once the script starts, so a file that does not exist means that the
  // program did not call it. The text in parentheses cannot be mistaken for a record, because a
  // record ends in a bar.
  std::string args_of(const std::string &name) const {
    std::string f = dir.file("args-" + name);
    return harness::file_exists(f) ? harness::read_file(f) : "(not run)";
  }
  run_options options() const {
    run_options o;
    // The template t.pot is the only .pot file in this directory, so a run without -i finds it by
    // itself.
    o.cwd = work;
    o.stdin_closed = true;
    // Tests replace values by index: 0 is the library directory, 1 the data directory and 2 the
    // user. Keep this order, and add new entries at the end.
    o.env = {{"TRALATOLIBDIR", lib},
             {"TRALATODATADIR", data},
             {"USER", user_name()},
             {"LC_ALL", "C"},
             // No locale of this machine decides a character set.
             {"LOCPATH", dir.file("no-locales")}};
    return o;
  }
  run_result run(const std::vector<std::string> &args, run_options o) const {
    return harness::run("pocreate", args, o);
  }
  run_result run(const std::vector<std::string> &args) const { return run(args, options()); }
  std::string out(const std::string &name) const { return harness::read_file(work + "/" + name); }
};

// The value of a field of the header entry's msgstr, its string pieces
// joined, or "(none)".
std::string field(const std::string &po, const std::string &name) {
  // Both lines are matched together, so a long msgid that merely begins with an empty piece is not
  // taken for the header: there a string line follows, not msgstr.
  size_t start = po.find("msgid \"\"\nmsgstr \"");
  if (start == std::string::npos) return "(none)";
  std::string text;
  // Starts at the msgstr line itself, since its own string may already hold a field, as in
  // templates whose header is a single line.
  size_t line = start + std::string("msgid \"\"\n").size();
  // A blank line ends the entry.
  while (line < po.size() && po[line] != '\n') {
    size_t end = po.find('\n', line);
    // The piece lies between the first and the last quote of the line, which drops the msgstr
    // keyword in front. For an empty string q2 is q1 + 1, and nothing is added.
    size_t q1 = po.find('"', line), q2 = po.rfind('"', end);
    text += po.substr(q1 + 1, q2 - q1 - 1);
    line = end + 1;
  }
  // Lines end in the escape \n.
  std::string key = name + ": ";
  // Goes from field to field and compares at the start of each, so a name inside another field's
  // value does not match. The colon in the key keeps Language apart from Language-Team. For
  // "Language: fr" at the start, the key has 10 characters and end is 12, which leaves the 2
  // characters of fr.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\\n", at);
    // The last field may come without its newline and then reaches to the end of the text. Adding
    // 2 below moves past the end, and the loop stops.
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, key.size(), key) == 0)
      return text.substr(at + key.size(), end - at - key.size());
    at = end + 2;
  }
  return "(none)";
}

// PO text with the value of the header field NAME replaced by VALUE.
std::string mask_field(std::string po, const std::string &name, const std::string &value) {
  // The opening quote is part of the search, so the field is found only where it begins a string
  // line. A field that is not there leaves the text as it was.
  size_t at = po.find("\"" + name + ": ");
  if (at == std::string::npos) return po;
  // The 3 covers the opening quote, the colon and the space; for Language the value starts 11
  // characters after the match.
  at += name.size() + 3;
  // The value is taken to end at the backslash of its newline escape, so it must not contain
  // another escape.
  return po.replace(at, po.find('\\', at) - at, value);
}

// "YYYY-MM-DD HH:MM+ZZZZ"
bool is_header_date(const std::string &s) {
  // A d stands for a digit and + for either sign; the other characters must match exactly. Ranges
  // are not looked at: only the form counts, for example 2026-03-04 05:06+0100.
  const std::string shape = "dddd-dd-dd dd:dd+dddd";
  if (s.size() != shape.size()) return false;
  for (size_t i = 0; i < s.size(); i++) {
    // The cast is needed because isdigit is undefined for negative values other than EOF, which a
    // plain char can have.
    bool ok = shape[i] == 'd'   ? isdigit((unsigned char)s[i]) != 0
              : shape[i] == '+' ? s[i] == '+' || s[i] == '-'
                                : s[i] == shape[i];
    if (!ok) return false;
  }
  return true;
}

TEST(PocreateHeader, EveryFieldAndTheComments) {
  setup s;
  run_result r = s.run({"-l", "fr_FR"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The empty line before the message belongs to runs that look for a translator; with
  // --no-translator it does not appear.
  EXPECT_EQ(r.err, "\nCreated fr.po.\n");
  std::string po = s.out("fr.po");
  std::string year = this_year();
  // The placeholders in the comments are filled in as well as those in the fields, and the fuzzy
  // mark is gone. CHARSET becomes ASCII, because options hides the machine's locales.
  // Report-Msgid-Bugs-To, the creation date and the messages must come through unchanged.
  std::string expected =
      "# French translations for demo package.\n"
      "# Copyright (C) " +
      year +
      " THE demo'S COPYRIGHT HOLDER\n"
      "# This file is distributed under the same license as the demo package.\n"
      "# " +
      translator("ana@example.org") + ", " + year +
      ".\n"
      "#\n"
      "msgid \"\"\n"
      "msgstr \"\"\n"
      "\"Project-Id-Version: demo 3.1\\n\"\n"
      "\"Report-Msgid-Bugs-To: \\n\"\n"
      "\"POT-Creation-Date: 2026-03-04 05:06+0100\\n\"\n"
      "\"PO-Revision-Date: DATE\\n\"\n"
      "\"Last-Translator: " +
      translator("ana@example.org") +
      "\\n\"\n"
      "\"Language-Team: French <fr-team@example.org>\\n\"\n"
      "\"Language: fr\\n\"\n"
      "\"MIME-Version: 1.0\\n\"\n"
      "\"Content-Type: text/plain; charset=ASCII\\n\"\n"
      "\"Content-Transfer-Encoding: 8bit\\n\"\n"
      "\"Plural-Forms: nplurals=2; plural=(n > 1);\\n\"\n" +
      std::string(pot_messages);
  // The time of the run cannot be known beforehand, so the form of the date is checked by itself
  // and the rest compared with the date masked.
  std::string date = field(po, "PO-Revision-Date");
  EXPECT_TRUE(is_header_date(date)) << date;
  EXPECT_EQ(mask_field(po, "PO-Revision-Date", "DATE"), expected);
  // The team script learns where it lives and what the target is.
  EXPECT_EQ(s.args_of("team-address"), s.data + "/projects|" + s.lib + "|fr|fr|");
  EXPECT_EQ(s.args_of("project-id"), "yes|");  // the version came from it; the name from the field
  // Part of the text that explains the question is enough here; its full wording is left open.
  EXPECT_NE(s.args_of("user-email").find("your email address"), std::string::npos);
}

TEST(PocreateHeader, NoTranslatorAsksNobody) {
  setup s;
  run_result r = s.run({"-l", "de_DE.UTF-8", "--no-translator"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "Created de.po.\n");
  std::string po = s.out("de.po");
  EXPECT_EQ(field(po, "Last-Translator"), "Automatically generated");
  EXPECT_EQ(field(po, "Language-Team"), "none");
  // Equal to the template's POT-Creation-Date, not the current time. Without a translator the
  // header thus depends neither on the clock nor on the user, and only the year in the comment
  // varies.
  EXPECT_EQ(field(po, "PO-Revision-Date"), "2026-03-04 05:06+0100");
  EXPECT_EQ(field(po, "Language"), "de");
  EXPECT_NE(po.find("# Automatically generated, " + this_year() + ".\n"), std::string::npos);
  // Fixed texts fill both fields, so the scripts that could ask somebody must not even be started.
  EXPECT_EQ(s.args_of("user-email"), "(not run)");
  EXPECT_EQ(s.args_of("team-address"), "(not run)");
}

TEST(PocreateHeader, FieldsTheTemplateLacksAreAppended) {
  setup s;
  // No comments, a header of one field without newline, a project name
  // without version in the template.
  s.dir.write("work/t.pot",
              "msgid \"\"\nmsgstr \"Project-Id-Version: tool\"\n\nmsgid \"a\"\nmsgstr \"\"\n");
  run_result r = s.run({"-l", "sv_SE", "-o", "-"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string po = r.out;
  // The cut falls before the blank line and takes the header's last newline with it, which is why
  // the expected text ends without one.
  std::string header = po.substr(0, po.find("\n\n"));
  // The first field gets the newline it lacked, and the others follow in a fixed order.
  // Report-Msgid-Bugs-To and POT-Creation-Date are not added. Date and translator are masked, as
  // they depend on the clock and the user.
  EXPECT_EQ(mask_field(mask_field(header, "PO-Revision-Date", "X"), "Last-Translator", "X"),
            "msgid \"\"\n"
            "msgstr \"\"\n"
            "\"Project-Id-Version: tool\\n\"\n"
            "\"PO-Revision-Date: X\\n\"\n"
            "\"Last-Translator: X\\n\"\n"
            "\"Language-Team: Swedish <fr-team@example.org>\\n\"\n"
            "\"Language: sv\\n\"\n"
            "\"MIME-Version: 1.0\\n\"\n"
            "\"Content-Type: text/plain; charset=ASCII\\n\"\n"
            "\"Content-Transfer-Encoding: 8bit\\n\"\n"
            "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"");
  // The template already names a project, so the script is not needed. With the placeholder of
  // pot_header it is asked.
  EXPECT_EQ(s.args_of("project-id"), "(not run)");
}

// The last word counts as the version and is cut off with all the spaces before it: "tralato demo
// 2.0" loses three spaces and 2.0 but keeps the space inside the name.
TEST(PocreateHeader, ProjectNameFromTheField) {
  struct {
    const char *value;
    const char *project;
  } cases[] = {
      {"hello 1.2", "hello"},
      {"tralato demo   2.0", "tralato demo"},
      {"nospace", "nospace"},
      {" 1.0", " 1.0"},  // nothing would remain: kept whole
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    setup s;
    s.dir.write("work/t.pot",
                std::string("# The PACKAGE'S notes.\nmsgid \"\"\nmsgstr \"Project-Id-Version: ") +
                    c.value + "\\n\"\n");
    run_result r = s.run({"-l", "it", "-o", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    // PACKAGE in the template's comment serves as a probe: the name that was derived shows up in
    // the first line of the output.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), std::string("# The ") + c.project + "'S notes.");
    EXPECT_EQ(s.args_of("project-id"), "(not run)");
  }
}

// A template in UTF-8 keeps that character set whatever the locale says, and lower case is written
// as UTF-8. ISO-8859-1 and the placeholder give way to the locale's character set, which is ASCII
// while LOCPATH leads to no locales.
TEST(PocreateHeader, ContentTypeCharset) {
  struct {
    const char *template_type;
    const char *locale;
    const char *expected;
  } cases[] = {
      {"text/plain; charset=utf-8", "de_DE", "text/plain; charset=UTF-8"},
      {"text/plain; charset=UTF-8", "de_DE.ISO-8859-1", "text/plain; charset=UTF-8"},
      {"text/plain; charset=ISO-8859-1", "de_DE", "text/plain; charset=ASCII"},
      {"text/plain; charset=CHARSET", "de_DE", "text/plain; charset=ASCII"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.template_type);
    setup s;
    s.dir.write("work/t.pot",
                std::string("msgid \"\"\nmsgstr \"Content-Type: ") + c.template_type + "\\n\"\n");
    run_result r = s.run({"-l", c.locale, "-o", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(field(r.out, "Content-Type"), c.expected);
  }
  // The target locale's own character set, where the locale can be built.
  std::string locpath = harness::make_locale("de_DE.ISO-8859-1");
  // The table above has been checked by now; the skip concerns only the part that needs a real
  // locale.
  if (locpath.empty()) GTEST_SKIP() << "cannot build de_DE.ISO-8859-1 here";
  setup s;
  run_options o = s.options();
  // options has already set LOCPATH to a directory without locales, so this later entry has to
  // win.
  o.env.push_back({"LOCPATH", locpath});
  run_result r = s.run({"-l", "de_DE.ISO-8859-1", "-o", "-"}, o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(field(r.out, "Content-Type"), "text/plain; charset=ISO-8859-1");
}

TEST(PocreatePlurals, FormsFollowTheLanguage) {
  struct {
    const char *locale;
    const char *plural_forms;  // prefix of the field
    int forms;
  } cases[] = {
      {"ja_JP", "nplurals=1; plural=0;", 1},
      {"de_DE", "nplurals=2; plural=(n != 1);", 2},
      {"fr_FR", "nplurals=2; plural=(n > 1);", 2},
      {"ru_RU", "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 :", 3},
      {"pl_PL", "nplurals=3; plural=(n==1 ? 0 :", 3},
      {"ar", "nplurals=6; plural=", 6},
      // No table row: the template's field stays, and its count is not a
      // number, so the default two forms are kept.
      {"xx_YY", "nplurals=INTEGER; plural=EXPRESSION;", 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.locale);
    setup s;
    run_result r = s.run({"-l", c.locale, "-o", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string pf = field(r.out, "Plural-Forms");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(pf.rfind(c.plural_forms, 0), 0u) << pf;
    std::string forms;
    // Builds the whole run of lines expected after msgid_plural, so the forms must be in order and
    // without gaps: msgstr[0] alone for ja_JP, 0 to 2 for ru_RU.
    for (int i = 0; i < c.forms; i++) forms += "msgstr[" + std::to_string(i) + "] \"\"\n";
    EXPECT_NE(r.out.find("msgid_plural \"%d files\"\n" + forms), std::string::npos) << r.out;
    // The form after the last must not exist. For ja_JP this is msgstr[1], which the template has
    // and pocreate must remove.
    EXPECT_EQ(r.out.find("msgstr[" + std::to_string(c.forms) + "]"), std::string::npos);
  }
}

// The country is dropped for de_DE and kok_IN but kept for de_CH and pt_BR. The character set goes
// and the modifier stays: sr_RS.UTF-8@latin becomes sr_RS@latin. The team can depend on the
// country, as for de_AT, while de_CH gets the name of its language and the unknown qq a made-up
// one.
TEST(PocreateLocale, CatalogAndFileNames) {
  struct {
    const char *lang;
    const char *file;
    const char *language_field;
    const char *team;
  } cases[] = {
      {"de_DE.UTF-8", "de.po", "de", "German"},
      {"de_CH", "de_CH.po", "de_CH", "German"},
      {"de_AT.UTF-8", "de_AT.po", "de_AT", "Austrian"},
      {"pt_BR", "pt_BR.po", "pt_BR", "Brazilian Portuguese"},
      {"sr_RS.UTF-8@latin", "sr_RS@latin.po", "sr_RS@latin", "Serbian"},
      {"kok_IN", "kok.po", "kok", "Konkani"},
      {"qq", "qq.po", "qq", "Language qq"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.lang);
    setup s;
    s.team_script("true\n");  // no team address
    run_options o = s.options();
    // Here the locale must come from LANG. LC_ALL and LC_MESSAGES take precedence over it, so the
    // list from options, which sets LC_ALL, is replaced and both are unset.
    o.env = {{"TRALATOLIBDIR", s.lib}, {"TRALATODATADIR", s.data}, {"LANG", c.lang}};
    o.unset_env = {"LC_ALL", "LC_MESSAGES"};
    run_result r = s.run({}, o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, std::string("\nCreated ") + c.file + ".\n");
    std::string po = s.out(c.file);
    EXPECT_EQ(field(po, "Language"), c.language_field);
    EXPECT_EQ(field(po, "Language-Team"), c.team);
  }
}

// Case does not matter in the lookup: FRANCAIS gives the same catalog as francais. A name that
// resolves to nothing is used as the locale itself, so lonely gives lonely.po.
TEST(PocreateLocale, AliasesReplaceTheLocale) {
  struct {
    const char *name;
    const char *file;
    const char *content_type;
  } cases[] = {
      {"francais", "fr.po", "text/plain; charset=ASCII"},
      {"FRANCAIS", "fr.po", "text/plain; charset=ASCII"},
      {"nederlands", "nl.po", "text/plain; charset=ASCII"},  // second file only
      {"deutsch", "de.po", "text/plain; charset=ASCII"},     // the first file wins
      {"lonely", "lonely.po", "text/plain; charset=ASCII"},  // no value: no alias
  };
  std::string program = std::string(TRALATO_BUILD_DIR) + "/tests/bin/pocreate";
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    setup s;
    run_options o = s.options();
    o.argv0 = "pocreate";
    run_result r = harness::run_path(program, {"-l", c.name}, o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(harness::file_exists(s.work + "/" + c.file));
  }
}

TEST(PocreateEnglish, TranslationsAreTheOriginals) {
  setup s;
  // The extra entry comes with a translation of its own, which must survive while the empty ones
  // are filled from their originals.
  s.dir.write("work/t.pot",
              std::string(pot_header) + pot_messages + "\nmsgid \"done\"\nmsgstr \"already\"\n");
  run_result r = s.run({"-l", "en_US"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The country stays in the name here, unlike fr_FR, which gives fr.po.
  std::string po = s.out("en_US.po");
  EXPECT_EQ(field(po, "Language-Team"), "English <fr-team@example.org>");
  EXPECT_NE(po.find("msgid \"Hello\"\nmsgstr \"Hello\"\n"), std::string::npos) << po;
  // Form 0 takes the msgid and form 1 the msgid_plural.
  EXPECT_NE(po.find("msgid_plural \"%d files\"\nmsgstr[0] \"one file\"\nmsgstr[1] \"%d files\"\n"),
            std::string::npos);
  EXPECT_NE(po.find("msgid \"done\"\nmsgstr \"already\"\n"), std::string::npos);
  EXPECT_NE(po.find("# English translations for demo package.\n"), std::string::npos);
}

TEST(PocreateScripts, FailuresFallBack) {
  setup s;
  // The output is valid, but the exit status is not 0, so half-done must not reach the header.
  s.script("project-id", "echo half-done; exit 3\n");
  s.script("user-email", "printf 'ana\\001@example.org\\n'\n");  // not a header value
  // Success depends on pocreate giving up by itself, for after 60 seconds the script would end
  // normally with no output. With exec the sleep replaces the shell, so stopping that one process
  // ends the whole script.
  s.team_script("exec sleep 60\n");                              // never answers
  run_result r = s.run({"-l", "fr_FR"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string pid = s.lib + "/project-id", mail = s.lib + "/user-email",
              team = s.data + "/projects/team-address";
  // The order of the messages is the order of the calls. project-id appears twice because its
  // first failure leaves the placeholder in the field, so the name for the comments has to be
  // asked for again.
  EXPECT_EQ(r.err, "pocreate: " + pid +
                       " subprocess failed with exit code 3\n"
                       "pocreate: " +
                       mail +
                       " subprocess I/O error\n"
                       "pocreate: " +
                       team +
                       " subprocess I/O error\n"
                       "pocreate: " +
                       pid +
                       " subprocess failed with exit code 3\n"
                       "\nCreated fr.po.\n");
  std::string po = s.out("fr.po");
  // Each field falls back on its own: the project keeps its placeholder, the translator keeps the
  // real full name with the placeholder address, and the team is left with the language name.
  EXPECT_EQ(field(po, "Project-Id-Version"), "PACKAGE VERSION");
  EXPECT_EQ(field(po, "Last-Translator"), translator("EMAIL@ADDRESS"));
  EXPECT_EQ(field(po, "Language-Team"), "French");
  EXPECT_NE(po.find("# French translations for PACKAGE package.\n"
                    "# Copyright (C) " +
                    this_year() + " THE PACKAGE'S COPYRIGHT HOLDER\n"),
            std::string::npos);
}

TEST(PocreateScripts, MissingScriptsAreQuiet) {
  setup s;
  run_options o = s.options();
  // Entries 0 and 1 are the library and data directories. A script that is not there is passed
  // over without a message, unlike one that runs and fails.
  o.env[0].second = s.dir.file("nowhere");
  o.env[1].second = s.dir.file("nowhere");
  run_result r = s.run({"-l", "fr_FR"}, o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "\nCreated fr.po.\n");
  std::string po = s.out("fr.po");
  EXPECT_EQ(field(po, "Project-Id-Version"), "PACKAGE VERSION");
  EXPECT_EQ(field(po, "Last-Translator"), translator("EMAIL@ADDRESS"));
}

TEST(PocreateUser, AnUnknownUserIsNotFatal) {
  setup s;
  run_options o = s.options();
  // Entry 2 is USER. The full name is still expected, so it has to be found by the user id, as
  // user_fullname does.
  o.env[2].second = "no-such-user-of-this-test";
  run_result r = s.run({"-l", "fr_FR", "-o", "-"}, o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(field(r.out, "Last-Translator"), translator("ana@example.org"));
}

// With a terminal, the e-mail script asks, and the answer typed there goes
// into the header.  The terminal is a pseudo-terminal that script(1) makes.
TEST(PocreateUser, AsksOnATerminal) {
  if (!harness::file_exists("/usr/bin/script")) GTEST_SKIP() << "no script(1) here";
  setup s;
  harness::temp_dir home;
  run_options o = s.options();
  o.env[0].second = std::string(TRALATO_BUILD_DIR) + "/pkglib";  // the real scripts
  // An empty home directory, no system-wide git settings and no EMAIL keep the machine's own
  // configuration from influencing the suggested address.
  o.env.push_back({"HOME", home.path()});
  o.env.push_back({"GIT_CONFIG_NOSYSTEM", "1"});
  o.unset_env = {"EMAIL", "GIT_CONFIG_GLOBAL", "XDG_CONFIG_HOME"};
  // script passes its standard input on to the pseudo-terminal, where the e-mail script reads it
  // as a typed line.
  o.stdin_data = "ana@typed.example.org\n";
  o.stdin_closed = false;
  // With -e script returns the exit status of pocreate, and -q leaves out its own start and end
  // messages. The recording goes to /dev/null.
  run_result r = harness::run_path(
      "/usr/bin/script",
      {"-qec", harness::program_path("pocreate") + " -l fr_FR -o out.po", "/dev/null"}, o);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Everything written to the pseudo-terminal, prompts included, comes back through the standard
  // output of script.
  EXPECT_NE(r.out.find("your email address"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Your e-mail address ["), std::string::npos) << r.out;
  EXPECT_EQ(field(s.out("out.po"), "Last-Translator"), translator("ana@typed.example.org"));
}

TEST(PocreateErrors, UsageAndRefusals) {
  const std::string more =
      "Found more than one .pot file.\n"
      "Please specify the input .pot file through the --input option.\n"
      "Try 'pocreate --help' for more information.\n";
  const std::string none =
      "Found no .pot file in the current directory.\n"
      "Please specify the input .pot file through the --input option.\n"
      "Try 'pocreate --help' for more information.\n";
  struct {
    const char *what;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> args;
    // An empty string marks the parse error, whose wording is left open: the message only has to
    // name a.pot.
    std::string err;
  } cases[] = {
      {"two templates", {{"a.pot", ""}, {"b.pot", ""}}, {"-l", "fr"}, more},
      {"a bare .pot is no template", {{".pot", ""}}, {"-l", "fr"}, none},
      {"operand", {{"a.pot", ""}}, {"-l", "fr", "x"}, "pocreate: too many arguments\n"},
      {"two inputs",
       {},
       {"-i", "a.pot", "-i", "b.pot"},
       "pocreate: at most one input file allowed\nTry 'pocreate --help' for more information.\n"},
      {"a slash in the catalog name",
       {{"a.pot", ""}},
       {"-l", "a/../evil"},
       "pocreate: invalid locale name: a/../evil\n"},
      {"an empty catalog name",
       {{"a.pot", ""}},
       {"-l", ".UTF-8"},
       "pocreate: invalid locale name: .UTF-8\n"},
      {"a negative page width",
       {{"a.pot", ""}},
       {"-l", "it", "-w", "-5"},
       "pocreate: invalid page width: -5\n"},
      {"output exists",
       {{"a.pot", ""}, {"fr.po", "old"}},
       {"-l", "fr_FR"},
       "Output file fr.po already exists.\n"
       "Please specify the locale through the --locale option or\n"
       "the output .po file through the --output-file option.\n"},
      {"template does not parse", {{"a.pot", "msgid \"x\"\nmsgstr\n"}}, {"-l", "it"}, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    setup s;
    // Separate from the work directory of setup, whose t.pot would be found too and upset the
    // cases that count templates.
    harness::temp_dir work;
    for (const auto &f : c.files) work.write(f.first, f.second);
    run_options o = s.options();
    o.cwd = work.path();
    run_result r = s.run(c.args, o);
    EXPECT_EQ(r.status, 1);
    if (!c.err.empty())
      EXPECT_EQ(r.err, c.err);
    else
      EXPECT_NE(r.err.find("a.pot:"), std::string::npos) << r.err;
    // A refused run must leave no catalog. it.po belongs to the page width and parse cases,
    // evil.po is where a/../evil would lead, and .po is the file name an empty catalog name would
    // give.
    EXPECT_FALSE(harness::file_exists(work.file("it.po")));
    EXPECT_FALSE(harness::file_exists(work.file("evil.po")));
    EXPECT_FALSE(harness::file_exists(work.file(".po")));
    // The label is compared as text, so it must be changed here and in the table together.
    if (std::string(c.what) == "output exists") {
      EXPECT_EQ(harness::read_file(work.file("fr.po")), "old");
    }
  }
}

TEST(PocreateOptions, HelpAndVersion) {
  setup s;
  // A request for help takes precedence over the other option and ends with status 0.
  run_result r = s.run({"--help", "-l", "fr"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      r.out.rfind("Usage: pocreate [OPTION]\n\n"
                  "Creates a new PO file, initializing the meta information with values from the\n"
                  "user's environment.\n\n",
                  0),
      0u)
      << r.out;
  EXPECT_NE(
      r.out.find("      --no-translator         assume the PO file is automatically generated\n"),
      std::string::npos);
  r = s.run({"-V"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
            std::string("pocreate (KVO tralato-tools) ") + VERSION);
  r = s.run({"--bogus"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.err,
      "pocreate: unrecognized option '--bogus'\nTry 'pocreate --help' for more information.\n");
}

TEST(PocreateErrors, NoLocaleInTheEnvironment) {
  setup s;
  run_options o = s.options();
  // LC_ALL takes precedence over LANG and LC_MESSAGES, so the caller's own settings cannot supply
  // a language.
  o.env = {{"TRALATOLIBDIR", s.lib}, {"LC_ALL", "C"}};
  run_result r = s.run({}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "You are in a language indifferent environment.  Please set\n"
            "your LANG environment variable, as described in the ABOUT-NLS\n"
            "file.  This is necessary so you can test your translations.\n");
  // Given explicitly, C is a locale like any other.
  r = s.run({"-l", "C", "-o", "-"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(PocreateOutput, AnExplicitOutputIsOverwritten) {
  setup s;
  // Without -o an existing fr.po makes the run fail; naming the file is what permits replacing it.
  harness::write_file(s.work + "/fr.po", "old\n");
  run_result r = s.run({"-l", "fr_FR", "-o", "fr.po", "-i", "t.pot"});
  ASSERT_EQ(r.status, 0) << r.err;
  // For the old text field would return "(none)", so fr shows that the file was written anew.
  EXPECT_EQ(field(s.out("fr.po"), "Language"), "fr");
  // Standard input as template.
  run_options o = s.options();
  o.stdin_data = harness::read_file(s.work + "/t.pot");
  r = s.run({"-l", "fr_FR", "-i", "-", "-o", "-"}, o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(field(r.out, "Language"), "fr");
}

}  // namespace
