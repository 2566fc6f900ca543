// podecompile: turns binary message catalogs back into PO text.
#include <getopt.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <error.h>

#include "config.h"
#include "lib/progname.h"
#include "lib/propername.h"
#include "lib/progstart.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/message.h"
#include "libtralatosrc/write-catalog.h"
#include "src/common/mode-options.h"
#include "src/podecompile/read-helper.h"
#include "src/podecompile/read-mo.h"

// Converts compiled message catalogs to text: the options choose one of five kinds of input and an
// output syntax, then main checks the combination, reads, sorts on request and prints once. The
// Java, C# and Tcl readers return a finished domain list, located by names instead of file
// operands. The .mo and .resources files are read one after another into a single message list,
// which main then hangs into the default domain. Option values that more than main needs, or that
// depend on the mode, are kept in these statics until parsing is over.
static bool java_mode;
static bool csharp_mode;
static bool csharp_resources_mode;
static bool tcl_mode;
// -r and -l are stored once for each mode that uses them, so the mode option may come before or
// after them. A name stays null if its option is not given.
static const char *java_resource_name;
static const char *csharp_resource_name;
static const char *java_locale_name;
static const char *csharp_locale_name;
static const char *tcl_locale_name;
static const char *csharp_base_directory;
static const char *tcl_base_directory;
static bool verbose;
// An int and not a bool, because getopt_long stores the value through an int pointer.
static int force_po;

// Starting above CHAR_MAX keeps these codes apart from the option letters, which share the switch
// in main.
enum {
  OPT_COLOR = CHAR_MAX + 1,
  OPT_CSHARP,
  OPT_CSHARP_RESOURCES,
  OPT_NO_WRAP,
  OPT_STRICT,
  OPT_STRINGTABLE_OUTPUT,
  OPT_STYLE,
  OPT_TCL
};

// The --force-po row is the only one with a flag address: getopt_long stores 1 there and returns
// 0. The other rows return their last field, so --java and -j share a case. The zero row ends the
// table.
static const struct option long_options[] = {
    {"color", optional_argument, nullptr, OPT_COLOR},
    {"csharp", no_argument, nullptr, OPT_CSHARP},
    {"csharp-resources", no_argument, nullptr, OPT_CSHARP_RESOURCES},
    {"escape", no_argument, nullptr, 'E'},
    {"force-po", no_argument, &force_po, 1},
    {"help", no_argument, nullptr, 'h'},
    {"indent", no_argument, nullptr, 'i'},
    {"java", no_argument, nullptr, 'j'},
    {"locale", required_argument, nullptr, 'l'},
    {"no-escape", no_argument, nullptr, 'e'},
    {"no-wrap", no_argument, nullptr, OPT_NO_WRAP},
    {"output-file", required_argument, nullptr, 'o'},
    {"properties-output", no_argument, nullptr, 'p'},
    {"resource", required_argument, nullptr, 'r'},
    {"sort-output", no_argument, nullptr, 's'},
    {"strict", no_argument, nullptr, OPT_STRICT},
    {"stringtable-output", no_argument, nullptr, OPT_STRINGTABLE_OUTPUT},
    {"style", required_argument, nullptr, OPT_STYLE},
    {"tcl", no_argument, nullptr, OPT_TCL},
    {"verbose", no_argument, nullptr, 'v'},
    {"version", no_argument, nullptr, 'V'},
    {"width", required_argument, nullptr, 'w'},
    {nullptr, 0, nullptr, 0}};

