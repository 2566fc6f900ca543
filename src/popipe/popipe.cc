// popipe: replaces every translation of a catalog by what a filter makes
// of it, an outside program or a built-in one.
#include <error.h>
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config.h"
#include "lib/findprog.h"
#include "lib/pipe-filter.h"
#include "lib/progname.h"
#include "lib/progstart.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/message.h"
#include "libtralatosrc/po-charset.h"
#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/write-catalog.h"
#include "src/common/filter-sr-latin.h"
#include "src/common/filter-start.h"
#include "src/common/output-options.h"
#include "src/common/translation-env.h"
#include "src/popipe/filter-quote.h"

// The contract of all filters: read len bytes at str and leave a malloc'ed buffer and its length
// behind. process_message frees that buffer. The result needs no closing NUL, since only the
// length is used.
typedef void (*filter_function)(const char *str, size_t len, char **resultp, size_t *lengthp);

// The filter name as typed. It decides between built-in and outside filters and is passed along
// with the path when a program is run.
static const char *sub_name;
static int sub_argc;
// Argument vector for the outside program, closed by a null pointer that sub_argc doesn't count.
static std::vector<const char *> sub_argv;
// Stays null for a built-in filter, which never reaches generic_filter.
static const char *sub_path;
// Null until main has chosen. The null test there is what tells an outside program from a built-in
// filter, so it must not be given a default value.
static filter_function filter;
static int keep_header = 0;
static int force_po = 0;

