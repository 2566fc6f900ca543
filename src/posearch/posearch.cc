// posearch: keeps the messages of a catalog that match patterns or come
// from given source files or domains.
#include <errno.h>
#include <error.h>
#include <fnmatch.h>
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config.h"
#include "lib/malloca.h"
#include "lib/progname.h"
#include "lib/progstart.h"
#include "libmoro/libmoro.h"
#include "libsift/search.h"
#include "libtralatosrc/message.h"
#include "libtralatosrc/po-charset.h"
#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/str-list.h"
#include "libtralatosrc/write-catalog.h"
#include "src/common/filter-start.h"
#include "src/common/output-options.h"

// One per searchable field: 0 msgctxt, 1 msgid, 2 msgstr, 3 translator
// comments, 4 extracted comments.
struct grep_task_ty {
  // The last -E or -F given for a task wins and governs the whole task, including patterns that
  // were added before it.
  const matcher *matcher_ = &matcher_grep;
  size_t pattern_count = 0;  // 0: the task takes no part in the selection
  std::string patterns;      // every pattern followed by a newline
  // Read only when main compiles the task, so -i also covers patterns given earlier in the same
  // group.
  bool case_insensitive = false;
  // Filled by main after option parsing. It stays null while pattern_count is 0, and
  // is_string_selected returns before using it in that case.
  void *compiled_patterns = nullptr;
};

// The index ties the options to the tests: J, K, T, C and X pick entries 0 to 4 in main, and
// is_message_selected_no_invert passes the same numbers. A change of order has to be made in both
// places.
static grep_task_ty grep_task[5];
// Glob patterns from -N. main allocates the list before parsing options, because -N appends to it;
// an empty list matches no file name.
static string_list *location_files;
// Names from -M, compared with the domain name as a whole list is processed, not message by
// message.
static string_list *domain_names;
static bool invert_match = false;
// An int rather than a bool, because getopt_long stores the flag through an int pointer and then
// returns 0.
static int force_po = 0;

// The letters e, E, F and i belong to pattern options in this program, so escape, no-escape,
// sort-by-file and indent get OPT_ codes here instead of letters.
static const struct option long_options[] = {
    {"add-location", optional_argument, nullptr, 'n'},
    {"color", optional_argument, nullptr, OPT_COLOR},
    {"comment", no_argument, nullptr, 'C'},
    {"directory", required_argument, nullptr, 'D'},
    {"domain", required_argument, nullptr, 'M'},
    {"escape", no_argument, nullptr, OPT_ESCAPE},
    {"extended-regexp", no_argument, nullptr, 'E'},
    {"extracted-comment", no_argument, nullptr, 'X'},
    {"file", required_argument, nullptr, 'f'},
    {"fixed-strings", no_argument, nullptr, 'F'},
    {"force-po", no_argument, &force_po, 1},
    {"help", no_argument, nullptr, 'h'},
    {"ignore-case", no_argument, nullptr, 'i'},
    {"indent", no_argument, nullptr, OPT_INDENT},
    {"invert-match", no_argument, nullptr, 'v'},
    {"location", required_argument, nullptr, 'N'},
    {"msgctxt", no_argument, nullptr, 'J'},
    {"msgid", no_argument, nullptr, 'K'},
    {"msgstr", no_argument, nullptr, 'T'},
    {"no-escape", no_argument, nullptr, OPT_NO_ESCAPE},
    {"no-location", no_argument, nullptr, OPT_NO_LOCATION},
    {"no-wrap", no_argument, nullptr, OPT_NO_WRAP},
    {"output-file", required_argument, nullptr, 'o'},
    {"properties-input", no_argument, nullptr, 'P'},
    {"properties-output", no_argument, nullptr, 'p'},
    {"regexp", required_argument, nullptr, 'e'},
    {"sort-by-file", no_argument, nullptr, OPT_SORT_BY_FILE},
    {"sort-output", no_argument, nullptr, OPT_SORT_OUTPUT},
    {"strict", no_argument, nullptr, OPT_STRICT},
    {"stringtable-input", no_argument, nullptr, OPT_STRINGTABLE_INPUT},
    {"stringtable-output", no_argument, nullptr, OPT_STRINGTABLE_OUTPUT},
    {"style", required_argument, nullptr, OPT_STYLE},
    {"version", no_argument, nullptr, 'V'},
    {"width", required_argument, nullptr, 'w'},
    {nullptr, 0, nullptr, 0}};

