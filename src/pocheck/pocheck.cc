// pocheck: checks that a translation catalog covers a template.
#include <error.h>
#include <getopt.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "config.h"
#include "lib/progname.h"
#include "lib/c-strcase.h"
#include "lib/progstart.h"
#include "lib/propername.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/format.h"
#include "libtralatosrc/message.h"
#include "libtralatosrc/po-charset.h"
#include "libtralatosrc/read-catalog.h"
#include "src/common/catalog-pair.h"
#include "src/common/msgl-fsearch.h"
#include "src/common/usage-lines.h"

// Checks each message of a reference template against a translation catalog and reports the ones
// that are missing, untranslated or still fuzzy. Options parsed in main set the four static flags,
// which compare and match_domain read later, so parsing must finish before compare runs. compare
// loads both catalogs, drops obsolete entries, aligns the charset and calls match_domain once per
// domain. match_domain marks matched definitions through their used field, and compare's last pass
// warns about those left unmarked. Errors accumulate in a counter that decides the exit status;
// the unused warnings do not affect it.
static bool multi_domain_mode = false;
static bool use_fuzzy_matching = true;
static bool include_fuzzies = false;
static bool include_untranslated = false;

// The last field of each row is the value getopt_long returns, so a long option and its short form
// reach the same case in main. The all-zero row ends the table and must stay last.
static const struct option long_options[] = {{"directory", required_argument, nullptr, 'D'},
                                             {"help", no_argument, nullptr, 'h'},
                                             {"multi-domain", no_argument, nullptr, 'm'},
                                             {"no-fuzzy-matching", no_argument, nullptr, 'N'},
                                             {"properties-input", no_argument, nullptr, 'P'},
                                             {"stringtable-input", no_argument, nullptr, 'S'},
                                             {"use-fuzzy", no_argument, nullptr, 'F'},
                                             {"use-untranslated", no_argument, nullptr, 'U'},
                                             {"version", no_argument, nullptr, 'V'},
                                             {nullptr, 0, nullptr, 0}};

static void usage() {
  printf(_("Usage: %s [OPTION] def.po ref.pot\n"), program_name);
  printf("\n");
  printf(
      _("Compare two Uniforum style .po files to check that both contain the same\n"
        "set of msgid strings.  The def.po file is an existing PO file with the\n"
        "translations.  The ref.pot file is the last created PO file, or a PO Template\n"
        "file (generally created by xtralato).  This is useful for checking that\n"
        "you have translated each and every message in your program.  Where an exact\n"
        "match cannot be found, fuzzy matching is used to produce better diagnostics.\n"));
  printf("\n");
  printf(_("Mandatory arguments to long options are mandatory for short options too.\n"));
  printf("\n");
  printf(_("Input file location:\n"));
  printf(_("  def.po                      translations\n"));
  printf(_("  ref.pot                     references to the sources\n"));
  printf(_("  -D, --directory=DIRECTORY   add DIRECTORY to list for input files search\n"));
  printf("\n");
  printf(_("Operation modifiers:\n"));
  printf(_("  -m, --multi-domain          apply ref.pot to each of the domains in def.po\n"));
  printf(_("  -N, --no-fuzzy-matching     do not use fuzzy matching\n"));
  printf(_("      --use-fuzzy             consider fuzzy entries\n"));
  printf(_("      --use-untranslated      consider untranslated entries\n"));
  printf("\n");
  print_input_syntax_usage(true);
  printf("\n");
  printf(_("Informative output:\n"));
  printf(_("  -h, --help                  display this help and exit\n"));
  printf(_("  -V, --version               output version information and exit\n"));
  printf("\n");
  print_bug_report_line();
}

// The header survives even when marked obsolete, because compare later reads the charset from it.
static bool is_message_selected(const message *mp) { return mp->is_header() || !mp->obsolete; }

static void remove_obsoletes(msgdomain_list *mdlp) {
  for (msgdomain *mdp : mdlp->items) message_list_remove_if_not(mdp->messages, is_message_selected);
}

