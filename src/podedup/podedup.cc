// podedup: unifies the duplicate definitions of messages inside one catalog.
#include <error.h>
#include <getopt.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "config.h"
#include "lib/progname.h"
#include "lib/progstart.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/msgl-cat.h"
#include "libtralatosrc/write-catalog.h"
#include "src/common/filter-start.h"
#include "src/common/msgl-join.h"
#include "src/common/output-options.h"

// Set by getopt_long itself through the pointer in the table, which is why it is an int at file
// scope and not a bool in main.
static int force_po = 0;

// Numbering starts where the shared option codes end, so this code cannot collide with one of
// them.
enum { OPT_USE_FIRST = CATALOG_OPTION_END };

// A code without a case in main has to be accepted by handle_catalog_output_option, or the option
// ends in the usage hint. getopt_long also accepts unambiguous abbreviations: "--us" means
// --use-first and "--un" means --unique, so a new name can make a shortened one ambiguous. The
// zero entry ends the table and must stay last.
static const struct option long_options[] = {
    {"add-location", optional_argument, nullptr, 'n'},
    {"color", optional_argument, nullptr, OPT_COLOR},
    {"directory", required_argument, nullptr, 'D'},
    {"escape", no_argument, nullptr, 'E'},
    {"force-po", no_argument, &force_po, 1},
    {"help", no_argument, nullptr, 'h'},
    {"indent", no_argument, nullptr, 'i'},
    {"no-escape", no_argument, nullptr, 'e'},
    {"no-location", no_argument, nullptr, OPT_NO_LOCATION},
    {"no-wrap", no_argument, nullptr, OPT_NO_WRAP},
    {"output-file", required_argument, nullptr, 'o'},
    {"properties-input", no_argument, nullptr, 'P'},
    {"properties-output", no_argument, nullptr, 'p'},
    {"repeated", no_argument, nullptr, 'd'},
    {"sort-by-file", no_argument, nullptr, 'F'},
    {"sort-output", no_argument, nullptr, 's'},
    {"strict", no_argument, nullptr, OPT_STRICT},
    {"stringtable-input", no_argument, nullptr, OPT_STRINGTABLE_INPUT},
    {"stringtable-output", no_argument, nullptr, OPT_STRINGTABLE_OUTPUT},
    {"style", required_argument, nullptr, OPT_STYLE},
    {"to-code", required_argument, nullptr, 't'},
    {"unique", no_argument, nullptr, 'u'},
    {"use-first", no_argument, nullptr, OPT_USE_FIRST},
    {"version", no_argument, nullptr, 'V'},
    {"width", required_argument, nullptr, 'w'},
    {nullptr, 0, nullptr, 0}};

// Passed to handle_informative_options as a callback. The text is written by hand, apart from the
// shared sections, so a change to the option table needs a matching change here.
static void usage() {
  printf(_("Usage: %s [OPTION] [INPUTFILE]\n"), program_name);
  printf("\n");
  printf(
      _("Unifies duplicate translations in a translation catalog.\n"
        "Finds duplicate translations of the same message ID.  Such duplicates are\n"
        "invalid input for other programs like pocompile, poblend or pojoin.  By\n"
        "default, duplicates are merged together.  When using the --repeated option,\n"
        "only duplicates are output, and all other messages are discarded.  Comments\n"
        "and extracted comments will be cumulated, except that if --use-first is\n"
        "specified, they will be taken from the first translation.  File positions\n"
        "will be cumulated.  When using the --unique option, duplicates are discarded.\n"));
  printf("\n");
  printf(_("Mandatory arguments to long options are mandatory for short options too.\n"));
  printf("\n");
  printf(_("Input file location:\n"));
  printf(_("  INPUTFILE                   input PO file\n"));
  printf(_("  -D, --directory=DIRECTORY   add DIRECTORY to list for input files search\n"));
  printf(_("If no input file is given or if it is -, standard input is read.\n"));
  printf("\n");
  printf(_("Output file location:\n"));
  printf(_("  -o, --output-file=FILE      write output to specified file\n"));
  printf(
      _("The results are written to standard output if no output file is specified\n"
        "or if it is -.\n"));
  printf("\n");
  printf(_("Message selection:\n"));
  printf(_("  -d, --repeated              print only duplicates\n"));
  printf(_("  -u, --unique                print only unique messages, discard duplicates\n"));
  printf("\n");
  print_input_syntax_usage(false);
  printf("\n");
  printf(_("Output details:\n"));
  printf(_("  -t, --to-code=NAME          encoding for output\n"));
  printf(
      _("      --use-first             use first available translation for each\n"
        "                              message, don't merge several translations\n"));
  print_output_details_usage(true);
  printf("\n");
  printf(_("Informative output:\n"));
  printf(_("  -h, --help                  display this help and exit\n"));
  printf(_("  -V, --version               output version information and exit\n"));
  printf("\n");
  print_bug_report_line();
}