static void usage() {
  printf(_("Usage: %s [OPTION] [INPUTFILE]\n"), program_name);
  printf("\n");
  printf(
      _("Extracts all messages of a translation catalog that match a given pattern\n"
        "or belong to some given source files.\n"));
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
  printf(
      _("Message selection:\n"
        "  [-N SOURCEFILE]... [-M DOMAINNAME]...\n"
        "  [-J MSGCTXT-PATTERN] [-K MSGID-PATTERN] [-T MSGSTR-PATTERN]\n"
        "  [-C COMMENT-PATTERN] [-X EXTRACTED-COMMENT-PATTERN]\n"
        "A message is selected if it comes from one of the specified source files,\n"
        "or if it comes from one of the specified domains,\n"
        "or if -J is given and its context (msgctxt) matches MSGCTXT-PATTERN,\n"
        "or if -K is given and its key (msgid or msgid_plural) matches MSGID-PATTERN,\n"
        "or if -T is given and its translation (msgstr) matches MSGSTR-PATTERN,\n"
        "or if -C is given and the translator's comment matches COMMENT-PATTERN,\n"
        "or if -X is given and the extracted comment matches EXTRACTED-COMMENT-PATTERN.\n"
        "\n"
        "When more than one selection criterion is specified, the set of selected\n"
        "messages is the union of the selected messages of each criterion.\n"
        "\n"
        "MSGCTXT-PATTERN or MSGID-PATTERN or MSGSTR-PATTERN or COMMENT-PATTERN or\n"
        "EXTRACTED-COMMENT-PATTERN syntax:\n"
        "  [-E | -F] [-e PATTERN | -f FILE]...\n"
        "PATTERNs are basic regular expressions by default, or extended regular\n"
        "expressions if -E is given, or fixed strings if -F is given.\n"
        "\n"
        "  -N, --location=SOURCEFILE   select messages extracted from SOURCEFILE\n"
        "  -M, --domain=DOMAINNAME     select messages belonging to domain DOMAINNAME\n"
        "  -J, --msgctxt               start of patterns for the msgctxt\n"
        "  -K, --msgid                 start of patterns for the msgid\n"
        "  -T, --msgstr                start of patterns for the msgstr\n"
        "  -C, --comment               start of patterns for the translator's comment\n"
        "  -X, --extracted-comment     start of patterns for the extracted comment\n"
        "  -E, --extended-regexp       PATTERN is an extended regular expression\n"
        "  -F, --fixed-strings         PATTERN is a set of newline-separated strings\n"
        "  -e, --regexp=PATTERN        use PATTERN as a regular expression\n"
        "  -f, --file=FILE             obtain PATTERN from FILE\n"
        "  -i, --ignore-case           ignore case distinctions\n"
        "  -v, --invert-match          output only the messages that do not match any\n"
        "                              selection criterion\n"));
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
  printf(_("      --escape                use C escapes in output, no extended chars\n"));
  printf(_("      --force-po              write PO file even if empty\n"));
  printf(_("      --indent                indented output style\n"));
  printf(_("      --no-location           suppress '#: filename:line' lines\n"));
  printf(_("  -n, --add-location          preserve '#: filename:line' lines (default)\n"));
  printf(_("      --strict                strict Uniforum output style\n"));
  printf(_("  -p, --properties-output     write out a Java .properties file\n"));
  printf(_("      --stringtable-output    write out a NeXTstep/Veltana .strings file\n"));
  printf(_("  -w, --width=NUMBER          set output page width\n"));
  printf(
      _("      --no-wrap               do not break long message lines, longer than\n"
        "                              the output page width, into several lines\n"));
  printf(_("      --sort-output           generate sorted output\n"));
  printf(_("      --sort-by-file          sort output by file location\n"));
  printf("\n");
  printf(_("Informative output:\n"));
  printf(_("  -h, --help                  display this help and exit\n"));
  printf(_("  -V, --version               output version information and exit\n"));
  printf("\n");
  print_bug_report_line();
}

// Reached when a pattern option comes before an option that chooses a task. Callers dereference
// the current task right afterwards, so this must not return.
[[noreturn]] static void no_pass(int opt) {
  // With status 0, error prints the message and returns; ending the program is left to usage_hint.
  error(0, 0,
        _("option '%c' cannot be used before 'J' or 'K' or 'T' or 'C' or 'X' has been specified"),
        opt);
  usage_hint(EXIT_FAILURE);
}

// Appends to the patterns the task already has, so -f can be repeated and mixed with -e. The file
// goes in unchanged, apart from a newline added at its end when there is none.
static void read_pattern_file(grep_task_ty *task, const char *file_name) {
  FILE *fp = fopen(file_name, "r");
  if (fp == nullptr)
    error(EXIT_FAILURE, errno, _("error while opening \"%s\" for reading"), file_name);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, fp)) > 0) task->patterns.append(buf, n);
  // fread returns 0 both at the end of the file and on a failure; without this test a half-read
  // file would pass as a complete pattern set.
  if (ferror(fp)) error(EXIT_FAILURE, errno, _("error while reading \"%s\""), file_name);
  fclose(fp);
  // Keeps the rule that non-empty pattern text ends in a newline, which main checks before
  // compiling. A file holding "foo" followed by -e bar gives "foo\nbar\n"; without the added
  // newline the two would merge into one pattern, "foobar".
  if (!task->patterns.empty() && task->patterns.back() != '\n') task->patterns += '\n';
  // Counts one per file, not one per line. An empty file counts too, so the task takes part in the
  // selection although its text may be empty.
  task->pattern_count++;
}

