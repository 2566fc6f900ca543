// End-to-end tests of cyrtoroman, in a UTF-8 and an ISO-8859-5 locale.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

using harness::run;
using harness::run_options;
using harness::run_result;

run_options in_locale(const std::string &locale, const std::string &input) {
  run_options o;
  std::string dir = harness::make_locale(locale);
  if (!dir.empty()) o.env = {{"LOCPATH", dir}, {"LC_ALL", locale}};
  o.stdin_data = input;
  return o;
}

TEST(Cyrtoroman, Utf8Locale) {
  if (harness::make_locale("sr_RS.UTF-8").empty()) GTEST_SKIP() << "no sr_RS.UTF-8 locale";
  struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"Добар дан, Ђорђе!\nЉУБАВ и Џак\n", "Dobar dan, Đorđe!\nLJUBAV i Džak\n"},
      {"last line without newline: ЏЏ", "last line without newline: DŽDŽ"},
      {"Latin stays: Ljubav, Čačak\n", "Latin stays: Ljubav, Čačak\n"},
  };
  for (const auto &c : cases) {
    run_result r = run("cyrtoroman", {}, in_locale("sr_RS.UTF-8", c.in));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

TEST(Cyrtoroman, Iso88595Locale) {
  if (harness::make_locale("ru_RU.ISO-8859-5").empty()) GTEST_SKIP() << "no ISO-8859-5 locale";
  // Љубав и мир: every Latin letter of the result exists in ISO-8859-5.
  run_result r = run("cyrtoroman", {},
                     in_locale("ru_RU.ISO-8859-5", "\xA9\xE3\xD1\xD0\xD2 \xD8 \xDC\xD8\xE0\n"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Ljubav i mir\n");

  // Ž has no place in ISO-8859-5.
  r = run("cyrtoroman", {}, in_locale("ru_RU.ISO-8859-5", "\xB6\xD5\xDD\xD0\n"));  // Жена
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("error while converting from \"UTF-8\" encoding to \"ISO-8859-5\" encoding"),
            std::string::npos)
      << r.err;
}

TEST(Cyrtoroman, InvalidInputForTheLocale) {
  if (harness::make_locale("sr_RS.UTF-8").empty()) GTEST_SKIP() << "no sr_RS.UTF-8 locale";
  // Not UTF-8: bytes go through unchanged, as with any text the table lacks.
  run_result r = run("cyrtoroman", {}, in_locale("sr_RS.UTF-8", "\xFF\xD0\n"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\xFF\xD0\n");
  // In the C locale nothing outside ASCII is valid.
  run_options o;
  o.stdin_data = "\xD0\x90\n";
  r = run("cyrtoroman", {}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("input is not valid in \""), std::string::npos) << r.err;
}

TEST(Cyrtoroman, CommandLineAndReadErrors) {
  run_result r = run("cyrtoroman", {"-"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "cyrtoroman: too many arguments\n");
  r = run("cyrtoroman", {"--bogus"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Try 'cyrtoroman --help' for more information.\n"), std::string::npos);

  // Standard input that cannot be read (a directory) is an error, not an
  // empty text.
  std::string path = harness::program_path("cyrtoroman");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  char *argv[] = {const_cast<char *>("cyrtoroman"), nullptr};
  char *envp[] = {const_cast<char *>("LC_ALL=C"), nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, path.c_str(), &fa, nullptr, argv, envp), 0);
  posix_spawn_file_actions_destroy(&fa);
  int status;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
