#include "lib/progname.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char *program_name = nullptr;

void set_program_name(const char *argv0) {
  if (argv0 == nullptr) {
    fputs("A NULL argv[0] was passed through an exec system call.\n", stderr);
    abort();
  }
  const char *slash = strrchr(argv0, '/');
  const char *base = slash != nullptr ? slash + 1 : argv0;
  if (base - argv0 >= 7 && strncmp(base - 7, "/.libs/", 7) == 0) {
    argv0 = base;
    if (strncmp(base, "qv-", 3) == 0) argv0 = base + 3;
  }
  program_name = argv0;
  // Programs without the name-printing hook get their prefix from the C
  // library; let it print the same name.
  program_invocation_name = const_cast<char *>(argv0);
}
