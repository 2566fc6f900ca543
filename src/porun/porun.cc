// porun: runs a command once for every translation of a catalog, with the
// translation on its standard input; the exit status is the highest one.
#include <errno.h>
#include <error.h>
#include <getopt.h>
#include <signal.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config.h"
#include "lib/findprog.h"
#include "lib/full-write.h"
#include "lib/progname.h"
#include "lib/progstart.h"
#include "lib/spawn-pipe.h"
#include "lib/wait-process.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/message.h"
#include "libtralatosrc/po-charset.h"
#include "libtralatosrc/read-catalog.h"
#include "src/common/filter-start.h"
#include "src/common/translation-env.h"
#include "src/common/usage-lines.h"

// Starts a child process for each translation form, feeds it the text through a pipe, and waits
// for it before starting the next one. main stores the command in these file-level variables and
// reads the catalog, then process_msgdomain_list walks domains and messages, and process_message
// hands the forms to process_string. That callback gets only a string and its length, so it takes
// the command from the variables here, and main has to fill them before the walk. The command name
// 0 takes a shorter path that starts no process.
static const char *sub_name;
static int sub_argc;
static std::vector<const char *> sub_argv;
// Stays null for the builtin 0, which leaves process_string before the path is needed.
static const char *sub_path;
static int exitcode;

// Lies above the range of char, so the value getopt_long returns for this long-only option cannot
// equal a short option letter.
enum { OPT_STRINGTABLE_INPUT = CHAR_MAX + 1 };

static const struct option long_options[] = {
    {"directory", required_argument, nullptr, 'D'},
    {"help", no_argument, nullptr, 'h'},
    {"input", required_argument, nullptr, 'i'},
    {"properties-input", no_argument, nullptr, 'P'},
    {"stringtable-input", no_argument, nullptr, OPT_STRINGTABLE_INPUT},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0}};

static void usage() {
  printf(_("Usage: %s [OPTION] COMMAND [COMMAND-OPTION]\n"), program_name);
  printf("\n");
  printf(
      _("Applies a command to all translations of a translation catalog.\n"
        "The COMMAND can be any program that reads a translation from standard\n"
        "input.  It is invoked once for each translation.  Its output becomes\n"
        "porun's output.  porun's return code is the maximum return code\n"
        "across all invocations.\n"));
  printf("\n");
  printf(
      _("A special builtin command called '0' outputs the translation, followed by a\n"
        "null byte.  The output of \"porun 0\" is suitable as input for \"xargs -0\".\n"));
  printf("\n");
  printf(_("Mandatory arguments to long options are mandatory for short options too.\n"));
  printf("\n");
  printf(_("Input file location:\n"));
  printf(_("  -i, --input=INPUTFILE       input PO file\n"));
  printf(_("  -D, --directory=DIRECTORY   add DIRECTORY to list for input files search\n"));
  printf(_("If no input file is given or if it is -, standard input is read.\n"));
  printf("\n");
  print_input_syntax_usage(false);
  printf("\n");
  printf(_("Informative output:\n"));
  printf(_("  -h, --help                  display this help and exit\n"));
  printf(_("  -V, --version               output version information and exit\n"));
  printf("\n");
  print_bug_report_line();
}