// With a failure status usage_hint takes over and must not return, or the full help would follow.
// EXIT_SUCCESS prints the full help. Either way the program ends here, so callers need no exit of
// their own.
[[noreturn]] static void usage(int status) {
  if (status != EXIT_SUCCESS) usage_hint(status);
  printf(_("Usage: %s [OPTION] [FILE]...\n"), program_name);
  // The texts go through "%s" so that a percent sign in a translation is not read as a conversion.
  // Only the line with program_name is a format itself.
  printf("%s", _("Convert binary message catalog to Uniforum style .po file.\n"));
  printf("%s", _("Mandatory arguments to long options are mandatory for short options too.\n"));
  printf("\n");
  printf("%s", _("Operation mode:\n"));
  printf("%s",
         _("  -j, --java                  Java mode: input is a Java ResourceBundle class\n"));
  printf("%s", _("      --csharp                C# mode: input is a .NET .dll file\n"));
  printf("%s",
         _("      --csharp-resources      C# resources mode: input is a .NET .resources file\n"));
  printf("%s", _("      --tcl                   Tcl mode: input is a tcl/msgcat .msg file\n"));
  printf("\n");
  printf("%s", _("Input file location:\n"));
  printf("%s", _("  FILE ...                    input .mo files\n"));
  printf("%s", _("If no input file is given or if it is -, standard input is read.\n"));
  printf("\n");
  printf("%s", _("Input file location in Java mode:\n"));
  printf("%s", _("  -r, --resource=RESOURCE     resource name\n"));
  printf("%s",
         _("  -l, --locale=LOCALE         locale name, either language or language_COUNTRY\n"));
  printf("%s", _("The class name is determined by appending the locale name to the resource name,\n"
                 "separated with an underscore.  The class is located using the CLASSPATH.\n"));
  printf("\n");
  printf("%s", _("Input file location in C# mode:\n"));
  printf("%s", _("  -r, --resource=RESOURCE     resource name\n"));
  printf("%s",
         _("  -l, --locale=LOCALE         locale name, either language or language_COUNTRY\n"));
  printf("%s", _("  -d DIRECTORY                base directory for locale dependent .dll files\n"));
  printf("%s", _("The -l and -d options are mandatory.  The .dll file is located in a\n"
                 "subdirectory of the specified directory whose name depends on the locale.\n"));
  printf("\n");
  printf("%s", _("Input file location in Tcl mode:\n"));
  printf("%s",
         _("  -l, --locale=LOCALE         locale name, either language or language_COUNTRY\n"));
  printf("%s", _("  -d DIRECTORY                base directory of .msg message catalogs\n"));
  printf("%s", _("The -l and -d options are mandatory.  The .msg file is located in the\n"
                 "specified directory.\n"));
  printf("\n");
  printf("%s", _("Output file location:\n"));
  printf("%s", _("  -o, --output-file=FILE      write output to specified file\n"));
  printf("%s", _("The results are written to standard output if no output file is specified\n"
                 "or if it is -.\n"));
  printf("\n");
  printf("%s", _("Output details:\n"));
  printf("%s",
         _("      --color                 use colors and other text attributes always\n"
           "      --color=WHEN            use colors and other text attributes if WHEN.\n"
           "                              WHEN may be 'always', 'never', 'auto', or 'html'.\n"));
  printf("%s", _("      --style=STYLEFILE       specify CSS style rule file for --color\n"));
  printf("%s", _("  -e, --no-escape             do not use C escapes in output (default)\n"));
  printf("%s", _("  -E, --escape                use C escapes in output, no extended chars\n"));
  printf("%s", _("      --force-po              write PO file even if empty\n"));
  printf("%s", _("  -i, --indent                write indented output style\n"));
  printf("%s", _("      --strict                write strict uniforum style\n"));
  printf("%s", _("  -p, --properties-output     write out a Java .properties file\n"));
  printf("%s", _("      --stringtable-output    write out a NeXTstep/Veltana .strings file\n"));
  printf("%s", _("  -w, --width=NUMBER          set output page width\n"));
  printf("%s", _("      --no-wrap               do not break long message lines, longer than\n"
                 "                              the output page width, into several lines\n"));
  printf("%s", _("  -s, --sort-output           generate sorted output\n"));
  printf("\n");
  printf("%s", _("Informative output:\n"));
  printf("%s", _("  -h, --help                  display this help and exit\n"));
  printf("%s", _("  -V, --version               output version information and exit\n"));
  printf("%s", _("  -v, --verbose               increase verbosity level\n"));
  printf("\n");
  print_bug_report_line();
  exit(status);
}

// Reads one input into MLP, which main passes again for the next file, so several inputs end in
// one list. Only .mo and .resources input comes this way; the other modes have readers of their
// own.
static void read_one_file(message_list *mlp, const char *file_name) {
  if (csharp_resources_mode)
    read_resources_file(mlp, file_name, verbose);
  else
    read_mo_file(mlp, file_name);
}

