// poflags: removes messages of a catalog by their attributes and changes the
// attributes of the others.
#include <error.h>
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config.h"
#include "lib/progname.h"
#include "lib/progstart.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/message.h"
#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/write-catalog.h"
#include "src/common/filter-start.h"
#include "src/common/output-options.h"

// Classes of messages to remove.
enum {
  // The bits name what is thrown out, while the options name what is kept, so each selection
  // option sets the bit of the opposite class: --translated sets REMOVE_UNTRANSLATED. The bits
  // come in pairs, and is_message_selected looks at one pair at a time.
  REMOVE_UNTRANSLATED = 1 << 0,  // --translated
  REMOVE_TRANSLATED = 1 << 1,    // --untranslated
  REMOVE_FUZZY = 1 << 2,         // --no-fuzzy
  REMOVE_NONFUZZY = 1 << 3,      // --only-fuzzy, --fuzzy
  REMOVE_OBSOLETE = 1 << 4,      // --no-obsolete
  REMOVE_NONOBSOLETE = 1 << 5    // --only-obsolete, --obsolete
};
// OR of the REMOVE_ bits, gathered in main. Zero keeps every message. It must not change while
// process_message_list runs, because the predicate reading it is evaluated twice for the same
// message.
static int to_remove;

// Changes to the remaining messages.
enum {
  // Setting is done before resetting in change_message, so a run that asks for both ends with the
  // attribute cleared.
  SET_FUZZY = 1 << 0,
  RESET_FUZZY = 1 << 1,  // --clear-fuzzy, --fuzzy
  SET_OBSOLETE = 1 << 2,
  RESET_OBSOLETE = 1 << 3,     // --clear-obsolete, --obsolete
  REMOVE_PREV = 1 << 4,        // --clear-previous
  // Has no effect by itself: change_message looks at it only inside the SET_FUZZY branch.
  ADD_PREV = 1 << 5,           // --previous: with SET_FUZZY
  // Looked at only inside the RESET_FUZZY branch, so --empty without --clear-fuzzy or --fuzzy
  // changes no message.
  REMOVE_TRANSLATION = 1 << 6  // --empty: with RESET_FUZZY
};
// OR of the change bits. Zero lets process_message_list stop right after the removal.
static int to_change;

// An int rather than a bool, because getopt_long stores the 1 through an int pointer in the option
// table.
static int force_po = 0;

// The catalogs live until the program ends.
static msgdomain_list *catalog, *only_catalog, *ignore_catalog;

enum {
  // Numbering starts at the end of the shared option codes. main offers each code to
  // handle_catalog_output_option first, so a value that the shared handler also knows would never
  // reach the switch here.
  OPT_TRANSLATED = CATALOG_OPTION_END,
  OPT_UNTRANSLATED,
  OPT_NO_FUZZY,
  OPT_ONLY_FUZZY,
  OPT_NO_OBSOLETE,
  OPT_ONLY_OBSOLETE,
  OPT_SET_FUZZY,
  OPT_CLEAR_FUZZY,
  OPT_SET_OBSOLETE,
  OPT_CLEAR_OBSOLETE,
  OPT_CLEAR_PREVIOUS,
  OPT_PREVIOUS,
  OPT_EMPTY,
  OPT_FUZZY,
  OPT_OBSOLETE,
  OPT_ONLY_FILE,
  OPT_IGNORE_FILE
};

