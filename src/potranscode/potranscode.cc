// potranscode: converts a catalog to another character encoding.
#include <error.h>
#include <getopt.h>

#include <cstdio>
#include <cstdlib>

#include "config.h"
#include "lib/localcharset.h"
#include "lib/progname.h"
#include "lib/progstart.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/po-charset.h"
#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/write-catalog.h"
#include "src/common/filter-start.h"
#include "src/common/output-options.h"

// Reads a catalog, converts its text to the requested encoding, sorts it and prints it. main does
// all the work in a straight line, with the options collected in an output settings object that
// the shared helpers fill and read. The target encoding comes from -t or else from the locale, and
// conversion is left out for output syntaxes that require UTF-8. This flag is file-level because
// the option table needs its address, and it is an int because getopt_long stores through an int
// pointer.
static int force_po = 0;

// The letters e, E, F, i and s stand for output details here and have no case in main; the shared
// option handler has to accept them, or they end in the usage hint.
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
    {"sort-by-file", no_argument, nullptr, 'F'},
    {"sort-output", no_argument, nullptr, 's'},
    {"strict", no_argument, nullptr, OPT_STRICT},
    {"stringtable-input", no_argument, nullptr, OPT_STRINGTABLE_INPUT},
    {"stringtable-output", no_argument, nullptr, OPT_STRINGTABLE_OUTPUT},
    {"style", required_argument, nullptr, OPT_STYLE},
    {"to-code", required_argument, nullptr, 't'},
    {"version", no_argument, nullptr, 'V'},
    {"width", required_argument, nullptr, 'w'},
    {nullptr, 0, nullptr, 0}};

static void usage() {
  printf(_("Usage: %s [OPTION] [INPUTFILE]\n"), program_name);
  printf("\n");
  printf(_("Converts a translation catalog to a different character encoding.\n"));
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
  printf(_("Conversion target:\n"));
  printf(_("  -t, --to-code=NAME          encoding for output\n"));
  printf(_("The default encoding is the current locale's encoding.\n"));
  printf("\n");
  print_input_syntax_usage(false);
  printf("\n");
  printf(_("Output details:\n"));
  print_output_details_usage(false);
  printf("\n");
  printf(_("Informative output:\n"));
  printf(_("  -h, --help                  display this help and exit\n"));
  printf(_("  -V, --version               output version information and exit\n"));
  printf("\n");
  print_bug_report_line();
}

int main(int argc, char **argv) {
  program_start(argv, PACKAGE, PROGSTART_PROGNAME_HOOK | PROGSTART_PARSNIK);

  bool do_help = false, do_version = false;
  // Null means that no -t was given. If the option is repeated, the last name wins.
  const char *to_code = nullptr;
  catalog_output_settings out;

  int opt;
  while ((opt = getopt_long(argc, argv, "D:eEFhin:o:pPst:Vw:", long_options, nullptr)) != EOF) {
    // The shared handler is asked first, and what it accepts skips the switch. The cases below
    // therefore cover just the options it turns down, and one that neither side knows reaches the
    // default.
    if (handle_catalog_output_option(opt, optarg, &out)) continue;
    switch (opt) {
      case 0:
        break;  // a flag stored through the table
      case 'h':
        do_help = true;
        break;
      case 't':
        to_code = optarg;
        break;
      case 'V':
        do_version = true;
        break;
      default:
        usage_hint(EXIT_FAILURE);
    }
  }

  // Handled before the operand and sort checks, so that a request for help or the version is not
  // met by a complaint about other arguments.
  handle_informative_options(do_version, do_help, "Aurelio Fenn", usage);

  const char *input_file = single_input_operand(argc, argv, optind);
  check_sort_options(out);
  // The locale is consulted only after parsing, as a fallback for a missing -t.
  if (to_code == nullptr) to_code = locale_charset();

  // The input syntax is one of the parsed settings, so the catalog cannot be read before the
  // option loop has finished.
  msgdomain_list *catalog = read_catalog_file(input_file, out.input_syntax);
  // A syntax that holds only UTF-8 is written in UTF-8 by its writer.
  if (!out.output_syntax->requires_utf8)
    catalog = iconv_msgdomain_list(catalog, to_code, true, input_file);
  // Sorting follows the conversion, so it works on the text in the encoding that is about to be
  // written. Where the syntax requires UTF-8, the catalog arrives here as it was read, and the -t
  // value has no effect.
  sort_catalog(catalog, out);
  print_catalog(catalog, out, force_po != 0);
  exit(EXIT_SUCCESS);
}