// The charset named by a header, up to white space.
static std::optional<std::string> header_charset_value(const message *mp) {
  // For a header holding "charset=UTF-8\n" the result is "UTF-8". A header without the field gives
  // nullopt, while a field followed directly by white space gives an empty string.
  const char *p = strstr(mp->msgstr.c_str(), "charset=");
  if (p == nullptr) return std::nullopt;
  p += strlen("charset=");
  return std::string(p, strcspn(p, " \t\n"));
}

// Looks up every reference message in def_list by context and id. The caller owns *index and
// passes it in as null; it is filled at the first miss and reused for the rest of the domain, so a
// domain without misses pays nothing for fuzzy search. Each failing reference message adds exactly
// one to *error_count_out.
static void match_domain(const char *def_file_name, message_list *def_list,
                         message_fuzzy_index **index, const char *canon_charset,
                         message_list *ref_list, int *error_count_out) {
  for (message *r : ref_list->items) {
    message *d = message_list_search(def_list, r->msgctxt, r->msgid);
    if (d != nullptr) {
      // A msgstr that starts with a NUL counts as untranslated even if more bytes follow. The
      // header gets no exemption here, unlike in the fuzzy test below.
      if (!include_untranslated && (d->msgstr.empty() || d->msgstr[0] == '\0')) {
        (*error_count_out)++;
        po_gram_error_at_line(&d->pos, "%s", _("this message is untranslated"));
      } else if (include_fuzzies || !d->is_fuzzy || d->is_header()) {
        d->used = 1;
      } else {
        (*error_count_out)++;
        po_gram_error_at_line(&d->pos, "%s",
                              _("this message needs to be reviewed by the translator"));
      }
      // A definition rejected above keeps used at its old value, so it can also show up in
      // compare's unused warnings.
      continue;
    }
    (*error_count_out)++;
    message *f = nullptr;
    if (use_fuzzy_matching) {
      if (*index == nullptr) *index = message_fuzzy_index_alloc(def_list, canon_charset);
      f = message_fuzzy_index_search(*index, r->msgctxt ? r->msgctxt->c_str() : nullptr,
                                     r->msgid.c_str(), FUZZY_THRESHOLD, false);
    }
    if (f != nullptr) {
      po_gram_error_at_line(&r->pos, "%s", _("this message is used but not defined..."));
      // One missing message yields two linked reports here, so the shared counter is lowered by
      // one between them. It is separate from *error_count_out, which was already raised once for
      // this message.
      error_count--;
      po_gram_error_at_line(&f->pos, "%s", _("...but this definition is similar"));
      // Marking the similar definition keeps it from being reported a second time as unused.
      f->used = 1;
    } else {
      po_gram_error_at_line(&r->pos, _("this message is used but not defined in %s"),
                            def_file_name);
    }
  }
}

// The catalogs live until the program ends.
__attribute__((used)) static msgdomain_list *def_catalog, *ref_catalog;