int main(int argc, char **argv) {
  program_start(argv, PACKAGE, PROGSTART_PROGNAME_HOOK | PROGSTART_PARSNIK);

  const char *output_file = "-";
  catalog_output_format_ty output_syntax = output_format_po;
  bool sort_by_msgid = false;
  bool do_help = false, do_version = false;
  int optchar;
  while ((optchar = getopt_long(argc, argv, "d:eEhijl:o:pr:svVw:", long_options, nullptr)) != EOF) {
    switch (optchar) {
      // This is the return for --force-po, whose value is already stored. Without the case it
      // would fall to the default and end in a usage error.
      case 0:
        break;
      case 'd':
        // The mode may not be known yet, so the directory is kept for both modes that use it, and
        // the right copy is picked after parsing.
        csharp_base_directory = optarg;
        tcl_base_directory = optarg;
        break;
      case 'e':
        // The style settings are handed over at once; unlike the output syntax, they are not among
        // the arguments of the final print call.
        message_print_style_escape(false);
        break;
      case 'E':
        message_print_style_escape(true);
        break;
      case 'h':
        do_help = true;
        break;
      case 'i':
        message_print_style_indent();
        break;
      case 'j':
        java_mode = true;
        break;
      case 'l':
        java_locale_name = optarg;
        csharp_locale_name = optarg;
        tcl_locale_name = optarg;
        break;
      case 'o':
        output_file = optarg;
        break;
      case 'p':
        output_syntax = output_format_properties;
        break;
      case 'r':
        java_resource_name = optarg;
        csharp_resource_name = optarg;
        break;
      case 's':
        sort_by_msgid = true;
        break;
      case 'v':
        verbose = true;
        break;
      case 'V':
        do_version = true;
        break;
      case 'w':
        // A width that does not fit is refused rather than wrapped.
        if (!handle_width_option(optarg))
          error(EXIT_FAILURE, 0, _("invalid page width: %s"), optarg);
        break;
      case OPT_COLOR:
        if (!handle_color_option(optarg) || color_test_mode) usage(EXIT_FAILURE);
        break;
      case OPT_CSHARP:
        csharp_mode = true;
        break;
      case OPT_CSHARP_RESOURCES:
        csharp_resources_mode = true;
        break;
      case OPT_NO_WRAP:
        message_page_width_ignore();
        break;
      case OPT_STRICT:
        message_print_style_uniforum();
        break;
      case OPT_STRINGTABLE_OUTPUT:
        output_syntax = output_format_stringtable;
        break;
      case OPT_STYLE:
        handle_style_option(optarg);
        break;
      case OPT_TCL:
        tcl_mode = true;
        break;
      default:
        usage(EXIT_FAILURE);
    }
  }

  // These requests are answered before the modes are checked, so --version together with --java
  // and --tcl still prints the version. If --help is given too, the version wins.
  if (do_version) {
    print_version_notice(PACKAGE, "2001-2026", "Written by %s.\n",
                         {proper_name("the tralato-tools developers")});
    exit(EXIT_SUCCESS);
  }
  if (do_help) usage(EXIT_SUCCESS);

  {
    // The arrays run in parallel and 4 is the length of both, so a new mode needs an entry at the
    // same index in each. The chains below stop at the first flag set and would silently pass over
    // a second one, so the conflict check comes before them.
    static const char *const mode_names[] = {"--java", "--csharp", "--csharp-resources", "--tcl"};
    const bool modes[] = {java_mode, csharp_mode, csharp_resources_mode, tcl_mode};
    check_exclusive_modes(mode_names, modes, 4);
  }

  bool have_operands = optind < argc;
  // Java, C# and Tcl input is found by resource name, locale or directory. File operands would go
  // unread in these modes, so they are refused. Only C# and Tcl also require the locale and the
  // directory.
  if (java_mode) {
    if (have_operands)
      error(EXIT_FAILURE, 0, _("%s and explicit file names are mutually exclusive"), "--java");
  } else if (csharp_mode || tcl_mode) {
    const char *opt = csharp_mode ? "--csharp" : "--tcl";
    if (have_operands)
      error(EXIT_FAILURE, 0, _("%s and explicit file names are mutually exclusive"), opt);
    require_locale_and_directory(opt, csharp_mode ? csharp_locale_name : tcl_locale_name,
                                 csharp_mode ? csharp_base_directory : tcl_base_directory);
  } else {
    // This branch serves .mo and .resources input, which is named by operands. Passing the Java
    // copies is enough, since -r and -l set them together with the C# ones.
    refuse_resource_and_locale(java_resource_name, java_locale_name);
  }

  msgdomain_list *result;
  if (java_mode) {
    // Java mode has not required -r or -l above, so both names can be null here.
    result = msgdomain_read_java(java_resource_name, java_locale_name, verbose);
  } else if (csharp_mode) {
    result = msgdomain_read_csharp(csharp_resource_name, csharp_locale_name, csharp_base_directory,
                                   verbose);
  } else if (tcl_mode) {
    result = msgdomain_read_tcl(tcl_locale_name, tcl_base_directory, verbose);
  } else {
    // One list takes all operands in command-line order: for a.mo b.mo it is passed first with
    // a.mo, then with b.mo. Without operands there is a single read of "-", standard input.
    message_list *mlp = message_list_alloc(false);
    if (have_operands)
      for (int i = optind; i < argc; i++) read_one_file(mlp, argv[i]);
    else
      read_one_file(mlp, "-");
    result = msgdomain_list_alloc(false);
    // items[0] is used right below, so a default domain is added if the new list comes without
    // one.
    if (result->items.empty())
      msgdomain_list_append(result, msgdomain_alloc(MESSAGE_DOMAIN_DEFAULT, false));
    // The domain's own message list is freed before its pointer is overwritten, since afterwards
    // nothing would refer to it. From then on the domain holds MLP with the messages that were
    // read, and MLP must not be freed separately.
    message_list_free(result->items[0]->messages, 0);
    result->items[0]->messages = mlp;
  }

  // Sorting works on the finished list, whichever reader made it. Without -s the messages are
  // printed in the order the reader left them.
  if (sort_by_msgid) msgdomain_list_sort_by_msgid(result);

  // The comparison turns the int filled by getopt_long into the bool wanted here. It is false
  // unless --force-po was given, which asks for a file even if there are no messages.
  msgdomain_list_print(result, output_file, output_syntax, force_po != 0, false);
  exit(EXIT_SUCCESS);
}