// -i stands for the input file in this program, so --indent returns a code of its own instead of
// the letter. --keep-header and --force-po are stored directly in their variables.
static const struct option long_options[] = {
    {"add-location", optional_argument, nullptr, 'n'},
    {"color", optional_argument, nullptr, OPT_COLOR},
    {"directory", required_argument, nullptr, 'D'},
    {"escape", no_argument, nullptr, 'E'},
    {"force-po", no_argument, &force_po, 1},
    {"help", no_argument, nullptr, 'h'},
    {"indent", no_argument, nullptr, OPT_INDENT},
    {"input", required_argument, nullptr, 'i'},
    {"keep-header", no_argument, &keep_header, 1},
    {"no-escape", no_argument, nullptr, OPT_NO_ESCAPE},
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

// The output options are spelled out here rather than taken from print_output_details_usage, since
// some short forms differ: -i isn't available for --indent.
static void usage() {
  printf(_("Usage: %s [OPTION] FILTER [FILTER-OPTION]\n"), program_name);
  printf("\n");
  printf(_("Applies a filter to all translations of a translation catalog.\n"));
  printf("\n");
  printf(_("Mandatory arguments to long options are mandatory for short options too.\n"));
  printf("\n");
  printf(_("Input file location:\n"));
  printf(_("  -i, --input=INPUTFILE       input PO file\n"));
  printf(_("  -D, --directory=DIRECTORY   add DIRECTORY to list for input files search\n"));
  printf(_("If no input file is given or if it is -, standard input is read.\n"));
  printf("\n");
  printf(_("Output file location:\n"));
  printf(_("  -o, --output-file=FILE      write output to specified file\n"));
  printf(
      _("The results are written to standard output if no output file is specified\n"
        "or if it is -.\n"));
  printf("\n");
  printf(
      _("The FILTER can be any program that reads a translation from standard input\n"
        "and writes a modified translation to standard output.\n"));
  printf("\n");
  printf(_("Useful FILTER-OPTIONs when the FILTER is 'sed':\n"));
  printf(_("  -e, --expression=SCRIPT     add SCRIPT to the commands to be executed\n"));
  printf(
      _("  -f, --file=SCRIPTFILE       add the contents of SCRIPTFILE to the commands\n"
        "                                to be executed\n"));
  printf(_("  -n, --quiet, --silent       suppress automatic printing of pattern space\n"));
  printf("\n");
  print_input_syntax_usage(false);
  printf("\n");
  printf(_("Output details:\n"));
  printf(
      _("      --color                 use colors and other text attributes always\n"
        "      --color=WHEN            use colors and other text attributes if WHEN.\n"
        "                              WHEN may be 'always', 'never', 'auto', or 'html'.\n"));
  printf(_("      --style=STYLEFILE       specify CSS style rule file for --color\n"));
  printf(_("      --no-escape             do not use C escapes in output (default)\n"));
  printf(_("  -E, --escape                use C escapes in output, no extended chars\n"));
  printf(_("      --force-po              write PO file even if empty\n"));
  printf(_("      --indent                indented output style\n"));
  printf(_("      --keep-header           keep header entry unmodified, don't filter it\n"));
  printf(_("      --no-location           suppress '#: filename:line' lines\n"));
  printf(_("  -n, --add-location          preserve '#: filename:line' lines (default)\n"));
  printf(_("      --strict                strict Uniforum output style\n"));
  printf(_("  -p, --properties-output     write out a Java .properties file\n"));
  printf(_("      --stringtable-output    write out a NeXTstep/Veltana .strings file\n"));
  printf(_("  -w, --width=NUMBER          set output page width\n"));
  printf(
      _("      --no-wrap               do not break long message lines, longer than\n"
        "                              the output page width, into several lines\n"));
  printf(_("  -s, --sort-output           generate sorted output\n"));
  printf(_("  -F, --sort-by-file          sort output by file location\n"));
  printf("\n");
  printf(_("Informative output:\n"));
  printf(_("  -h, --help                  display this help and exit\n"));
  printf(_("  -V, --version               output version information and exit\n"));
  printf("\n");
  print_bug_report_line();
}

// ---- The outside filter ----

namespace {
// What the four callbacks share during one run of the program. input and input_left shrink
// together as text is sent. output holds output_size bytes, of which the first output_length are
// filled, so output_length never exceeds output_size.
struct pipe_state {
  const char *input;
  size_t input_left;
  char *output;
  size_t output_size;
  size_t output_length;
};
}  // namespace

// Offers all the text not yet sent. Null says that there is nothing more, which lets the program
// see the end of its input.
static const void *prepare_write(size_t *num_bytes_p, void *private_data) {
  pipe_state *s = (pipe_state *)private_data;
  if (s->input_left == 0) return nullptr;
  *num_bytes_p = s->input_left;
  return s->input;
}

// n may be less than what was offered, as a pipe takes only what fits. The rest is offered again
// by the next prepare_write.
static void done_write(void *, size_t n, void *private_data) {
  pipe_state *s = (pipe_state *)private_data;
  s->input += n;
  s->input_left -= n;
}

// Offers the free end of the buffer and makes sure that it is not empty, because a read of zero
// bytes could not be told from the end of the output.
static void *prepare_read(size_t *num_bytes_p, void *private_data) {
  pipe_state *s = (pipe_state *)private_data;
  if (s->output_length == s->output_size) {
    // Grows by half: 13 bytes become 19. Half of 1 is 0, so a single byte is added in that case,
    // otherwise the buffer would stay full.
    size_t grow = s->output_size / 2;
    s->output_size += grow != 0 ? grow : 1;
    s->output = (char *)xrealloc(s->output, s->output_size);
  }
  *num_bytes_p = s->output_size - s->output_length;
  // Computed anew on each call, since xrealloc may have moved the buffer.
  return s->output + s->output_length;
}

static void done_read(void *, size_t n, void *private_data) {
  ((pipe_state *)private_data)->output_length += n;
}

// Runs the outside program once for each string it is given, so a catalog with 1000 singular
// messages starts 1000 processes. The buffer goes to the caller, who frees it.
static void generic_filter(const char *str, size_t len, char **resultp, size_t *lengthp) {
  pipe_state s;
  s.input = str;
  s.input_left = len;
  // A quarter more than the input saves most filters a reallocation: 100 bytes of text get 126.
  // The added 1 keeps the size above zero for an empty text.
  s.output_size = len + len / 4 + 1;
  s.output = (char *)xmalloc(s.output_size);
  s.output_length = 0;
  pipe_filter_ii_execute(sub_name, sub_path, sub_argv.data(), false, true, prepare_write,
                         done_write, prepare_read, done_read, &s);
  *resultp = s.output;
  *lengthp = s.output_length;
}

// ---- The catalog ----

static void process_string(const char *str, size_t len, char **resultp, size_t *lengthp) {
  char *result;
  size_t length;
  filter(str, len, &result, &length);
  // A translation cannot hold NUL bytes.
  size_t k = 0;
  // Squeezes the text in place, which works because k never runs ahead of i. "a\0b" with length 3
  // becomes "ab" with length 2. A NUL left in would later be taken for the end of a plural form.
  for (size_t i = 0; i < length; i++)
    if (result[i] != '\0') result[k++] = result[i];
  *resultp = result;
  *lengthp = k;
}

// Sends each form of the translation through the filter separately and rebuilds msgstr from the
// results, so the number of forms stays the same whatever the filter returns.
static void process_message(message *mp) {
  if (mp->is_header() && keep_header) return;

  // Precedes the filter calls, because a child process gets its environment when it is started.
  set_message_environment("POPIPE", mp);
  // Collected apart from mp->msgstr, which is replaced only after the last form has been handled.
  std::string new_msgstr;
  for_each_translation_form("POPIPE", mp, [&new_msgstr](const char *p, size_t len) {
    // The filter may rely on the text being NUL-terminated.
    std::string piece(p, len);
    char *result;
    size_t length;
    process_string(piece.c_str(), len, &result, &length);
    new_msgstr.append(result, length);
    // Puts back the NUL that closes each form. An empty result still leaves an empty form behind,
    // so later forms don't move up.
    new_msgstr += '\0';
    free(result);
  });
  mp->msgstr = std::move(new_msgstr);
}

// Changes the messages in place and hands back the same list, covering every domain.
static msgdomain_list *process_msgdomain_list(msgdomain_list *mdlp) {
  for (msgdomain *mdp : mdlp->items)
    for (message *mp : mdp->messages->items) process_message(mp);
  return mdlp;
}

int main(int argc, char **argv) {
  program_start(argv, PACKAGE, PROGSTART_PROGNAME_HOOK | PROGSTART_PARSNIK);
  // Obsolete entries keep their place and are filtered like the others.
  po_lex_pass_obsolete_entries(true);

  bool do_help = false, do_version = false;
  const char *input_file = nullptr;
  catalog_output_settings out;

  int opt;
  // The leading plus stops option parsing at the first operand, the filter name. In "popipe -i
  // a.po sed -n p" the -n is therefore left for sed.
  while ((opt = getopt_long(argc, argv, "+D:EFhi:n:o:pPsVw:", long_options, nullptr)) != EOF) {
    switch (opt) {
      case 0:
        break;  // a flag stored through the table
      case 'h':
        do_help = true;
        break;
      case 'i':
        set_input_option(&input_file, optarg);
        break;
      case 'V':
        do_version = true;
        break;
      default:
        // The shared handler is asked last here, so that this program's own meaning of -i comes
        // first.
        if (!handle_catalog_output_option(opt, optarg, &out)) usage_hint(EXIT_FAILURE);
    }
  }

  handle_informative_options(do_version, do_help, "Oskar Lindqvist", usage);

  if (optind >= argc) error(EXIT_FAILURE, 0, _("missing filter name"));
  sub_name = argv[optind];
  check_sort_options(out);

  // Counts the filter name too, so 1 means a filter without arguments.
  sub_argc = argc - optind;
  sub_argv.assign(argv + optind, argv + argc);
  sub_argv.push_back(nullptr);

  if (strcmp(sub_name, "sed") == 0) {
    if (sub_argc == 1) error(EXIT_FAILURE, 0, _("at least one sed script must be specified"));
    // Rewrites the long spellings to the short ones, which every sed knows. Starts at 1 because
    // entry 0 is the program name.
    for (int i = 1; i < sub_argc; i++) {
      const char *a = sub_argv[i];
      if (strcmp(a, "--expression") == 0)
        sub_argv[i] = "-e";
      else if (strcmp(a, "--file") == 0)
        sub_argv[i] = "-f";
      else if (strcmp(a, "--quiet") == 0 || strcmp(a, "--silent") == 0)
        sub_argv[i] = "-n";
      // Steps over the argument of -e or -f, so that a script or file name that looks like an
      // option is left alone. The test uses the rewritten spelling and thus covers both forms.
      if (strcmp(sub_argv[i], "-e") == 0 || strcmp(sub_argv[i], "-f") == 0) i++;
    }
  }

  if (input_file == nullptr) input_file = "-";
  msgdomain_list *catalog = read_catalog_file(input_file, out.input_syntax);

  // The built-in names count only when no arguments follow. "quot x" is looked up as an outside
  // program.
  if (sub_argc == 1 && strcmp(sub_name, "cyrtoroman") == 0)
    filter = serbian_to_latin;
  else if (sub_argc == 1 && strcmp(sub_name, "quot") == 0)
    filter = ascii_quote_to_unicode;
  else if (sub_argc == 1 && strcmp(sub_name, "boldquot") == 0)
    filter = ascii_quote_to_unicode_bold;
  if (filter != nullptr) {
    // The built-in filters work on UTF-8 bytes, so the catalog is converted before any text
    // reaches them.
    catalog = iconv_msgdomain_list(catalog, po_charset_utf8, true, input_file);
  } else {
    filter = generic_filter;
    // An outside program gets the text in the catalog's own encoding and usually interprets it by
    // the locale, hence the comparison of the two.
    compare_po_locale_charsets(catalog);
    // Looked up once here rather than for each message. sub_argv[0] then carries the path found,
    // while sub_name keeps what the user typed.
    sub_path = find_in_path(sub_name);
    sub_argv[0] = sub_path;
  }

  catalog = process_msgdomain_list(catalog);
  // Sorting waits until all translations have been replaced, and the output comes last, so a
  // filter run that ends the program early leaves no half-filtered catalog written.
  sort_catalog(catalog, out);
  print_catalog(catalog, out, force_po != 0);
  exit(EXIT_SUCCESS);
}