// Turns the options into a selection range and output settings, then lets join_and_print read the
// one input, unify its messages and write the result. Part of the settings travels in variables
// shared with that code (more_than, less_than, use_first, allow_duplicates), so they must be set
// before the call.
int main(int argc, char **argv) {
  program_start(argv, PACKAGE, PROGSTART_PROGNAME_HOOK | PROGSTART_PARSNIK);

  bool do_help = false, do_version = false;
  const char *to_code = nullptr;
  catalog_output_settings out;
  // Both bounds are exclusive and apply to the number of definitions of a message. The defaults 0
  // and INT_MAX select every message, defined once or repeatedly.
  more_than = 0;
  less_than = INT_MAX;
  use_first = false;

  int opt;
  // A colon marks a short option with an argument and has to agree with the table. The short n has
  // none, so only the long form can carry a value, as in --add-location=file.
  while ((opt = getopt_long(argc, argv, "dD:eEFhino:pPst:uVw:", long_options, nullptr)) != EOF) {
    // The shared handler sees each option first; what it accepts never reaches the switch.
    if (handle_catalog_output_option(opt, optarg, &out)) continue;
    switch (opt) {
      case 0:
        break;  // a flag stored through the table
      case 'd':
        // More than 1 definition: a message defined three times is kept, one defined once is
        // dropped. Both bounds are set, here and for 'u', so when the two options are combined the
        // last one wins.
        more_than = 1;
        less_than = INT_MAX;
        break;
      case 'h':
        // Only noted here and acted on after the loop, so a bad option later on the command line
        // is still diagnosed.
        do_help = true;
        break;
      case 't':
        // Points into argv, which lives as long as the program; it stays null when no encoding was
        // asked for.
        to_code = optarg;
        break;
      case 'u':
        more_than = 0;
        // Between 0 and 2 leaves exactly one definition, so a message with duplicates is dropped
        // altogether and not reduced to one.
        less_than = 2;
        break;
      case 'V':
        do_version = true;
        break;
      case OPT_USE_FIRST:
        use_first = true;
        break;
      default:
        // Reached for the '?' that getopt_long returns on an unknown option or a missing argument.
        usage_hint(EXIT_FAILURE);
    }
  }

  handle_informative_options(do_version, do_help, "Ottilie Brandt", usage);
  // By now getopt_long has moved the operands behind the options, so optind is the index of the
  // first one.
  const char *input_file = single_input_operand(argc, argv, optind);
  check_sort_options(out);

  // join_and_print takes a list of files; here it holds just the one input.
  string_list *files = string_list_alloc();
  string_list_append(files, input_file);
  // Has to be set before the input is read: repeated definitions are what this program works on,
  // though they are invalid input elsewhere.
  allow_duplicates = true;
  join_and_print(files, to_code, nullptr, out, force_po != 0);
  exit(EXIT_SUCCESS);
}
