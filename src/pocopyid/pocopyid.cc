// pocopyid: makes an English catalog: every untranslated entry gets its
// msgid (and msgid_plural) as translation.
#include <error.h>
#include <getopt.h>

#include <cstdio>
#include <cstdlib>

#include "config.h"
#include "lib/progname.h"
#include "lib/progstart.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/write-catalog.h"
#include "src/common/filter-start.h"
#include "src/common/output-options.h"

// An int and not a bool, because getopt_long stores the 1 through the pointer in the option table.
static int force_po = 0;

// Starts where the shared catalog option codes end, so that --lang cannot collide with a code that
// handle_catalog_output_option recognizes.
enum { OPT_LANG = CATALOG_OPTION_END };

// An entry with a letter as its code acts like that short option, so the letter must also stand in
// the string given to getopt_long. The argument rules may differ: --add-location can go without a
// value, while -n requires one. The all-zero entry ends the table.
static const struct option long_options[] = {
    {"add-location", optional_argument, nullptr, 'n'},
    {"color", optional_argument, nullptr, OPT_COLOR},
    {"directory", required_argument, nullptr, 'D'},
    {"escape", no_argument, nullptr, 'E'},
    {"force-po", no_argument, &force_po, 1},
    {"help", no_argument, nullptr, 'h'},
    {"indent", no_argument, nullptr, 'i'},
    {"lang", required_argument, nullptr, OPT_LANG},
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
    {"version", no_argument, nullptr, 'V'},
    {"width", required_argument, nullptr, 'w'},
    {nullptr, 0, nullptr, 0}};

// Each piece is a printf format even after translation, so a literal percent sign in any of them
// would have to be doubled.
static void usage() {
  printf(_("Usage: %s [OPTION] INPUTFILE\n"), program_name);
  printf("\n");
  printf(
      _("Creates an English translation catalog.  The input file is the last\n"
        "created English PO file, or a PO Template file (generally created by\n"
        "xtralato).  Untranslated entries are assigned a translation that is\n"
        "identical to the msgid.\n"));
  printf("\n");
  printf(_("Mandatory arguments to long options are mandatory for short options too.\n"));
  printf("\n");
  printf(_("Input file location:\n"));
  printf(_("  INPUTFILE                   input PO or POT file\n"));
  printf(_("  -D, --directory=DIRECTORY   add DIRECTORY to list for input files search\n"));
  printf(_("If input file is -, standard input is read.\n"));
  printf("\n");
  printf(_("Output file location:\n"));
  printf(_("  -o, --output-file=FILE      write output to specified file\n"));
  printf(
      _("The results are written to standard output if no output file is specified\n"
        "or if it is -.\n"));
  printf("\n");
  print_input_syntax_usage(false);
  printf("\n");
  printf(_("Output details:\n"));
  printf(_("      --lang=CATALOGNAME      set 'Language' field in the header entry\n"));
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
  const char *catalogname = nullptr;
  catalog_output_settings out;

  int opt;
  while ((opt = getopt_long(argc, argv, "D:eEFhin:o:pPsVw:", long_options, nullptr)) != EOF) {
    // The shared handler sees every code first, and true means it has dealt with the option.
    // Options such as -D or -P have no case below, so they depend on it; whatever it declines and
    // the switch does not know ends in the usage hint.
    if (handle_catalog_output_option(opt, optarg, &out)) continue;
    switch (opt) {
      case 0:
        break;  // a flag stored through the table
      case 'h':
        do_help = true;
        break;
      case 'V':
        do_version = true;
        break;
      case OPT_LANG:
        // Points into argv, so it stays valid until the end and is not freed.
        catalogname = optarg;
        break;
      default:
        usage_hint(EXIT_FAILURE);
    }
  }

  // Stands before the operand checks so that --help and --version work without an INPUTFILE.
  handle_informative_options(do_version, do_help, "Birgit Halloran", usage);

  // getopt_long has moved the operands behind the options by now. For "pocopyid -o out.po in.po"
  // argc is 4 and optind 3: one operand, at argv[3].
  if (optind == argc) {
    error(0, 0, _("no input file given"));
    usage_hint(EXIT_FAILURE);
  }
  // The code below relies on usage_hint not returning, since it uses argv[optind] as the one file
  // name.
  if (optind + 1 != argc) {
    error(0, 0, _("exactly one input file required"));
    usage_hint(EXIT_FAILURE);
  }
  // Done before the input is read, so that a bad combination of options is reported first.
  check_sort_options(out);

  msgdomain_list *catalog = read_catalog_file(argv[optind], out.input_syntax);
  // The returned list replaces the old pointer and is the one used from here on.
  catalog = msgdomain_list_english(catalog);
  sort_catalog(catalog, out);
  // Without --lang the header keeps the Language field it has. The field name is passed here with
  // its colon.
  if (catalogname != nullptr) msgdomain_list_set_header_field(catalog, "Language:", catalogname);
  print_catalog(catalog, out, force_po != 0);
  exit(EXIT_SUCCESS);
}