static void compare(const char *def_file_name, const char *ref_file_name,
                    catalog_input_format_ty input_syntax) {
  msgdomain_list *def = read_catalog_file(def_file_name, input_syntax);
  remove_obsoletes(def);
  msgdomain_list *ref = read_catalog_file(ref_file_name, input_syntax);
  remove_obsoletes(ref);

  bool ref_is_utf8 = false;
  for (const msgdomain *mdp : ref->items)
    for (const message *mp : mdp->messages->items)
      if (mp->is_header()) {
        std::optional<std::string> cs = header_charset_value(mp);
        // The length test makes the match exact: "utf-8" passes, but a longer name that merely
        // begins with UTF-8 does not.
        if (cs && cs->size() == 5 && c_strncasecmp(cs->c_str(), "UTF-8", 5) == 0)
          ref_is_utf8 = true;
      }
  // Message ids are compared as strings, so the definitions are converted before any lookup. This
  // also has to precede the choice of canon_charset, which is derived from def.
  if (ref_is_utf8) def = iconv_msgdomain_list(def, "UTF-8", true, def_file_name);
  def_catalog = def;
  ref_catalog = ref;

  // Null is fine when fuzzy matching is off, since match_domain then never builds an index.
  const char *canon_charset = use_fuzzy_matching ? fuzzy_matching_charset(def) : nullptr;

  int fatal_errors = 0;
  message_list *empty_list = message_list_alloc(false);
  if (!multi_domain_mode) {
    for (msgdomain *ref_domain : ref->items) {
      message_list *def_list = msgdomain_list_sublist(def, ref_domain->domain_name, false);
      // With no domain of that name in def, the empty list stands in, so every message of the
      // reference domain is reported as missing.
      if (def_list == nullptr) def_list = empty_list;
      ensure_lookup_table(def_list);
      message_fuzzy_index *index = nullptr;
      match_domain(def_file_name, def_list, &index, canon_charset, ref_domain->messages,
                   &fatal_errors);
      if (index) message_fuzzy_index_free(index);
    }
  } else {
    // Every domain of def is held against the first domain of ref, so a message missing from two
    // domains counts as two errors.
    for (size_t k = 0; k < def->count(); k++) {
      message_list *def_list = def->items[k]->messages;
      // Just the first domain may be skipped for being empty; a later empty one still reports
      // every reference message.
      if (k == 0 && def_list->count() == 0) continue;
      ensure_lookup_table(def_list);
      message_fuzzy_index *index = nullptr;
      match_domain(def_file_name, def_list, &index, canon_charset, ref->items[0]->messages,
                   &fatal_errors);
      if (index) message_fuzzy_index_free(index);
    }
  }

  message_list_free(empty_list, 1);

  // This must follow all matching, since used is set there. In the default mode a def domain with
  // no counterpart in ref is not visited, so its unmarked messages are all listed here.
  for (const msgdomain *mdp : def->items)
    for (const message *mp : mdp->messages->items)
      if (mp->used == 0)
        po_gram_error_at_line(&mp->pos, "%s", _("warning: this message is not used"));

  // A nonzero status makes error() end the program. The count is passed twice: first to pick
  // singular or plural, then to fill %d.
  if (fatal_errors > 0)
    error(EXIT_FAILURE, 0,
          libmoro_ntralato("found %d fatal error", "found %d fatal errors", fatal_errors),
          fatal_errors);
}

int main(int argc, char **argv) {
  program_start(argv, PACKAGE, PROGSTART_PROGNAME_HOOK | PROGSTART_PARSNIK);
  // An obsolete header entry still takes part.
  po_lex_pass_obsolete_entries(true);

  bool do_help = false, do_version = false;
  // One syntax applies to both input files; if -P and --stringtable-input are both given, the last
  // one wins.
  catalog_input_format_ty input_syntax = input_format_po;
  int opt;
  // S, F and U are absent from the short option string, so those cases are reached through their
  // long names.
  while ((opt = getopt_long(argc, argv, "D:hmNPV", long_options, nullptr)) != EOF) {
    switch (opt) {
      case 'D':
        dir_list_append(optarg);
        break;
      case 'h':
        do_help = true;
        break;
      case 'm':
        multi_domain_mode = true;
        break;
      case 'N':
        use_fuzzy_matching = false;
        break;
      case 'P':
        input_syntax = input_format_properties;
        break;
      case 'S':
        input_syntax = input_format_stringtable;
        break;
      case 'F':
        include_fuzzies = true;
        break;
      case 'U':
        include_untranslated = true;
        break;
      case 'V':
        do_version = true;
        break;
      default:
        usage_hint(EXIT_FAILURE);
    }
  }
  // Acting after the loop means all options are parsed first, and version takes precedence when
  // help is requested too.
  if (do_version) {
    print_version_notice(PACKAGE, "2001-2026", "Written by %s.\n", {proper_name("Mira Kestrel")});
    exit(EXIT_SUCCESS);
  }
  if (do_help) {
    usage();
    exit(EXIT_SUCCESS);
  }
  // getopt_long leaves optind at the first operand: for "pocheck -m a.po b.pot" it is 2, so
  // compare receives argv[2] and argv[3].
  check_def_ref_operands(argc, optind);
  compare(argv[optind], argv[optind + 1], input_syntax);
  exit(EXIT_SUCCESS);
}