// getopt_long also accepts unambiguous beginnings of these names, so a new entry can make a
// shortened spelling ambiguous: --only-f already fits both --only-file and --only-fuzzy. An entry
// with a null third field returns its fourth one, the others store it and return 0. The all-zero
// entry ends the table and has to stay last.
static const struct option long_options[] = {
    {"add-location", optional_argument, nullptr, 'n'},
    {"clear-fuzzy", no_argument, nullptr, OPT_CLEAR_FUZZY},
    {"clear-obsolete", no_argument, nullptr, OPT_CLEAR_OBSOLETE},
    {"clear-previous", no_argument, nullptr, OPT_CLEAR_PREVIOUS},
    {"color", optional_argument, nullptr, OPT_COLOR},
    {"directory", required_argument, nullptr, 'D'},
    {"empty", no_argument, nullptr, OPT_EMPTY},
    {"escape", no_argument, nullptr, 'E'},
    {"force-po", no_argument, &force_po, 1},
    {"fuzzy", no_argument, nullptr, OPT_FUZZY},
    {"help", no_argument, nullptr, 'h'},
    {"ignore-file", required_argument, nullptr, OPT_IGNORE_FILE},
    {"indent", no_argument, nullptr, 'i'},
    {"no-escape", no_argument, nullptr, 'e'},
    {"no-fuzzy", no_argument, nullptr, OPT_NO_FUZZY},
    {"no-location", no_argument, nullptr, OPT_NO_LOCATION},
    {"no-obsolete", no_argument, nullptr, OPT_NO_OBSOLETE},
    {"no-wrap", no_argument, nullptr, OPT_NO_WRAP},
    {"obsolete", no_argument, nullptr, OPT_OBSOLETE},
    {"only-file", required_argument, nullptr, OPT_ONLY_FILE},
    {"only-fuzzy", no_argument, nullptr, OPT_ONLY_FUZZY},
    {"only-obsolete", no_argument, nullptr, OPT_ONLY_OBSOLETE},
    {"output-file", required_argument, nullptr, 'o'},
    {"previous", no_argument, nullptr, OPT_PREVIOUS},
    {"properties-input", no_argument, nullptr, 'P'},
    {"properties-output", no_argument, nullptr, 'p'},
    {"set-fuzzy", no_argument, nullptr, OPT_SET_FUZZY},
    {"set-obsolete", no_argument, nullptr, OPT_SET_OBSOLETE},
    {"sort-by-file", no_argument, nullptr, 'F'},
    {"sort-output", no_argument, nullptr, 's'},
    {"strict", no_argument, nullptr, OPT_STRICT},
    {"stringtable-input", no_argument, nullptr, OPT_STRINGTABLE_INPUT},
    {"stringtable-output", no_argument, nullptr, OPT_STRINGTABLE_OUTPUT},
    {"style", required_argument, nullptr, OPT_STYLE},
    {"translated", no_argument, nullptr, OPT_TRANSLATED},
    {"untranslated", no_argument, nullptr, OPT_UNTRANSLATED},
    {"version", no_argument, nullptr, 'V'},
    {"width", required_argument, nullptr, 'w'},
    {nullptr, 0, nullptr, 0}};

// Handed to handle_informative_options as the callback that prints the help. The translated texts
// are used as printf formats, so a literal percent sign in one of them has to be doubled.
static void usage() {
  printf(_("Usage: %s [OPTION] [INPUTFILE]\n"), program_name);
  printf("\n");
  printf(
      _("Filters the messages of a translation catalog according to their attributes,\n"
        "and manipulates the attributes.\n"));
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
  printf(_("      --translated            keep translated, remove untranslated messages\n"));
  printf(_("      --untranslated          keep untranslated, remove translated messages\n"));
  printf(_("      --no-fuzzy              remove 'fuzzy' marked messages\n"));
  printf(_("      --only-fuzzy            keep 'fuzzy' marked messages\n"));
  printf(_("      --no-obsolete           remove obsolete #~ messages\n"));
  printf(_("      --only-obsolete         keep obsolete #~ messages\n"));
  printf("\n");
  printf(_("Attribute manipulation:\n"));
  printf(_("      --set-fuzzy             set all messages 'fuzzy'\n"));
  printf(_("      --clear-fuzzy           set all messages non-'fuzzy'\n"));
  printf(_("      --set-obsolete          set all messages obsolete\n"));
  printf(_("      --clear-obsolete        set all messages non-obsolete\n"));
  printf(
      _("      --previous              when setting 'fuzzy', keep previous msgids\n"
        "                              of translated messages.\n"));
  printf(_("      --clear-previous        remove the \"previous msgid\" from all messages\n"));
  printf(_("      --empty                 when removing 'fuzzy', also set msgstr empty\n"));
  printf(_("      --only-file=FILE.po     manipulate only entries listed in FILE.po\n"));
  printf(_("      --ignore-file=FILE.po   manipulate only entries not listed in FILE.po\n"));
  printf(_("      --fuzzy                 synonym for --only-fuzzy --clear-fuzzy\n"));
  printf(_("      --obsolete              synonym for --only-obsolete --clear-obsolete\n"));
  printf("\n");
  print_input_syntax_usage(false);
  printf("\n");
  printf(_("Output details:\n"));
  print_output_details_usage(true);
  printf("\n");
  printf(_("Informative output:\n"));
  printf(_("  -h, --help                  display this help and exit\n"));
  printf(_("  -V, --version               output version information and exit\n"));
  printf("\n");
  print_bug_report_line();
}

// Judges by the first form alone. The plural forms lie one after another in msgstr, each closed by
// a NUL, so "\0\0" counts as untranslated, and so does "\0b\0", whose second form is filled.
static bool is_translated(const message *mp) {
  return !mp->msgstr.empty() && mp->msgstr[0] != '\0';
}

