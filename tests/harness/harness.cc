/*
 * Runs a program in a child process, feeds its standard input and collects its output and status;
 * around that it offers temporary directories, file helpers and compiled locales. A run by name is
 * turned into a run by path, which prepares arguments and environment before the fork, sets up
 * descriptors and identity in the child, then serves the pipes from one poll loop and reaps the
 * child. Failures to create a pipe or process throw, while a child that cannot be set up or
 * executed shows as status 126 or 127. A run leaves SIGPIPE ignored in the calling process.
 */
#include "tests/harness/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "config.h"

extern char **environ;

namespace harness {

std::string program_path(const std::string &name) {
  return std::string(TRALATO_BUILD_DIR) + "/bin/" + name;
}

std::string data_path(const std::string &relative) {
  return std::string(TRALATO_SOURCE_DIR) + "/tests/data/" + relative;
}

// The rfind call with position 0 is a prefix test, so LC_ALL and LC_MESSAGES both match.
// POSIXLY_CORRECT is dropped as well because it changes how getopt orders options.
static bool is_locale_var(const std::string &name) {
  return name == "LANG" || name == "LANGUAGE" || name.rfind("LC_", 0) == 0 || name == "LOCPATH" ||
         name == "OUTPUT_CHARSET" || name == "POSIXLY_CORRECT";
}

run_result run(const std::string &program, const std::vector<std::string> &args,
               const run_options &options) {
  run_options o = options;
  // Without this, run_path would fall back to the full path, and messages that start with argv[0]
  // would contain the build directory.
  if (o.argv0.empty()) o.argv0 = program;
  return run_path(program_path(program), args, o);
}

run_result run_path(const std::string &path, const std::vector<std::string> &args,
                    const run_options &options) {
  std::map<std::string, std::string> env;
  for (char **e = environ; *e != nullptr; e++) {
    std::string kv(*e);
    size_t eq = kv.find('=');
    if (eq == std::string::npos) continue;
    std::string k = kv.substr(0, eq);
    if (!is_locale_var(k)) env[k] = kv.substr(eq + 1);
  }
  bool sets_locale = false;
  for (auto &kv : options.env) {
    env[kv.first] = kv.second;
    if (kv.first == "LANG" || kv.first.rfind("LC_", 0) == 0) sets_locale = true;
  }
  // LC_ALL overrides LANG and the other LC_ variables, so it is forced only when the test set none
  // of them. Setting just LANGUAGE still gives LC_ALL=C. The removals come last and can therefore
  // take out even this default.
  if (!sets_locale) env["LC_ALL"] = "C";
  for (auto &k : options.unset_env) env.erase(k);
  std::vector<std::string> envs;
  for (auto &kv : env) envs.push_back(kv.first + "=" + kv.second);

  std::vector<char *> argv;
  std::string argv0 = options.argv0.empty() ? path : options.argv0;
  argv.push_back(const_cast<char *>(argv0.c_str()));
  for (auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char *> envp;
  for (auto &e : envs) envp.push_back(const_cast<char *>(e.c_str()));
  envp.push_back(nullptr);

  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The child must also drop its copy of in[1]; while that is open, reading standard input would
    // never reach the end.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (!options.stdout_path.empty()) {
      int fd = open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (fd < 0) _exit(126);
      dup2(fd, 1);
      close(fd);
    }
    if (options.stdout_closed) close(1);
    if (options.stdin_closed && options.stdin_data.empty()) {
      int fd = open("/dev/null", O_RDONLY);
      if (fd >= 0 && fd != 0) {
        dup2(fd, 0);
        close(fd);
      }
    }
    // The program gets SIGPIPE at its default, as from a shell, unless the
    // test asks for it ignored.
    signal(SIGPIPE, options.sigpipe_ignored ? SIG_IGN : SIG_DFL);
    // Groups go first: after setuid has given up root, the process may no longer change them.
    if (options.run_as_gid >= 0 && (setgroups(0, nullptr) != 0 || setgid(options.run_as_gid) != 0))
      _exit(126);
    if (options.run_as_uid >= 0 && setuid(options.run_as_uid) != 0) _exit(126);
    // A relative stdout_path was opened before this and so refers to the test's directory, not to
    // cwd.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    execve(path.c_str(), argv.data(), envp.data());
    // Reached only when execve fails. _exit keeps the child from flushing stdio buffers copied
    // from the test.
    _exit(127);
  }
  // If the parent kept these write ends, its reads would never see the end of the program's
  // output.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // A program may exit without reading its input; the write then fails with EPIPE instead of
  // killing the test.
  signal(SIGPIPE, SIG_IGN);
  if (options.stdout_reader_quits) {
    close(out[0]);
    out[0] = -1;
  }
  run_result r;
  size_t written = 0;
  const std::string &data = options.stdin_data;
  if (data.empty()) {
    close(in[1]);
    in[1] = -1;
  } else {
    // A blocking write of a large input could hang while the program waits for its own output to
    // be read.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
  }
  bool out_open = out[0] >= 0, err_open = true;
  char buf[65536];
  while (out_open || err_open || in[1] >= 0) {
    struct pollfd fds[3];
    int n = 0;
    int iout = -1, ierr = -1, iin = -1;
    if (out_open) {
      fds[n] = {out[0], POLLIN, 0};
      iout = n++;
    }
    if (err_open) {
      fds[n] = {err[0], POLLIN, 0};
      ierr = n++;
    }
    if (in[1] >= 0) {
      fds[n] = {in[1], POLLOUT, 0};
      iin = n++;
    }
    if (poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Any event leads to a read, hangup included, since data may still be buffered; a read of 0
    // then marks the end.
    if (iout >= 0 && fds[iout].revents) {
      ssize_t k = read(out[0], buf, sizeof buf);
      if (k > 0)
        r.out.append(buf, k);
      else
        out_open = false;
    }
    if (ierr >= 0 && fds[ierr].revents) {
      ssize_t k = read(err[0], buf, sizeof buf);
      if (k > 0)
        r.err.append(buf, k);
      else
        err_open = false;
    }
    if (iin >= 0 && fds[iin].revents) {
      ssize_t k = write(in[1], data.data() + written, data.size() - written);
      if (k > 0) written += k;
      // An error such as EPIPE counts as everything written, which closes the pipe below. EAGAIN
      // just waits for the next round.
      if (k < 0 && errno != EAGAIN) written = data.size();
      if (written == data.size()) {
        close(in[1]);
        in[1] = -1;
      }
    }
    if (!out_open && !err_open && in[1] >= 0) {
      close(in[1]);
      in[1] = -1;
    }
  }
  if (out[0] >= 0) close(out[0]);
  close(err[0]);
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {}
  // An abort, signal 6, is reported as 134.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return r;
}

temp_dir::temp_dir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tralato-test-XXXXXX").string();
  std::vector<char> b(tmpl.begin(), tmpl.end());
  b.push_back('\0');
  if (mkdtemp(b.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = b.data();
}

temp_dir::~temp_dir() {
  // The error_code form reports failure without throwing, which a destructor must not do.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string temp_dir::write(const std::string &name, const std::string &contents) const {
  std::string p = file(name);
  // The name may contain directories: "a/b.po" creates a first.
  std::filesystem::create_directories(std::filesystem::path(p).parent_path());
  write_file(p, contents);
  return p;
}

std::string read_file(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_file(const std::string &path, const std::string &contents) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << contents;
}

bool file_exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string make_locale(const std::string &locale) {
  static std::mutex mu;
  static std::map<std::string, std::string> made;
  // Held while localedef runs, so threads asking for the same locale wait instead of building it
  // twice.
  std::lock_guard<std::mutex> lock(mu);
  auto it = made.find(locale);
  if (it != made.end()) return it->second;
  std::string dir =
      (std::filesystem::temp_directory_path() / ("tralato-locales-" + std::to_string(getpid())))
          .string();
  std::filesystem::create_directories(dir);
  // "de_DE.UTF-8" -> input de_DE, charmap UTF-8
  std::string input = locale, charmap = "UTF-8";
  size_t dot = locale.find('.');
  if (dot != std::string::npos) {
    input = locale.substr(0, dot);
    charmap = locale.substr(dot + 1);
    // A modifier belongs to the input name: "sr_RS.UTF-8@latin" gives input sr_RS@latin and
    // charmap UTF-8.
    size_t at = charmap.find('@');
    if (at != std::string::npos) {
      input += charmap.substr(at);
      charmap = charmap.substr(0, at);
    }
  }
  std::string cmd = "localedef -i '" + input + "' -f '" + charmap + "' '" + dir + "/" + locale +
                    "' >/dev/null 2>&1";
  int rc = system(cmd.c_str());
  std::string result;
  // localedef can return nonzero for mere warnings, so a written LC_CTYPE also counts as success.
  if (rc == 0 || std::filesystem::exists(dir + "/" + locale + "/LC_CTYPE")) result = dir;
  // Failures are remembered too, as an empty string, and not tried again.
  made[locale] = result;
  return result;
}

}  // namespace harness
