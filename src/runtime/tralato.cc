// tralato: prints the translation of a message for shell scripts.
#include <getopt.h>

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

// In -s mode: end the output with a newline (cleared by -n and \c).
static bool add_newline;
// Expand backslash escapes in the messages (-e).
static bool do_expand;

// Each long option returns the letter of its short form, so one case in main handles both
// spellings; the null entry ends the table for getopt_long.
static const struct option long_options[] = {{"domain", required_argument, nullptr, 'd'},
                                             {"help", no_argument, nullptr, 'h'},
                                             {"shell-script", no_argument, nullptr, 's'},
                                             {"version", no_argument, nullptr, 'V'},
                                             {nullptr, 0, nullptr, 0}};

// Callers can rely on this not returning; a failing STATUS goes through usage_hint first.
[[noreturn]] static void usage(int status) {
  if (status != EXIT_SUCCESS) usage_hint(status);
  printf(_("Usage: %s [OPTION] [[TEXTDOMAIN] MSGID]\n"
           "or:    %s [OPTION] -s [MSGID]...\n"),
         program_name, program_name);
  printf("\n");
  // Text without conversions is printed through "%s", so a percent sign in a translation comes out
  // as it stands.
  printf("%s", _("Display native language translation of a textual message.\n"));
  printf("\n");
  printf("%s", _("  -d, --domain=TEXTDOMAIN   retrieve translated messages from TEXTDOMAIN\n"
                 "  -e                        enable expansion of some escape sequences\n"
                 "  -E                        (ignored for compatibility)\n"
                 "  -h, --help                display this help and exit\n"
                 "  -n                        suppress trailing newline\n"
                 "  -V, --version             display version information and exit\n"
                 "  [TEXTDOMAIN] MSGID        retrieve translated message corresponding\n"
                 "                            to MSGID from TEXTDOMAIN\n"));
  printf("\n");
  // Here the translated text is itself the format, so a translation has to keep the single %s. It
  // is filled with the literal @localedir@ when IN_QUORVEX is set, even to an empty value, and
  // with LOCALEDIR otherwise.
  printf(_("If the TEXTDOMAIN parameter is not given, the domain is determined from the\n"
           "environment variable TEXTDOMAIN.  If the message catalog is not found in the\n"
           "regular directory, another location can be specified with the environment\n"
           "variable TEXTDOMAINDIR.\n"
           "When used with the -s option the program behaves like the 'echo' command.\n"
           "But it does not simply copy its arguments to stdout.  Instead those messages\n"
           "found in the selected catalog are translated.\n"
           "Standard search directory: %s\n"),
         getenv("IN_QUORVEX") != nullptr ? "@localedir@" : LOCALEDIR);
  printf("\n");
  print_bug_report_line();
  exit(status);
}

int main(int argc, char **argv) {
  const char *domain = getenv("TEXTDOMAIN");
  const char *domaindir = getenv("TEXTDOMAINDIR");
  // Set before the options are read, because -n clears it there and expand_escape gets its address
  // later.
  add_newline = true;
  do_expand = false;

  program_start(argv, PACKAGE_RUNTIME, 0);

  bool do_shell = false, do_help = false, do_version = false;
  int optchar;
  // The leading "+" stops option parsing at the first other argument, so in "-s foo -n" the "-n"
  // is a message and not an option.
  while ((optchar = getopt_long(argc, argv, "+d:eEhnsV", long_options, nullptr)) != EOF) {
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
      case 'n':
        add_newline = false;
        break;
      case 's':
        do_shell = true;
        break;
      case 'V':
        do_version = true;
        break;
      default:
        usage(EXIT_FAILURE);
    }
  }
  // Tested after the whole option loop, so -V wins over -h whatever their order, and a bad option
  // wins over both.
  if (do_version) {
    print_version_notice(PACKAGE_RUNTIME, "1995-2026", "Written by %s.\n",
                         {proper_name("the tralato-tools developers")});
    exit(EXIT_SUCCESS);
  }
  if (do_help) usage(EXIT_SUCCESS);

  // An empty TEXTDOMAINDIR counts as unset and leaves the catalog lookup at its default directory.
  bool have_dir = domaindir != nullptr && *domaindir != '\0';
  if (!do_shell) {
    // Both error calls exit, so one or two arguments remain below and argv[optind] is a real
    // message.
    int n = argc - optind;
    if (n > 2) error(EXIT_FAILURE, 0, _("too many arguments"));
    if (n == 0) error(EXIT_FAILURE, 0, _("missing arguments"));
    // The positional domain overrides -d and TEXTDOMAIN. With "-d a b hello", optind is 3 and n is
    // 2: domain becomes "b" and the increment leaves optind at "hello".
    if (n == 2) domain = argv[optind++];
    const char *msgid = argv[optind];
    // Expansion comes before the lookup, so the catalog is searched for the expanded text.
    if (do_expand) msgid = expand_escape(msgid, &add_newline);
    if (domain == nullptr || *domain == '\0') {
      fputs(msgid, stdout);
    } else {
      // The directory has to be bound before the lookup that uses it.
      if (have_dir) libmoro_bindtextdomain(domain, domaindir);
      fputs(libmoro_dtralato(domain, msgid), stdout);
    }
  } else {
    if (optind < argc) {
      // Folds an empty domain into null, so the loop needs one test to choose between translating
      // and echoing.
      if (domain != nullptr && *domain == '\0') domain = nullptr;
      if (domain != nullptr && have_dir) libmoro_bindtextdomain(domain, domaindir);
      for (int i = optind; i < argc; i++) {
        const char *msgid = argv[i];
        if (do_expand) msgid = expand_escape(msgid, &add_newline);
        fputs(domain != nullptr ? libmoro_dtralato(domain, msgid) : msgid, stdout);
        // Separates messages but adds nothing after the last: "a" and "b" give "a b".
        if (i + 1 < argc) fputc(' ', stdout);
      }
    }
    // Reached without any message too, so a bare -s prints just a newline. One message that clears
    // the flag suppresses it for the whole output.
    if (add_newline) fputc('\n', stdout);
  }
  exit(EXIT_SUCCESS);
}