// Wildcards never match a slash.
static bool filename_list_match(const string_list *list, const char *name) {
  for (const std::string &glob : list->items)
    if (fnmatch(glob.c_str(), name, FNM_PATHNAME) == 0) return true;
  return false;
}

// Searches one piece of text with one task. The length is passed explicitly, so the text needs no
// terminator, which is_comment_selected relies on.
static bool is_string_selected(int task_number, const char *text, size_t length) {
  grep_task_ty &task = grep_task[task_number];
  // A task without patterns selects nothing, and its compiled form is still null, so this test has
  // to come before the search.
  if (task.pattern_count == 0) return false;
  size_t match_size;
  // SIZE_MAX is the result for no match, and a different value counts as a hit. match_size is
  // there for the call alone; its content is not used.
  return task.matcher_->execute(task.compiled_patterns, text, length, &match_size, false) !=
         SIZE_MAX;
}

// The comment lines as one text, each line followed by a newline.
static bool is_comment_selected(int task_number, const string_list &lines) {
  // A message without comment lines is not selected, whatever the patterns are: it does not count
  // as an empty text that a pattern could match.
  if (grep_task[task_number].pattern_count == 0 || lines.empty()) return false;
  size_t length = 0;
  // One extra byte per line for its newline: the lines "ab" and "c" need 3 + 2 = 5 bytes and
  // become "ab\nc\n". This sum has to agree with the copy loop below, which does no bounds check
  // of its own.
  for (const std::string &l : lines.items) length += l.size() + 1;
  char *text = (char *)xmalloca(length);
  char *p = text;
  for (const std::string &l : lines.items) {
    memcpy(p, l.data(), l.size());
    p += l.size();
    *p++ = '\n';
  }
  bool selected = is_string_selected(task_number, text, length);
  // Pairs with xmalloca, which may take the buffer from the stack or the heap, so plain free would
  // be wrong. The result is kept in a variable so that the buffer can be released before
  // returning.
  freea(text);
  return selected;
}

// Joins the criteria with "or" and stops at the first hit. Domains and the -v option are not
// looked at here; process_message_list and is_message_selected deal with those.
static bool is_message_selected_no_invert(const message *mp) {
  for (const source_position &pos : mp->filepos)
    if (filename_list_match(location_files, pos.file_name.c_str())) return true;
  // A message without a context is skipped, which differs from one whose context is present but
  // empty: that one is searched as a text of length 0.
  if (mp->msgctxt && is_string_selected(0, mp->msgctxt->data(), mp->msgctxt->size())) return true;
  if (is_string_selected(1, mp->msgid.data(), mp->msgid.size())) return true;
  // The plural key is searched with the same task as msgid, so a hit in one of the two is enough.
  if (mp->msgid_plural && is_string_selected(1, mp->msgid_plural->data(), mp->msgid_plural->size()))
    return true;
  // Avoids splitting msgstr when no -T patterns were given, since is_string_selected would turn
  // down each form anyway.
  if (grep_task[2].pattern_count > 0) {
    const char *p = mp->msgstr.data();
    const char *end = p + mp->msgstr.size();
    while (p < end) {
      // The plural forms lie one after another, each closed by a NUL, and are searched separately
      // so that a match cannot span two forms. For "un\0deux\0" the size is 8: the first form
      // starts at 0 with length 2, the second at 3 with length 4, and the next start, 8, ends the
      // loop.
      size_t len = strnlen(p, (size_t)(end - p));
      if (is_string_selected(2, p, len)) return true;
      p += len + 1;
    }
  }
  if (is_comment_selected(3, mp->comment)) return true;
  if (is_comment_selected(4, mp->comment_dot)) return true;
  return false;
}

static bool is_message_selected(const message *mp) {
  // Tested ahead of the inversion, so the header entry survives both a normal and a -v run, even
  // when no pattern matches it.
  if (mp->is_header()) return true;
  // For two bool values "!=" is an exclusive or: without -v the result passes through, and with -v
  // a match becomes false and a miss becomes true.
  return is_message_selected_no_invert(mp) != invert_match;
}