// Tells whether a message stays. The three pairs of bits are tested independently and one hit is
// enough to remove: with --translated --no-fuzzy, a translated but fuzzy message goes. Giving both
// options of a pair removes everything but the header.
static bool is_message_selected(const message *mp) {
  // Comes before the other tests, so that no combination of options can drop the header entry.
  if (mp->is_header()) return true;
  if (to_remove & (REMOVE_UNTRANSLATED | REMOVE_TRANSLATED)) {
    // The message's own state picks the bit that matters. With --translated only
    // REMOVE_UNTRANSLATED is set: a translated message tests REMOVE_TRANSLATED, gets 0 and passes,
    // an untranslated one hits and is removed.
    if (is_translated(mp) ? (to_remove & REMOVE_TRANSLATED) : (to_remove & REMOVE_UNTRANSLATED))
      return false;
  }
  if (to_remove & (REMOVE_FUZZY | REMOVE_NONFUZZY)) {
    if (mp->is_fuzzy ? (to_remove & REMOVE_FUZZY) : (to_remove & REMOVE_NONFUZZY)) return false;
  }
  if (to_remove & (REMOVE_OBSOLETE | REMOVE_NONOBSOLETE)) {
    if (mp->obsolete ? (to_remove & REMOVE_OBSOLETE) : (to_remove & REMOVE_NONOBSOLETE))
      return false;
  }
  return true;
}

// Applies the requested changes in a fixed order, whatever order the options had on the command
// line. Later steps win over earlier ones: --clear-previous also drops what --previous has just
// recorded.
static void change_message(message *mp) {
  if (to_change & SET_FUZZY) {
    // Has to run before is_fuzzy is set below, since it needs the old state. A message that was
    // fuzzy already keeps the previous msgid it has, and an untranslated one has no translation
    // for which an older msgid would matter.
    if ((to_change & ADD_PREV) && !mp->is_header() && !mp->is_fuzzy && is_translated(mp)) {
      mp->prev_msgctxt = mp->msgctxt;
      mp->prev_msgid = mp->msgid;
      mp->prev_msgid_plural = mp->msgid_plural;
    }
    mp->is_fuzzy = true;
  }
  if (to_change & RESET_FUZZY) {
    // The header's fields are no translation: --empty leaves it whole.
    if ((to_change & REMOVE_TRANSLATION) && mp->is_fuzzy && !mp->obsolete && !mp->is_header()) {
      // Counts the closing NULs to learn the number of forms, then writes that many empty ones.
      // "one\0many\0" has 2 NULs and becomes "\0\0", so a plural message keeps its number of
      // forms.
      size_t forms = 0;
      for (char c : mp->msgstr)
        if (c == '\0') forms++;
      mp->msgstr.assign(forms, '\0');
    }
    // Cleared only after the block above, which empties a message just when it is still marked
    // fuzzy.
    mp->is_fuzzy = false;
  }
  // The header is left out here, but the reset below needs no such exception.
  if ((to_change & SET_OBSOLETE) && !mp->is_header()) mp->obsolete = true;
  if (to_change & RESET_OBSOLETE) mp->obsolete = false;
  if (to_change & REMOVE_PREV) {
    mp->prev_msgctxt.reset();
    mp->prev_msgid.reset();
    mp->prev_msgid_plural.reset();
  }
}

static void process_message_list(message_list *mlp, const message_list *only,
                                 const message_list *ignore) {
  // The list gives the removed messages up without freeing them.
  std::vector<message *> removed;
  // The messages to free are noted before the list is filtered, since afterwards the list no
  // longer leads to them.
  for (message *mp : mlp->items)
    if (!is_message_selected(mp)) removed.push_back(mp);
  message_list_remove_if_not(mlp, is_message_selected);
  // Freeing waits until the list has let go of the messages: the filtering pass still calls
  // is_message_selected on each of them.
  for (message *mp : removed) message_free(mp);
  // Removal comes before the changes, so selection sees the attributes as they were read. With
  // --fuzzy the non-fuzzy messages go first and the mark is then cleared on the rest. The other
  // order would leave nothing fuzzy to select.
  if (to_change == 0) return;
  for (message *mp : mlp->items) {
    // A null list means no restriction, whereas an empty one matches nothing and so blocks every
    // change. Context and msgid together form the key. Both lists limit only the changes, not the
    // removal above.
    if (only != nullptr && message_list_search(only, mp->msgctxt, mp->msgid) == nullptr) continue;
    if (ignore != nullptr && message_list_search(ignore, mp->msgctxt, mp->msgid) != nullptr)
      continue;
    change_message(mp);
  }
}

