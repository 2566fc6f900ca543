// A minimal program on the common start, driven by its operands:
//   write N     write N bytes to standard output
//   write-nopipesig N  the same with SIGPIPE ignored (a write to a closed
//               pipe then fails with EPIPE)
//   fwrite N    the same, then check standard output with fwriteerror itself
//   fatal       a fatal error through the error routine
//   plain       an error line with the program-name prefix switched off
#include <getopt.h>

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <string>

#include "config.h"
#include "lib/closeout.h"
#include "lib/error-progname.h"
#include "lib/progname.h"
#include "lib/progstart.h"
#include "lib/propername.h"
#include "libmoro/libmoro.h"

static const struct option long_options[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

[[noreturn]] static void usage(int status) {
  if (status != 0) usage_hint(status);
  printf(_("Usage: %s [OPTION] MODE [ARG]\n"), program_name);
  printf("\n");
  printf(_("Exercises the common program start.\n"));
  printf("\n");
  print_bug_report_line();
  exit(0);
}

int main(int argc, char **argv) {
  program_start(argv, PACKAGE, PROGSTART_PROGNAME_HOOK);
  bool do_help = false, do_version = false;
  int opt;
  while ((opt = getopt_long(argc, argv, "hV", long_options, nullptr)) != -1) {
    switch (opt) {
      case 'h':
        do_help = true;
        break;
      case 'V':
        do_version = true;
        break;
      default:
        usage(1);
    }
  }
  if (do_version) {
    print_version_notice(PACKAGE, "2026", "Written by %s.\n", {proper_name("Demo Author")});
    exit(0);
  }
  if (do_help) usage(0);
  if (optind >= argc) {
    error(0, 0, _("no mode given"));
    usage(1);
  }
  std::string mode = argv[optind];
  long n = optind + 1 < argc ? strtol(argv[optind + 1], nullptr, 10) : 0;
  if (mode == "write-nopipesig") {
    signal(SIGPIPE, SIG_IGN);
    mode = "write";
  }
  if (mode == "write" || mode == "fwrite") {
    for (long i = 0; i < n; i++) putchar('x');
    if (mode == "fwrite") {
      int r = fwriteerror(stdout);
      fprintf(stderr, "fwriteerror: %d\n", r);
    }
  } else if (mode == "fatal") {
    error(EXIT_FAILURE, ENOENT, "cannot find %s", "thing");
  } else if (mode == "plain") {
    error_with_progname = false;
    error(0, 0, "file.c:1: positioned");
    error_with_progname = true;
    error(0, 0, "prefixed");
  } else {
    error(EXIT_FAILURE, 0, "unknown mode %s", mode.c_str());
  }
  return 0;
}