static void process_message_list(const std::string &domain_name, message_list *mlp) {
  // A domain named with -M keeps its whole list; no single message in it is tested.
  if (string_list_member(domain_names, domain_name)) return;
  // The list lets go of the messages it drops; they are freed here.
  std::vector<message *> dropped;
  // The predicate only records what is to go. Freeing a message inside it would destroy an object
  // that the list is still working through.
  message_list_remove_if_not(mlp, [&dropped](const message *mp) {
    bool keep = is_message_selected(mp);
    if (!keep) dropped.push_back(const_cast<message *>(mp));
    return keep;
  });
  // By now the list no longer refers to these messages, so each of them can be freed once.
  for (message *mp : dropped) message_free(mp);
}

// Filters the lists in place and returns the pointer it was given. A domain whose messages are all
// dropped still stays in the catalog.
static msgdomain_list *process_msgdomain_list(msgdomain_list *mdlp) {
  for (msgdomain *mdp : mdlp->items) process_message_list(mdp->domain_name, mdp->messages);
  return mdlp;
}

int main(int argc, char **argv) {
  program_start(argv, PACKAGE, PROGSTART_PROGNAME_HOOK | PROGSTART_PARSNIK);
  // Obsolete entries are messages too: they are selected and written back.
  po_lex_pass_obsolete_entries(true);

  location_files = string_list_alloc();
  domain_names = string_list_alloc();
  // The task that e, E, f, F and i apply to. It stays null until one of J, K, T, C or X is seen,
  // and choosing the same task again continues it rather than starting afresh.
  grep_task_ty *current = nullptr;
  bool do_help = false, do_version = false;
  catalog_output_settings out;

  int opt;
  while ((opt = getopt_long(argc, argv, "CD:e:Ef:FhiJKM:n:N:o:pPTvVw:X", long_options, nullptr)) !=
         EOF) {
    switch (opt) {
      case 0:
        break;  // a flag stored through the table
      case 'C':
        current = &grep_task[3];
        break;
      case 'e':
        if (current == nullptr) no_pass(opt);
        // Each pattern becomes a line of its own: -e foo -e bar gives "foo\nbar\n" and a count of
        // 2.
        current->patterns += optarg;
        current->patterns += '\n';
        current->pattern_count++;
        break;
      case 'E':
        if (current == nullptr) no_pass(opt);
        current->matcher_ = &matcher_egrep;
        break;
      case 'f':
        if (current == nullptr) no_pass(opt);
        read_pattern_file(current, optarg);
        break;
      case 'F':
        if (current == nullptr) no_pass(opt);
        current->matcher_ = &matcher_fgrep;
        break;
      case 'h':
        do_help = true;
        break;
      case 'i':
        if (current == nullptr) no_pass(opt);
        current->case_insensitive = true;
        break;
      case 'J':
        current = &grep_task[0];
        break;
      case 'K':
        current = &grep_task[1];
        break;
      case 'M':
        string_list_append(domain_names, optarg);
        break;
      case 'N':
        string_list_append(location_files, optarg);
        break;
      case 'T':
        current = &grep_task[2];
        break;
      case 'v':
        invert_match = true;
        break;
      case 'V':
        do_version = true;
        break;
      case 'X':
        current = &grep_task[4];
        break;
      default:
        // Comes last so that the letters this program uses for patterns are taken by the cases
        // above before the shared output options are tried.
        if (!handle_catalog_output_option(opt, optarg, &out)) usage_hint(EXIT_FAILURE);
    }
  }

  handle_informative_options(do_version, do_help, "Oskar Lindqvist", usage);

  const char *input_file = single_input_operand(argc, argv, optind);
  check_sort_options(out);

  bool any_patterns = false;
  // Compiling waits until the options are all read, because a matcher or case option may follow
  // the patterns it applies to.
  for (grep_task_ty &task : grep_task)
    if (task.pattern_count > 0) {
      any_patterns = true;
      size_t size = task.patterns.size();
      if (size > 0) {
        // Both ways of adding patterns end the text with a newline; text without one means that
        // this rule was broken elsewhere in the program.
        if (task.patterns.back() != '\n') abort();
        // The final newline closes the last pattern and would otherwise count as a separator
        // before one more, empty pattern. For "foo\nbar\n" the size goes from 8 to 7.
        size--;
      }
      task.compiled_patterns = task.matcher_->compile(task.patterns.data(), size,
                                                      task.case_insensitive, false, false, '\n');
    }

  msgdomain_list *catalog = read_catalog_file(input_file, out.input_syntax);
  // Only pattern searches set text from the command line against message text, so a run with just
  // -N or -M skips this comparison.
  if (any_patterns) compare_po_locale_charsets(catalog);
  catalog = process_msgdomain_list(catalog);
  sort_catalog(catalog, out);
  // Messages are already filtered and sorted here; force_po carries the user's wish to have a file
  // written even if nothing was selected.
  print_catalog(catalog, out, force_po != 0);
  exit(EXIT_SUCCESS);
}
