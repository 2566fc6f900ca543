// nodeident: prints the name of the machine it runs on.
#include <errno.h>
#include <error.h>
#include <getopt.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config.h"
#include "lib/progname.h"
#include "lib/progstart.h"
#include "lib/propername.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"

#ifndef HOST_NAME_MAX
// POSIX lets a system leave this macro out of <limits.h>; the fallback keeps the buffer size in
// xgetnodeident a compile-time constant.
#define HOST_NAME_MAX 255
#endif

// 0 default, 1 short, 2 long, 3 addresses; the last option wins.
static int format = 0;

// Each long option returns a letter that main also accepts as a short option, so one switch serves
// both; --fqdn and --long share 'f'. getopt_long needs the all-zero row to find the end.
static const struct option long_options[] = {{"fqdn", no_argument, nullptr, 'f'},
                                             {"help", no_argument, nullptr, 'h'},
                                             {"ip-address", no_argument, nullptr, 'i'},
                                             {"long", no_argument, nullptr, 'f'},
                                             {"short", no_argument, nullptr, 's'},
                                             {"version", no_argument, nullptr, 'V'},
                                             {nullptr, 0, nullptr, 0}};

static void usage() {
  printf(_("Usage: %s [OPTION]\n"), program_name);
  printf("\n");
  printf(_("Print the machine's nodeident.\n"));
  printf("\n");
  printf(_("Output format:\n"));
  printf(_("  -s, --short                 short host name\n"));
  printf(
      _("  -f, --fqdn, --long          long host name, includes fully qualified domain\n"
        "                                name, and aliases\n"));
  printf(_("  -i, --ip-address            addresses for the nodeident\n"));
  printf("\n");
  printf(_("Informative output:\n"));
  printf(_("  -h, --help                  display this help and exit\n"));
  printf(_("  -V, --version               output version information and exit\n"));
  printf("\n");
  print_bug_report_line();
}

// The host name; the buffer holds the longest name the system allows and
// its terminating NUL.
static char *xgetnodeident() {
  char buf[HOST_NAME_MAX + 1];
  if (gethostname(buf, sizeof buf) != 0) error(EXIT_FAILURE, errno, _("could not get host name"));
  // POSIX does not say whether a name cut to fit the buffer still ends in a NUL, so the last byte
  // is set by hand before xstrdup reads the string.
  buf[HOST_NAME_MAX] = '\0';
  // The buffer dies with this call, so the caller gets a heap copy and has to free it.
  return xstrdup(buf);
}

static void print_nodeident() {
  char *name = xgetnodeident();
  switch (format) {
    case 0:
    case 2:
      printf("%s\n", name);
      break;
    case 1:
      // strcspn counts the characters before the first dot, or the whole name if it has none:
      // "alpha.example.org" gives 5 and prints "alpha". The cast is needed because a "*" precision
      // takes an int.
      printf("%.*s\n", (int)strcspn(name, "."), name);
      break;
    case 3:
      break;  // the addresses are not looked up: nothing is printed
  }
  free(name);
}

int main(int argc, char **argv) {
  program_start(argv, PACKAGE, PROGSTART_PROGNAME_HOOK);
  // Only recorded here and acted on after the loop, so a bad option anywhere on the line is met
  // first, and --version wins over --help.
  bool do_help = false, do_version = false;
  int opt;
  while ((opt = getopt_long(argc, argv, "fhisV", long_options, nullptr)) != EOF) {
    switch (opt) {
      case 'f':
        format = 2;
        break;
      case 'h':
        do_help = true;
        break;
      case 'i':
        format = 3;
        break;
      case 's':
        format = 1;
        break;
      case 'V':
        do_version = true;
        break;
      default:
        usage_hint(EXIT_FAILURE);
    }
  }
  if (do_version) {
    print_version_notice(PACKAGE, "2001-2026", "Written by %s.\n", {proper_name("Ines Okafor")});
    exit(EXIT_SUCCESS);
  }
  if (do_help) {
    usage();
    exit(EXIT_SUCCESS);
  }
  // GNU getopt_long moves operands behind the options, so anything left from optind on is an
  // operand, and none is accepted.
  if (optind < argc) error(EXIT_FAILURE, 0, _("too many arguments"));
  print_nodeident();
  exit(EXIT_SUCCESS);
}