// len leaves out the NUL that must follow the text, since the builtin reads one byte past it. For
// "Ja" len is 2: the builtin writes 3 bytes, while a real command receives 2.
static void process_string(const char *str, size_t len) {
  if (strcmp(sub_name, "0") == 0) {
    // The translation and its NUL, for "xargs -0".
    if (full_write(STDOUT_FILENO, str, len + 1) < len + 1)
      error(EXIT_FAILURE, errno, _("write to stdout failed"));
    return;
  }

  int fd[1];
  // The child is started while SIGPIPE still has its earlier disposition. An ignored signal stays
  // ignored across exec, so ignoring it first would pass that on to the command.
  pid_t child =
      create_pipe_out(sub_name, sub_path, sub_argv.data(), nullptr, false, true, true, fd);
  // A command that does not read its input makes the write fail with EPIPE
  // instead of killing us.
  void (*old_handler)(int) = signal(SIGPIPE, SIG_IGN);
  if (full_write(fd[0], str, len) < len && errno != EPIPE)
    error(EXIT_FAILURE, errno, _("write to %s subprocess failed"), sub_name);
  // Closing the write end gives the command its end of file. Waiting before this step could hang,
  // with the command still reading and this process waiting for it.
  nonintr_close(fd[0]);
  // Restored for each string, so that the next child is again started under the earlier
  // disposition.
  signal(SIGPIPE, old_handler);

  int status = wait_subprocess(child, sub_name, false, false, true, true, nullptr);
  // Keeps the maximum, not the last value: statuses 0, 2 and 1 in turn leave 2.
  if (status > exitcode) exitcode = status;
}

static void process_message(const message *mp) {
  set_message_environment("PORUN", mp);
  // Each form is NUL-terminated inside msgstr, which "0" writes too.
  for_each_translation_form("PORUN", mp, process_string);
}

static void process_msgdomain_list(const msgdomain_list *mdlp) {
  for (const msgdomain *mdp : mdlp->items)
    for (const message *mp : mdp->messages->items) process_message(mp);
}

// The catalog lives until the program ends.
__attribute__((used)) static msgdomain_list *input_catalog;

int main(int argc, char **argv) {
  program_start(argv, PACKAGE, PROGSTART_PROGNAME_HOOK | PROGSTART_PARSNIK);
  // Obsolete entries are run through the command too.
  po_lex_pass_obsolete_entries(true);

  bool do_help = false, do_version = false;
  const char *input_file = nullptr;
  catalog_input_format_ty input_syntax = input_format_po;

  int opt;
  // The leading plus stops parsing at the first operand, so options after the command name stay
  // with the command. In "porun -i de.po sed -e p" the -e is not taken as an option of porun.
  while ((opt = getopt_long(argc, argv, "+D:hi:PV", long_options, nullptr)) != EOF) {
    switch (opt) {
      case 'D':
        dir_list_append(optarg);
        break;
      case 'h':
        do_help = true;
        break;
      case 'i':
        set_input_option(&input_file, optarg);
        break;
      case 'P':
        input_syntax = input_format_properties;
        break;
      case 'V':
        do_version = true;
        break;
      case OPT_STRINGTABLE_INPUT:
        input_syntax = input_format_stringtable;
        break;
      default:
        usage_hint(EXIT_FAILURE);
    }
  }
  handle_informative_options(do_version, do_help, "Oskar Lindqvist", usage);

  if (optind >= argc) error(EXIT_FAILURE, 0, _("missing command name"));
  sub_name = argv[optind];
  sub_argc = argc - optind;
  sub_argv.assign(argv + optind, argv + argc);
  // The argument vector handed to the child has to end with a null pointer.
  sub_argv.push_back(nullptr);

  msgdomain_list *catalog = read_catalog_file(input_file ? input_file : "-", input_syntax);
  input_catalog = catalog;

  // The builtin copies bytes and starts nothing, so it needs no charset comparison, signal setup
  // or path search.
  if (strcmp(sub_name, "0") != 0) {
    compare_po_locale_charsets(catalog);
    // The commands start with SIGPIPE deliverable, whatever we inherited.
    sigset_t sigpipe_set;
    sigemptyset(&sigpipe_set);
    sigaddset(&sigpipe_set, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &sigpipe_set, nullptr);
    sub_path = find_in_path(sub_name);
    // The path is looked up once here and reused for every string; the command sees it as its
    // argv[0] in place of the name that was typed.
    sub_argv[0] = sub_path;
  }

  exitcode = 0;
  process_msgdomain_list(catalog);
  exit(exitcode);
}
