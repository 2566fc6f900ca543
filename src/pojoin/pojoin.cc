// pojoin: concatenates and merges catalogs, keeping the messages whose number
// of definitions lies within the selected range.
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

// Becomes 1 when getopt_long meets --force-po. The loop in main then sees code 0 and has nothing
// left to do.
static int force_po = 0;

// Continues after the shared option codes, which handle_catalog_output_option claims before the
// switch in main is reached.
enum { OPT_LANG = CATALOG_OPTION_END, OPT_USE_FIRST };

// The long names --less-than and --more-than return the characters '<' and '>', so they share
// their cases with the short options. The table and the short option string in main have to agree
// on which options take an argument.
static const struct option long_options[] = {
    {"add-location", optional_argument, nullptr, 'n'},
    {"color", optional_argument, nullptr, OPT_COLOR},
    {"directory", required_argument, nullptr, 'D'},
    {"escape", no_argument, nullptr, 'E'},
    {"files-from", required_argument, nullptr, 'f'},
    {"force-po", no_argument, &force_po, 1},
    {"help", no_argument, nullptr, 'h'},
    {"indent", no_argument, nullptr, 'i'},
    {"lang", required_argument, nullptr, OPT_LANG},
    {"less-than", required_argument, nullptr, '<'},
    {"more-than", required_argument, nullptr, '>'},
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
    {"unique", no_argument, nullptr, 'u'},
    {"use-first", no_argument, nullptr, OPT_USE_FIRST},
    {"version", no_argument, nullptr, 'V'},
    {"width", required_argument, nullptr, 'w'},
    {nullptr, 0, nullptr, 0}};

// Printed through handle_informative_options when help is asked for. The defaults it quotes for
// the two limits are the ones main assigns before parsing, so the texts and those assignments have
// to change together.
static void usage() {
  printf(_("Usage: %s [OPTION] [INPUTFILE]...\n"), program_name);
  printf("\n");
  printf(
      _("Concatenates and merges the specified PO files.\n"
        "Find messages which are common to two or more of the specified PO files.\n"
        "By using the --more-than option, greater commonality may be requested\n"
        "before messages are printed.  Conversely, the --less-than option may be\n"
        "used to specify less commonality before messages are printed (i.e.\n"
        "--less-than=2 will only print the unique messages).  Translations,\n"
        "comments, extracted comments, and file positions will be cumulated, except\n"
        "that if --use-first is specified, they will be taken from the first PO file\n"
        "to define them.\n"));
  printf("\n");
  printf(_("Mandatory arguments to long options are mandatory for short options too.\n"));
  printf("\n");
  printf(_("Input file location:\n"));
  printf(_("  INPUTFILE ...               input files\n"));
  printf(_("  -f, --files-from=FILE       get list of input files from FILE\n"));
  printf(_("  -D, --directory=DIRECTORY   add DIRECTORY to list for input files search\n"));
  printf(_("If input file is -, standard input is read.\n"));
  printf("\n");
  printf(_("Output file location:\n"));
  printf(_("  -o, --output-file=FILE      write output to specified file\n"));
  printf(
      _("The results are written to standard output if no output file is specified\n"
        "or if it is -.\n"));
  printf("\n");
  printf(_("Message selection:\n"));
  printf(
      _("  -<, --less-than=NUMBER      print messages with less than this many\n"
        "                              definitions, defaults to infinite if not set\n"));
  // Both limits are exclusive: --more-than=1 --less-than=4 asks for messages with 2 or 3
  // definitions.
  printf(
      _("  ->, --more-than=NUMBER      print messages with more than this many\n"
        "                              definitions, defaults to 0 if not set\n"));
  printf(
      _("  -u, --unique                shorthand for --less-than=2, requests\n"
        "                              that only unique messages be printed\n"));
  printf("\n");
  print_input_syntax_usage(true);
  printf("\n");
  printf(_("Output details:\n"));
  printf(_("  -t, --to-code=NAME          encoding for output\n"));
  printf(
      _("      --use-first             use first available translation for each\n"
        "                              message, don't merge several translations\n"));
  printf(_("      --lang=CATALOGNAME      set 'Language' field in the header entry\n"));
  print_output_details_usage(true);
  printf("\n");
  printf(_("Informative output:\n"));
  printf(_("  -h, --help                  display this help and exit\n"));
  printf(_("  -V, --version               output version information and exit\n"));
  printf("\n");
  print_bug_report_line();
}

// Only gathers and checks the settings. Reading, merging and writing all happen behind
// join_and_print, which gets some settings as arguments, while the limits and use_first are
// variables declared in a header.
int main(int argc, char **argv) {
  program_start(argv, PACKAGE, PROGSTART_PROGNAME_HOOK | PROGSTART_PARSNIK);

  bool do_help = false, do_version = false;
  const char *files_from = nullptr;
  const char *to_code = nullptr;
  const char *catalogname = nullptr;
  catalog_output_settings out;
  // Has to be set before the option loop, because the shared handler receives out there and has to
  // know by then that this program can show the colour test.
  out.accept_color_test = true;
  // The defaults are assigned before parsing so that options can overwrite them. With 0 and
  // INT_MAX every message with at least one definition lies within the range.
  more_than = 0;
  less_than = INT_MAX;
  use_first = false;

  int opt;
  // The colon after '<' and '>' makes both take a number. A shell would treat these characters as
  // redirections, so users have to quote them, as in -'<' 3.
  while ((opt = getopt_long(argc, argv, "<:>:D:eEf:Fhino:pPst:uVw:", long_options, nullptr)) !=
         EOF) {
    if (handle_catalog_output_option(opt, optarg, &out)) continue;
    switch (opt) {
      case 0:
        break;  // a flag stored through the table
      case '<':
        // Writes straight into the shared limit. -u writes the same variable, so of --less-than
        // and --unique the one given last counts.
        read_count_option(optarg, &less_than);
        break;
      case '>':
        read_count_option(optarg, &more_than);
        break;
      case 'f':
        files_from = optarg;
        break;
      case 'h':
        do_help = true;
        break;
      case 't':
        to_code = optarg;
        break;
      case 'u':
        // Fewer than 2 definitions means exactly one, given the default lower limit of 0.
        less_than = 2;
        break;
      case 'V':
        do_version = true;
        break;
      case OPT_LANG:
        catalogname = optarg;
        break;
      case OPT_USE_FIRST:
        use_first = true;
        break;
      default:
        usage_hint(EXIT_FAILURE);
    }
  }

  // Comes before the checks below, so that help and version are available even when the other
  // options contradict each other.
  handle_informative_options(do_version, do_help, "Lennart Voss", usage);
  // The test picture needs no catalog, so the program ends here before the file list is built or
  // an input is opened.
  if (color_test_mode) {
    print_color_test();
    exit(EXIT_SUCCESS);
  }
  // These checks need the final values. Inside the loop they could reject a combination that a
  // later option still changes.
  check_sort_options(out);
  // The two limits are looked at together, since whether they leave a usable range depends on
  // both.
  check_join_selection(more_than, less_than);

  // Names from the -f file and names on the command line end up in one list. optind has to be read
  // after the loop, when getopt_long has moved the operands to the end of argv.
  string_list *files = join_file_list(files_from, argc, argv, optind);
  // A syntax that holds only UTF-8 gets it whatever -t says.
  const char *target = out.output_syntax->requires_utf8 ? "UTF-8" : to_code;
  // target is null when neither -t nor the output syntax asks for an encoding, and catalogname is
  // null without --lang.
  join_and_print(files, target, catalogname, out, force_po != 0);
  exit(EXIT_SUCCESS);
}
