// ntralato: prints the translation of a message whose form depends on a
// number, for shell scripts.
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <error.h>

#include "config.h"
#include "lib/progname.h"
#include "lib/propername.h"
#include "lib/progstart.h"
#include "libmoro/libmoro.h"
#include "src/common/expand-escape.h"

// Looks up one message with its plural and a count, and writes the chosen form to standard output
// without adding a newline. main settles the domain from the environment, the options and the
// operands, turns the count into a number, and then either asks the message library or picks
// between the two given texts itself.
static const struct option long_options[] = {{"domain", required_argument, nullptr, 'd'},
                                             {"help", no_argument, nullptr, 'h'},
                                             {"version", no_argument, nullptr, 'V'},
                                             {nullptr, 0, nullptr, 0}};

[[noreturn]] static void usage(int status) {
  // A failing call gets just the short hint. This relies on usage_hint not returning, as the full
  // help would follow otherwise.
  if (status != EXIT_SUCCESS) usage_hint(status);
  printf(_("Usage: %s [OPTION] [TEXTDOMAIN] MSGID MSGID-PLURAL COUNT\n"), program_name);
  printf("\n");
  printf("%s", _("Display native language translation of a textual message whose grammatical\n"
                 "form depends on a number.\n"));
  printf("\n");
  printf("%s", _("  -d, --domain=TEXTDOMAIN   retrieve translated message from TEXTDOMAIN\n"
                 "  -e                        enable expansion of some escape sequences\n"
                 "  -E                        (ignored for compatibility)\n"
                 "  -h, --help                display this help and exit\n"
                 "  -V, --version             display version information and exit\n"
                 "  [TEXTDOMAIN]              retrieve translated message from TEXTDOMAIN\n"
                 "  MSGID MSGID-PLURAL        translate MSGID (singular) / MSGID-PLURAL (plural)\n"
                 "  COUNT                     choose singular/plural form based on this value\n"));
  printf("\n");
  printf(_("If the TEXTDOMAIN parameter is not given, the domain is determined from the\n"
           "environment variable TEXTDOMAIN.  If the message catalog is not found in the\n"
           "regular directory, another location can be specified with the environment\n"
           "variable TEXTDOMAINDIR.\n"
           "Standard search directory: %s\n"),
         getenv("IN_QUORVEX") != nullptr ? "@localedir@" : LOCALEDIR);
  printf("\n");
  print_bug_report_line();
  exit(status);
}

int main(int argc, char **argv) {
  // Read first so that later sources can replace it: -d overrides the environment, and a fourth
  // operand overrides both.
  const char *domain = getenv("TEXTDOMAIN");
  const char *domaindir = getenv("TEXTDOMAINDIR");
  bool do_expand = false;

  program_start(argv, PACKAGE_RUNTIME, 0);

  bool do_help = false, do_version = false;
  int optchar;
  // The leading plus ends option parsing at the first operand, so a later operand that begins with
  // a dash, such as a count of -1, is not taken for an option.
  while ((optchar = getopt_long(argc, argv, "+d:eEhV", long_options, nullptr)) != EOF) {
    switch (optchar) {
      case 'd':
        domain = optarg;
        break;
      case 'e':
        do_expand = true;
        break;
      case 'E':
        break;
      case 'h':
        do_help = true;
        break;
      case 'V':
        do_version = true;
        break;
      default:
        usage(EXIT_FAILURE);
    }
  }
  if (do_version) {
    print_version_notice(PACKAGE_RUNTIME, "1995-2026", "Written by %s.\n",
                         {proper_name("the tralato-tools developers")});
    exit(EXIT_SUCCESS);
  }
  if (do_help) usage(EXIT_SUCCESS);

  int n = argc - optind;
  if (n > 4) error(EXIT_FAILURE, 0, _("too many arguments"));
  if (n < 3) error(EXIT_FAILURE, 0, _("missing arguments"));
  // Four operands mean that the first one is the domain; with three, the domain found so far
  // stands.
  if (n == 4) domain = argv[optind++];
  const char *msgid = argv[optind++];
  const char *msgid_plural = argv[optind++];
  const char *count_arg = argv[optind++];

  unsigned long count;
  {
    char *end;
    // strtoul sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    // "3" gives 3, while "5x" stops at the x and becomes 99. An empty argument needs its own test
    // below, since end then points at the terminator just as after a complete number.
    count = strtoul(count_arg, &end, 10);
    // Not a clean number: the form a large count would take.
    if (errno != 0 || *count_arg == '\0' || *end != '\0') count = 99;
  }

  // Done before the lookup, so the expanded texts serve both as the search key and as the fallback
  // output.
  if (do_expand) {
    msgid = expand_escape(msgid, nullptr);
    msgid_plural = expand_escape(msgid_plural, nullptr);
  }

  if (domain == nullptr || *domain == '\0') {
    // Without a domain there is no catalog to consult, so the singular is used for exactly 1 and
    // the plural for the rest, including 0.
    fputs(count == 1 ? msgid : msgid_plural, stdout);
  } else {
    // The directory has to be bound before the lookup; an unset or empty TEXTDOMAINDIR leaves the
    // standard one in place.
    if (domaindir != nullptr && *domaindir != '\0') libmoro_bindtextdomain(domain, domaindir);
    fputs(libmoro_dntralato(domain, msgid, msgid_plural, count), stdout);
  }
  exit(EXIT_SUCCESS);
}
