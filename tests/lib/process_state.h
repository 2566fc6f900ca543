// For the support library tests that change or read once-per-process state
// (the locale, tables loaded on first use).
#ifndef TESTS_LIB_PROCESS_STATE_H
#define TESTS_LIB_PROCESS_STATE_H

#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <functional>
#include <string>

namespace process_state_test {

// Switches the whole process to a locale for one test.
class scoped_locale {
 public:
  explicit scoped_locale(const char *name) { ok_ = setlocale(LC_ALL, name) != nullptr; }
  ~scoped_locale() { setlocale(LC_ALL, "C"); }
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

// Runs BODY in a child process and returns what it returned, so that state
// it sets up once (an alias table, a locale) does not outlive the case.
inline std::string in_child(const std::function<std::string()> &body) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string r = body();
    if (write(fds[1], r.data(), r.size()) < 0) _exit(2);
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, n);
  close(fds[0]);
  int st;
  waitpid(pid, &st, 0);
  return out;
}

}  // namespace process_state_test

#endif