// Works in place and returns the same list it was given. Each domain is compared only with the
// domain of the same name in the two side catalogs.
static msgdomain_list *process_msgdomain_list(msgdomain_list *mdlp, msgdomain_list *only_mdlp,
                                              msgdomain_list *ignore_mdlp) {
  for (msgdomain *mdp : mdlp->items) {
    // The two lookups differ in their last argument because null means opposite things for the two
    // lists: a null "only" would open the whole domain to changes, while a null "ignore" just
    // excludes nothing.
    const message_list *only =
        only_mdlp != nullptr ? msgdomain_list_sublist(only_mdlp, mdp->domain_name, true) : nullptr;
    const message_list *ignore = ignore_mdlp != nullptr
                                     ? msgdomain_list_sublist(ignore_mdlp, mdp->domain_name, false)
                                     : nullptr;
    process_message_list(mdp->messages, only, ignore);
  }
  return mdlp;
}

int main(int argc, char **argv) {
  program_start(argv, PACKAGE, PROGSTART_PROGNAME_HOOK | PROGSTART_PARSNIK);

  bool do_help = false, do_version = false;
  const char *only_file = nullptr;
  const char *ignore_file = nullptr;
  catalog_output_settings out;

  int opt;
  while ((opt = getopt_long(argc, argv, "D:eEFhino:pPsVw:", long_options, nullptr)) != EOF) {
    // The options common to the catalog programs are taken here and stored in out. Only what is
    // left reaches the switch.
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
      case OPT_TRANSLATED:
        to_remove |= REMOVE_UNTRANSLATED;
        break;
      case OPT_UNTRANSLATED:
        to_remove |= REMOVE_TRANSLATED;
        break;
      case OPT_NO_FUZZY:
        to_remove |= REMOVE_FUZZY;
        break;
      case OPT_ONLY_FUZZY:
        to_remove |= REMOVE_NONFUZZY;
        break;
      case OPT_NO_OBSOLETE:
        to_remove |= REMOVE_OBSOLETE;
        break;
      case OPT_ONLY_OBSOLETE:
        to_remove |= REMOVE_NONOBSOLETE;
        break;
      case OPT_SET_FUZZY:
        to_change |= SET_FUZZY;
        break;
      case OPT_CLEAR_FUZZY:
        to_change |= RESET_FUZZY;
        break;
      case OPT_SET_OBSOLETE:
        to_change |= SET_OBSOLETE;
        break;
      case OPT_CLEAR_OBSOLETE:
        to_change |= RESET_OBSOLETE;
        break;
      case OPT_CLEAR_PREVIOUS:
        to_change |= REMOVE_PREV;
        break;
      case OPT_PREVIOUS:
        to_change |= ADD_PREV;
        break;
      case OPT_EMPTY:
        to_change |= REMOVE_TRANSLATION;
        break;
      // Sets one removal bit and one change bit, exactly what --only-fuzzy and --clear-fuzzy set
      // together, so it combines with --empty too.
      case OPT_FUZZY:
        to_remove |= REMOVE_NONFUZZY;
        to_change |= RESET_FUZZY;
        break;
      case OPT_OBSOLETE:
        to_remove |= REMOVE_NONOBSOLETE;
        to_change |= RESET_OBSOLETE;
        break;
      case OPT_ONLY_FILE:
        // Only the name is kept, and a repeated option replaces it. Reading waits until the loop
        // is over, because an option for the input syntax may still follow.
        only_file = optarg;
        break;
      case OPT_IGNORE_FILE:
        ignore_file = optarg;
        break;
      default:
        usage_hint(EXIT_FAILURE);
    }
  }

  handle_informative_options(do_version, do_help, "Tamsin Aldous", usage);

  // getopt_long moves the operands behind the options, so after the loop optind is the index of
  // the first operand, even when options were given after it.
  const char *input_file = single_input_operand(argc, argv, optind);
  check_sort_options(out);

  catalog = read_catalog_file(input_file, out.input_syntax);
  // Read with the syntax chosen for the main input, so all three catalogs have to be in the same
  // format.
  only_catalog = only_file != nullptr ? read_catalog_file(only_file, out.input_syntax) : nullptr;
  ignore_catalog =
      ignore_file != nullptr ? read_catalog_file(ignore_file, out.input_syntax) : nullptr;

  catalog = process_msgdomain_list(catalog, only_catalog, ignore_catalog);
  // Sorting follows the filtering, so only the remaining messages are put in order.
  sort_catalog(catalog, out);
  print_catalog(catalog, out, force_po != 0);
  exit(EXIT_SUCCESS);
}
