#include "lib/sh-quote.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/xalloc.h"

static void append_quoted(std::string &out, const char *arg) {
  bool plain = *arg != '\0';
  for (const char *p = arg; *p != '\0'; p++) {
    unsigned char c = *p;
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
          strchr("+,-./:=@_%^", c) != nullptr)) {
      plain = false;
      break;
    }
  }
  // A leading '=' or '%' is harmless; '~' and '#' at the start are not
  // in the plain set at all.
  if (plain) {
    out += arg;
    return;
  }
  out += '\'';
  for (const char *p = arg; *p != '\0'; p++) {
    if (*p == '\'')
      out += "'\\''";
    else
      out += *p;
  }
  out += '\'';
}

char *shell_quote(const char *arg) {
  std::string s;
  append_quoted(s, arg);
  return xstrdup(s.c_str());
}

char *shell_quote_argv(const char *const *argv) {
  std::string s;
  for (; *argv != nullptr; argv++) {
    append_quoted(s, *argv);
    if (argv[1] != nullptr) s += ' ';
  }
  return xstrdup(s.c_str());
}

void print_quoted_command(const char *const *argv) {
  char *line = shell_quote_argv(argv);
  // On standard error: a reader's standard output may be the catalog.
  fprintf(stderr, "%s\n", line);
  free(line);
}
