// Runs the programs of this build tree for end-to-end tests.
#ifndef TESTS_HARNESS_H
#define TESTS_HARNESS_H

#include <string>
#include <utility>
#include <vector>

namespace harness {

struct run_result {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;  // standard output
  std::string err;  // standard error
};

struct run_options {
  std::string argv0;                                     // default: the program's bare name
  std::string stdin_data;                                // fed to standard input
  bool stdin_closed = false;                             // standard input is /dev/null when no data
  std::vector<std::pair<std::string, std::string>> env;  // set on top of the base
  std::vector<std::string> unset_env;
  std::string cwd;                   // default: the test's working directory
  std::string stdout_path;           // when set, standard output is this file
                                     // (e.g. "/dev/full"); out stays empty
  bool stdout_closed = false;        // the program starts with descriptor 1 closed
  bool stdout_reader_quits = false;  // the reader of standard output goes away
                                     // at once (the program sees a broken pipe)
  bool sigpipe_ignored = false;      // the program starts with SIGPIPE ignored
  int run_as_uid = -1;               // when >= 0 (test run as root): the program
  int run_as_gid = -1;               // runs under this user and group
  // The base environment is the test's own minus locale variables, with
  // LC_ALL=C unless env sets a locale variable.
};

// Absolute path of a program of this build: <build>/bin/NAME.
std::string program_path(const std::string &name);
// Absolute path below tests/data.
std::string data_path(const std::string &relative);

run_result run(const std::string &program, const std::vector<std::string> &args,
               const run_options &options = {});
// Same, with the program given by absolute path.
run_result run_path(const std::string &path, const std::vector<std::string> &args,
                    const run_options &options = {});

// A fresh temporary directory, removed with its contents at destruction.
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir &) = delete;
  temp_dir &operator=(const temp_dir &) = delete;
  const std::string &path() const { return path_; }
  std::string file(const std::string &name) const { return path_ + "/" + name; }
  // Writes a file below the directory and returns its path.
  std::string write(const std::string &name, const std::string &contents) const;

 private:
  std::string path_;
};

std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &contents);
bool file_exists(const std::string &path);

// Builds LOCALE (e.g. "de_DE.UTF-8", "ja_JP.EUC-JP") with localedef into a
// per-process directory and returns that directory (for LOCPATH), or "" when
// it cannot be built here (the caller then skips).
std::string make_locale(const std::string &locale);

}  // namespace harness

#endif
