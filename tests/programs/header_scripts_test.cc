// The header scripts pocreate runs, from the build tree: project-id on the
// build files of a project, user-email from the environment and the user's
// configuration, team-address from its table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config.h"
#include "tests/harness/harness.h"

namespace {

using harness::run_options;
using harness::run_result;

// Runs the header scripts through the shell and compares their standard output with exact
// expectations. Inputs are controlled by the tests: a temporary directory holding one build file,
// a temporary home with a chosen environment, or the arguments naming a table's directory. The
// paths come from the configured build directory, so the scripts must have been built before the
// tests run.
const std::string pkglib = std::string(TRALATO_BUILD_DIR) + "/pkglib";
const std::string projects = std::string(TRALATO_BUILD_DIR) + "/share/projects";

// The script is passed to /bin/sh as its first argument, so it needs no execute permission. The
// options are taken by value, which leaves the caller's set reusable for the next run.
run_result sh(const std::string &script, const std::vector<std::string> &args, run_options o) {
  std::vector<std::string> a = {script};
  a.insert(a.end(), args.begin(), args.end());
  // With standard input closed, a script that asks a question cannot wait for an answer.
  o.stdin_closed = true;
  return harness::run_path("/bin/sh", a, o);
}

TEST(ProjectIdScript, BuildFiles) {
  struct {
    const char *file;
    const char *contents;
    const char *name, *name_version;
  } cases[] = {
      {"configure.ac", "dnl x\nAC_INIT([Tralato Demo], [2.12.1], [bugs@example.org])\n",
       "Tralato Demo", "Tralato Demo 2.12.1"},
      {"configure.in", "AC_INIT(demo, 0.9)\n", "demo", "demo 0.9"},
      {"configure.ac", "AC_INIT([demo],\n        m4_esyscmd([build-aux/git-version-gen]))\n",
       "demo", "demo"},
      {"meson.build", "project('mesa-demo', 'c',\n  version : '0.3.1',\n  license : 'MIT')\n",
       "mesa-demo", "mesa-demo 0.3.1"},
      {"CMakeLists.txt",
       "cmake_minimum_required(VERSION 3.20)\nproject(Widget VERSION 4.5 LANGUAGES CXX)\n",
       "Widget", "Widget 4.5"},
      {"CMakeLists.txt", "project(Plain)\n", "Plain", "Plain"},
      {"package.json",
       "{\n  \"name\": \"web-demo\",\n  \"version\": \"1.0.0\",\n"
       "  \"dependencies\": {\"x\": \"2\"}\n}\n",
       "web-demo", "web-demo 1.0.0"},
      {"pyproject.toml",
       "[build-system]\nrequires = [\"x\"]\n[project]\nname = \"pydemo\"\n"
       "version = \"2.0\"\n",
       "pydemo", "pydemo 2.0"},
      {"setup.cfg", "[metadata]\nname = cfgdemo\nversion = 0.9.1\n", "cfgdemo", "cfgdemo 0.9.1"},
      {"README", "nothing to tell\n", "PACKAGE", "PACKAGE VERSION"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.contents);
    // A new directory for each case, so that no build file of an earlier case can be picked up.
    harness::temp_dir dir;
    dir.write(c.file, c.contents);
    run_options o;
    o.cwd = dir.path();
    run_result r = sh(pkglib + "/project-id", {}, o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string(c.name) + "\n");
    // With "yes" the version follows the name, as in "demo 0.9"; where the version is computed by
    // a macro, the name stands alone in both runs.
    r = sh(pkglib + "/project-id", {"yes"}, o);
    EXPECT_EQ(r.out, std::string(c.name_version) + "\n");
  }
}

// The sources are added from weakest to strongest and none is taken away, so each step also proves
// that the new source wins over those before it. Reordering the steps would lose that.
TEST(UserEmailScript, Sources) {
  harness::temp_dir home;
  run_options o;
  // Home and configuration directories point into the temporary directory and git's system-wide
  // file is switched off, so the settings of whoever runs the tests have no influence.
  o.env = {{"HOME", home.path()},
           {"USER", "ana"},
           {"GIT_CONFIG_NOSYSTEM", "1"},
           {"XDG_CONFIG_HOME", home.file("config")}};
  o.unset_env = {"EMAIL", "GIT_CONFIG_GLOBAL"};
  // Nothing configured and no terminal: the guess, at once.
  run_result r = sh(pkglib + "/user-email", {"Why we ask.\n"}, o);
  EXPECT_EQ(r.status, 0);
  // Only the start is compared, since what follows the @ is a guess that may differ between
  // machines.
  EXPECT_EQ(r.out.rfind("ana@", 0), 0u) << r.out;
  EXPECT_EQ(r.err, "");

  home.write(".hgrc", "[ui]\nusername = Ana Lima <ana@hg.example.org>\n");
  r = sh(pkglib + "/user-email", {"Why.\n"}, o);
  EXPECT_EQ(r.out, "ana@hg.example.org\n");

  // Without git at this path the step is left out, and the last one then only has to win over
  // .hgrc.
  if (harness::file_exists("/usr/bin/git")) {
    home.write(".gitconfig", "[user]\n\temail = ana@git.example.org\n");
    r = sh(pkglib + "/user-email", {"Why.\n"}, o);
    EXPECT_EQ(r.out, "ana@git.example.org\n");
  }

  o.env.push_back({"EMAIL", "ana@env.example.org"});
  // EMAIL leaves the list of unset variables because it is now given a value.
  o.unset_env = {"GIT_CONFIG_GLOBAL"};
  r = sh(pkglib + "/user-email", {"Why.\n"}, o);
  EXPECT_EQ(r.out, "ana@env.example.org\n");
}

TEST(TeamAddressScript, Table) {
  struct {
    const char *catalogname, *language, *out;
  } cases[] = {
      {"de", "de", "<tralato-de@lists.tralato.org>\n"},
      {"de_AT", "de", "<tralato-de@lists.tralato.org>\n"},  // the language's team
      {"pt_BR", "pt", "<tralato-pt-br@lists.tralato.org>\n"},
      {"pt", "pt", ""},
      {"xx", "xx", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.catalogname);
    // The table's directory is the first argument, separate from the script's own path.
    run_result r =
        sh(projects + "/team-address", {projects, pkglib, c.catalogname, c.language}, {});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
  // No table: nothing, and no failure.
  harness::temp_dir empty;
  // The same script as above, pointed at a directory without a table.
  run_result r = sh(projects + "/team-address", {empty.path(), pkglib, "de", "de"}, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
}

}  // namespace
