// webfetch end to end with fake fetching programs on PATH: the order of the
// methods, what reaches standard output, the fall-back copy and the errors.
// No test touches the network.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "config.h"
#include "tests/harness/harness.h"

namespace {

using harness::run_options;
using harness::run_result;

// Appears in the fake programs' logs and in the expected messages. It is never contacted, because
// the runs that use it find nothing but fakes on PATH.
const char url[] = "http://example.org/teams.html";

// Fake programs: NAME's script body; each records "NAME ARGS" in the log.
struct fakes {
  // Must stay the first member: bin, log and local are initialised from it, and members are
  // initialised in the order of their declaration.
  harness::temp_dir dir;
  std::string bin = dir.file("bin"), log = dir.file("log");
  std::string local = dir.write("local.html", "local copy\n");

  // Writing a file below bin creates the directory, so PATH names an existing one even in the case
  // that installs no program.
  fakes() { dir.write("bin/.keep", ""); }
  void program(const std::string &name, const std::string &body) {
    // The log line is written before the body runs, so a call is recorded even when the body exits
    // with an error. PATH holds just the fakes, so a body has to make do with what the shell has
    // built in, such as printf, test and exit.
    std::string path =
        dir.write("bin/" + name, "#!/bin/sh\necho \"" + name + " $*\" >> '" + log + "'\n" + body);
    // Without the execute bit the script would not be run from PATH, and the method would count as
    // missing.
    chmod(path.c_str(), 0755);
  }
  // A fetching program whose --version probe exits with PROBE and whose
  // fetch prints OUTPUT and exits with STATUS.
  void fetcher(const std::string &name, int probe, const std::string &output, int status) {
    // The output becomes the format of the shell's printf, which turns the two characters \n into
    // a newline. A percent sign or a single quote in it would therefore not be printed as it
    // stands.
    program(name, "if [ \"$1\" = --version ]; then exit " + std::to_string(probe) + "; fi\n" +
                      "printf '" + output + "'\nexit " + std::to_string(status) + "\n");
  }
  // The log comes into being with the first call, so a missing log means that no fake program was
  // run.
  std::string calls() const { return harness::file_exists(log) ? harness::read_file(log) : ""; }
  run_result run(const std::vector<std::string> &args,
                 std::vector<std::pair<std::string, std::string>> env = {}) const {
    run_options o;
    o.stdin_closed = true;
    // PATH is replaced, not extended, so an installed curl or java cannot be found. The jar does
    // not exist, which does no harm because the fake java merely logs its path.
    o.env = {{"PATH", bin}, {"TRALATOJAR", "/nonexistent/tralato.jar"}};
    // Values inherited from the caller could change the java command line that is compared with
    // the log.
    o.unset_env = {"JAVA", "CLASSPATH"};
    for (auto &e : env) o.env.push_back(e);
    return harness::run("webfetch", args, o);
  }
};

// Has no newline, because the program adds the outcome to the same line: " done.", " failed." or "
// timed out.".
const std::string retrieving = std::string("Retrieving ") + url + "...";

TEST(WebfetchMethods, OrderAndOutcome) {
  struct {
    const char *what;
    // A plain function pointer suffices because the lambdas capture nothing. It lets the same
    // arrangement be applied to two separate sets of fakes.
    void (*arrange)(fakes &);
    std::string out, err, calls;
  } cases[] = {
      {"the Java helper fetches: nothing else runs",
       [](fakes &f) {
         // Curl is installed as well and would answer, so its absence from the log shows that the
         // search stopped at java.
         f.program("java", "printf 'from java\\n'\n");
         f.fetcher("curl", 0, "from curl\\n", 0);
       },
       "from java\n", " done.\n",
       "java -classpath /nonexistent/tralato.jar kvo.tralato.GetURL "
       "http://example.org/teams.html\n"},
      {"the Java helper times out: no other method, no copy",
       [](fakes &f) {
         // Status 2 is how the helper reports a timeout. The run still exits with 0 but prints
         // nothing at all, not even the local copy.
         f.program("java", "exit 2\n");
         f.fetcher("curl", 0, "from curl\\n", 0);
       },
       "", " timed out.\n",
       "java -classpath /nonexistent/tralato.jar kvo.tralato.GetURL "
       "http://example.org/teams.html\n"},
      {"Java fails after writing: its part is dropped; lynx fetches",
       [](fakes &f) {
         // Text already written by a method that then fails must not reach the output in front of
         // what lynx delivers.
         f.program("java", "printf 'half of'\nexit 1\n");
         // The probe exits with 1, so netpull counts as unavailable: the log has its --version
         // call but no fetch.
         f.fetcher("netpull", 1, "", 0);
         f.fetcher("lynx", 0, "from lynx\\n", 0);
       },
       "from lynx\n", " done.\n",
       "java -classpath /nonexistent/tralato.jar kvo.tralato.GetURL http://example.org/teams.html\n"
       "netpull --version\nlynx --version\nlynx -source http://example.org/teams.html\n"},
      {"netpull fails: the local copy, lynx and curl untried",
       [](fakes &f) {
         // The probe succeeds and the fetch fails with 8, which ends the search. The error page
         // that was printed is dropped in favour of the local copy.
         f.fetcher("netpull", 0, "<html>error page", 8);
         f.fetcher("lynx", 0, "from lynx\\n", 0);
         f.fetcher("curl", 0, "from curl\\n", 0);
       },
       "local copy\n", " failed.\n",
       "netpull --version\nnetpull -q -O - -T 30 http://example.org/teams.html\n"},
      {"netpull missing in effect (127): lynx",
       [](fakes &f) {
         // 127 is the shell's status for a command that was not found, so it is treated as a
         // missing program and the search goes on, unlike other failures of netpull.
         f.fetcher("netpull", 0, "", 127);
         f.fetcher("lynx", 0, "from lynx\\n", 0);
       },
       "from lynx\n", " done.\n",
       "netpull --version\nnetpull -q -O - -T 30 http://example.org/teams.html\n"
       "lynx --version\nlynx -source http://example.org/teams.html\n"},
      {"curl whose probe exits with 2 counts, and is run with --fail",
       [](fakes &f) { f.fetcher("curl", 2, "from curl\\n", 0); }, "from curl\n", " done.\n",
       "curl --version\ncurl --silent --fail http://example.org/teams.html\n"},
      {"curl failing: the local copy only", [](fakes &f) { f.fetcher("curl", 0, "partial", 22); },
       "local copy\n", " failed.\n",
       "curl --version\ncurl --silent --fail http://example.org/teams.html\n"},
      {"curl's probe failing otherwise: unavailable",
       [](fakes &f) { f.fetcher("curl", 1, "from curl\\n", 0); }, "local copy\n", " failed.\n",
       "curl --version\n"},
      {"nothing present: the local copy", [](fakes &) {}, "local copy\n", " failed.\n", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    fakes f;
    c.arrange(f);
    run_result r = f.run({url, f.local});
    // Holds for each case in the table: falling back to the local copy is a success as far as the
    // exit status goes.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, retrieving + c.err);
    EXPECT_EQ(f.calls(), c.calls);
    // Quiet: the same output, nothing on standard error.
    fakes g;
    // A second set of fakes starts with an empty log and directory, so nothing from the first run
    // can affect the quiet one.
    c.arrange(g);
    r = g.run({"-q", url, g.local});
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

TEST(WebfetchMethods, RealJavaHelperOnAFileUrl) {
  std::string jar = std::string(TRALATO_BUILD_DIR) + "/share/tralato.jar";
  // Needs the jar from the build directory and an installed Java, and is skipped when either is
  // missing.
  if (!harness::file_exists(jar) || !harness::file_exists("/usr/bin/java"))
    GTEST_SKIP() << "no Java here";
  fakes f;
  std::string doc = f.dir.write("doc.txt", "the document\n");
  run_options o;
  o.stdin_closed = true;
  o.env = {{"PATH", "/usr/bin:/bin"}, {"TRALATOJAR", jar}};
  // Calls the harness directly because fakes::run would hide the real java. The local file holds
  // different text, so the output shows that the document was fetched and not replaced by the
  // copy.
  run_result r = harness::run("webfetch", {"file://" + doc, f.local}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "the document\n");
  EXPECT_EQ(r.err, "Retrieving file://" + doc + "... done.\n");
}

TEST(WebfetchErrors, Refusals) {
  struct {
    const char *what;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"one operand", {url}, "webfetch: expected two arguments\n"},
      {"three operands", {url, "a", "b"}, "webfetch: expected two arguments\n"},
      {"a URL that reads as an option",
       {"--", "--output=/tmp/x", "f"},
       "webfetch: invalid URL: --output=/tmp/x\n"},
      {"bad option",
       {"-x", url, "f"},
       "webfetch: invalid option -- 'x'\nTry 'webfetch --help' for more information.\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    fakes f;
    // A working fetcher is present, so the empty log checked below proves that the arguments are
    // refused before any method is tried, even the probe.
    f.fetcher("curl", 0, "from curl\\n", 0);
    run_result r = f.run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(f.calls(), "");
  }
  // Help and version come before the operand count.
  fakes h;
  // No operands are given, which would be an error in a normal run.
  run_result help = h.run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(
      help.out.rfind("Usage: webfetch [OPTION] URL FILE\n\n"
                     "Fetches and outputs the contents of an URL.  If the URL cannot be accessed,\n"
                     "the locally accessible FILE is used instead.\n\n",
                     0),
      0u);
  EXPECT_EQ(h.run({"-V"}).out.rfind("webfetch (KVO tralato-tools) ", 0), 0u);
  // Nothing fetched and no local copy either.
  fakes f;
  // No programs are installed and the fallback file does not exist. This is the one way in these
  // tests for a well-formed fetch request to exit with 1, and the message must give the reason
  // from the system.
  run_result r = f.run({url, f.dir.file("missing.html")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, retrieving + " failed.\nwebfetch: error while opening \"" +
                       f.dir.file("missing.html") + "\" for reading: No such file or directory\n");
}

}  // namespace
