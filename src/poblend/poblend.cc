// poblend: brings a translation catalog up to date with a new template.
#include <error.h>
#include <getopt.h>
#include <omp.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "config.h"
#include "lib/backupfile.h"
#include "lib/c-strcase.h"
#include "lib/copyfile.h"
#include "lib/progname.h"
#include "lib/progstart.h"
#include "lib/propername.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/format.h"
#include "libtralatosrc/message.h"
#include "libtralatosrc/plural-exp.h"
#include "libtralatosrc/po-charset.h"
#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/write-catalog.h"
#include "src/common/catalog-pair.h"
#include "src/common/lang-table.h"
#include "src/common/msgl-fsearch.h"
#include "src/common/usage-lines.h"
#include "src/common/plural-count.h"
#include "lib/threads-for.h"

// Settings of the run.
static bool multi_domain_mode = false;
// Cleared by --no-fuzzy-matching; merge then asks for no matching charset, and match_domain marks
// no message for the fuzzy pass, so neither fuzzy index gets built.
static bool use_fuzzy_matching = true;
// Makes message_merge record the old msgid strings on entries that are fuzzy or may become so
// during the plural repairs.
static bool keep_previous = false;
// From --lang. When set, it replaces the Language field in merge_header even if the translation
// already has one.
static const char *catalogname = nullptr;
static bool update_mode = false;
// An int, not a bool, because getopt_long stores the 1 from the option table through an int
// pointer.
static int force_po = 0;
static const char *version_control_string = nullptr;
static const char *backup_suffix = nullptr;
// One message list per domain of each compendium file. Item i here belongs to item i of
// compendium_filenames, and both pointers stay null until the first --compendium.
static message_list_list *compendiums = nullptr;
static std::vector<msgdomain_list *> compendium_catalogs;
static string_list *compendium_filenames = nullptr;
// At 0 and 1 progress dots are printed, from 1 on the closing statistics, and from 2 on a
// diagnostic for single messages instead of the dots. The quiet flag suppresses only the dots and
// the "done" line.
static int verbosity_level = 0;
static bool quiet = false;

// Given to a header entry that the merge creates.
static const source_position synthetic_header_pos = {"poblend", 1701};

// Several letters here, such as 'B', 'L', 'R' and 'x', are missing from the short option string in
// main and so can be reached only through their long names. --force-po has a flag pointer instead:
// getopt_long stores the value itself and returns 0.
static const struct option long_options[] = {{"add-location", optional_argument, nullptr, 'n'},
                                             {"backup", required_argument, nullptr, 'B'},
                                             {"color", optional_argument, nullptr, 'X'},
                                             {"compendium", required_argument, nullptr, 'C'},
                                             {"directory", required_argument, nullptr, 'D'},
                                             {"escape", no_argument, nullptr, 'E'},
                                             {"force-po", no_argument, &force_po, 1},
                                             {"help", no_argument, nullptr, 'h'},
                                             {"indent", no_argument, nullptr, 'i'},
                                             {"lang", required_argument, nullptr, 'L'},
                                             {"multi-domain", no_argument, nullptr, 'm'},
                                             {"no-escape", no_argument, nullptr, 'e'},
                                             {"no-fuzzy-matching", no_argument, nullptr, 'N'},
                                             {"no-location", no_argument, nullptr, 'l'},
                                             {"no-wrap", no_argument, nullptr, 'W'},
                                             {"output-file", required_argument, nullptr, 'o'},
                                             {"previous", no_argument, nullptr, 'R'},
                                             {"properties-input", no_argument, nullptr, 'P'},
                                             {"properties-output", no_argument, nullptr, 'p'},
                                             {"quiet", no_argument, nullptr, 'q'},
                                             {"sort-by-file", no_argument, nullptr, 'F'},
                                             {"sort-output", no_argument, nullptr, 's'},
                                             {"silent", no_argument, nullptr, 'q'},
                                             {"strict", no_argument, nullptr, 'S'},
                                             {"stringtable-input", no_argument, nullptr, 'T'},
                                             {"stringtable-output", no_argument, nullptr, 't'},
                                             {"style", required_argument, nullptr, 'Y'},
                                             {"suffix", required_argument, nullptr, 'x'},
                                             {"update", no_argument, nullptr, 'U'},
                                             {"verbose", no_argument, nullptr, 'v'},
                                             {"version", no_argument, nullptr, 'V'},
                                             {"width", required_argument, nullptr, 'w'},
                                             {nullptr, 0, nullptr, 0}};

static void usage() {
  printf(_("Usage: %s [OPTION] def.po ref.pot\n"), program_name);
  printf("\n");
  printf(
      _("Merges two Uniforum style .po files together.  The def.po file is an\n"
        "existing PO file with translations which will be taken over to the newly\n"
        "created file as long as they still match; comments will be preserved,\n"
        "but extracted comments and file positions will be discarded.  The ref.pot\n"
        "file is the last created PO file with up-to-date source references but\n"
        "old translations, or a PO Template file (generally created by xtralato);\n"
        "any translations or comments in the file will be discarded, however dot\n"
        "comments and file positions will be preserved.  Where an exact match\n"
        "cannot be found, fuzzy matching is used to produce better results.\n"));
  printf("\n");
  printf(_("Mandatory arguments to long options are mandatory for short options too.\n"));
  printf("\n");
  printf(_("Input file location:\n"));
  printf(_("  def.po                      translations referring to old sources\n"));
  printf(_("  ref.pot                     references to new sources\n"));
  printf(_("  -D, --directory=DIRECTORY   add DIRECTORY to list for input files search\n"));
  printf(
      _("  -C, --compendium=FILE       additional library of message translations,\n"
        "                              may be specified more than once\n"));
  printf("\n");
  printf(_("Operation mode:\n"));
  printf(
      _("  -U, --update                update def.po,\n"
        "                              do nothing if def.po already up to date\n"));
  printf("\n");
  printf(_("Output file location:\n"));
  printf(_("  -o, --output-file=FILE      write output to specified file\n"));
  printf(
      _("The results are written to standard output if no output file is specified\n"
        "or if it is -.\n"));
  printf("\n");
  printf(_("Output file location in update mode:\n"));
  printf(_("The result is written back to def.po.\n"));
  printf(_("      --backup=CONTROL        make a backup of def.po\n"));
  printf(_("      --suffix=SUFFIX         override the usual backup suffix\n"));
  printf(
      _("The version control method may be selected via the --backup option or through\n"
        "the VERSION_CONTROL environment variable.  Here are the values:\n"
        "  none, off       never make backups (even if --backup is given)\n"
        "  numbered, t     make numbered backups\n"
        "  existing, nil   numbered if numbered backups exist, simple otherwise\n"
        "  simple, never   always make simple backups\n"));
  printf(
      _("The backup suffix is '~', unless set with --suffix or the SIMPLE_BACKUP_SUFFIX\n"
        "environment variable.\n"));
  printf("\n");
  printf(_("Operation modifiers:\n"));
  printf(_("  -m, --multi-domain          apply ref.pot to each of the domains in def.po\n"));
  printf(_("  -N, --no-fuzzy-matching     do not use fuzzy matching\n"));
  printf(_("      --previous              keep previous msgids of translated messages\n"));
  printf("\n");
  print_input_syntax_usage(true);
  printf("\n");
  printf(_("Output details:\n"));
  printf(_("      --lang=CATALOGNAME      set 'Language' field in the header entry\n"));
  printf(
      _("      --color                 use colors and other text attributes always\n"
        "      --color=WHEN            use colors and other text attributes if WHEN.\n"
        "                              WHEN may be 'always', 'never', 'auto', or 'html'.\n"));
  printf(_("      --style=STYLEFILE       specify CSS style rule file for --color\n"));
  printf(_("  -e, --no-escape             do not use C escapes in output (default)\n"));
  printf(_("  -E, --escape                use C escapes in output, no extended chars\n"));
  printf(_("      --force-po              write PO file even if empty\n"));
  printf(_("  -i, --indent                indented output style\n"));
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
  printf(_("  -v, --verbose               increase verbosity level\n"));
  printf(_("  -q, --quiet, --silent       suppress progress indicators\n"));
  printf("\n");
  print_bug_report_line();
}

// Reads a compendium now, so that an unreadable one stops the run early.
static void compendium(const char *file_name) {
  // Compendiums are read as PO files whatever input syntax is chosen for the two main files. This
  // runs in the middle of option parsing, so a --directory that comes later on the command line is
  // not yet in the search list.
  msgdomain_list *mdlp = read_catalog_file(file_name, input_format_po);
  compendium_catalogs.push_back(mdlp);
  if (compendiums == nullptr) {
    compendiums = message_list_list_alloc();
    compendium_filenames = string_list_alloc();
  }
  // The file name is added once per domain, not once per file, to keep both lists in step: a file
  // with three domains adds three lists and its name three times. convert_compendiums relies on
  // the equal indexes.
  for (msgdomain *mdp : mdlp->items) {
    message_list_list_append(compendiums, mdp->messages);
    string_list_append(compendium_filenames, file_name);
  }
}

// Moves obsolete entries behind the live ones while both groups keep their own order: with b and d
// obsolete, a b c d becomes a c b d. main uses it for output formats that write obsolete entries
// last.
static void msgdomain_list_stablesort_by_obsolete(msgdomain_list *mdlp) {
  for (msgdomain *mdp : mdlp->items) {
    std::vector<message *> &items = mdp->messages->items;
    std::stable_partition(items.begin(), items.end(),
                          [](const message *mp) { return !mp->obsolete; });
  }
}

// ---------------------------------------------------------------------------
// Header charsets.

// The first header charset of a list.
static std::optional<std::string> first_header_charset(const message_list *mlp) {
  for (const message *mp : mlp->items)
    if (mp->is_header()) {
      // A header without a charset does not end the search; the next header entry in the list is
      // tried.
      std::optional<std::string> cs = header_charset_of(mp);
      if (cs) return cs;
    }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// The definitions: the current def list and the compendiums.

struct definitions_ty {
  // Items 1 and up are the compendium lists, so a count above 1 means that there are compendiums
  // to search.
  message_list_list *lists = nullptr;  // item 0: the current list
  // Index over item 0, null until a fuzzy search needs it. It is valid for that one list only, so
  // it has to be dropped whenever item 0 changes.
  std::atomic<message_fuzzy_index *> current_index{nullptr};
  std::mutex current_index_lock;
  // Built at most once per run: the compendium lists stay the same while the current list changes
  // from domain to domain.
  std::atomic<message_fuzzy_index *> compendium_index{nullptr};
  std::mutex compendium_index_lock;
  message_list *compendium_list = nullptr;  // what the compendium index covers
  // Passed to both index builds; null when fuzzy matching is off, in which case no index is built.
  const char *canon_charset = nullptr;
};

static message_list *definitions_current_list(const definitions_ty *defs) {
  return defs->lists->items[0];
}

// The old index describes the list being replaced, so it is dropped here and the next fuzzy search
// builds a new one. No lock is taken: call this only between domains, when no matching threads are
// running.
static void definitions_set_current_list(definitions_ty *defs, message_list *mlp) {
  defs->lists->items[0] = mlp;
  message_fuzzy_index *old = defs->current_index.exchange(nullptr);
  if (old) message_fuzzy_index_free(old);
}

// Double-checked locking. The first load avoids the lock once the index exists; the second, under
// the lock, notices an index that another thread built while this one waited. Without the second
// test both threads would build one and the first would be lost.
static message_fuzzy_index *definitions_init_curr_findex(definitions_ty *defs) {
  message_fuzzy_index *idx = defs->current_index.load(std::memory_order_acquire);
  if (idx == nullptr) {
    std::lock_guard<std::mutex> guard(defs->current_index_lock);
    idx = defs->current_index.load(std::memory_order_relaxed);
    if (idx == nullptr) {
      idx = message_fuzzy_index_alloc(definitions_current_list(defs), defs->canon_charset);
      // The release store pairs with the acquire load above: a thread that sees the pointer also
      // sees the finished index behind it.
      defs->current_index.store(idx, std::memory_order_release);
    }
  }
  return idx;
}

// Works like definitions_init_curr_findex but under a lock of its own, so match_domain can have
// the two indexes built at the same time.
static message_fuzzy_index *definitions_init_comp_findex(definitions_ty *defs) {
  message_fuzzy_index *idx = defs->compendium_index.load(std::memory_order_acquire);
  if (idx == nullptr) {
    std::lock_guard<std::mutex> guard(defs->compendium_index_lock);
    idx = defs->compendium_index.load(std::memory_order_relaxed);
    if (idx == nullptr) {
      // The index covers a single list, so the entries of all compendium lists are gathered into
      // one, by pointer and without copies. The loop starts at 1 to leave out the current list.
      defs->compendium_list = message_list_alloc(false);
      for (size_t i = 1; i < defs->lists->count(); i++)
        for (message *mp : defs->lists->items[i]->items)
          message_list_append(defs->compendium_list, mp);
      idx = message_fuzzy_index_alloc(defs->compendium_list, defs->canon_charset);
      defs->compendium_index.store(idx, std::memory_order_release);
    }
  }
  return idx;
}

// Looks for the exact key in the current list and the compendiums. Many threads call it at once;
// merge has called ensure_lookup_table on the lists before they start.
static message *definitions_search(const definitions_ty *defs,
                                   const std::optional<std::string> &msgctxt,
                                   const std::string &msgid) {
  return message_list_list_search(defs->lists, msgctxt, msgid);
}

static message *definitions_search_fuzzy(definitions_ty *defs, const char *msgctxt,
                                         const char *msgid) {
  message_fuzzy_index *ci = definitions_init_curr_findex(defs);
  message *r = message_fuzzy_index_search(ci, msgctxt, msgid, FUZZY_THRESHOLD, false);
  if (defs->lists->count() <= 1) return r;
  message_fuzzy_index *pi = definitions_init_comp_findex(defs);
  if (r == nullptr) return message_fuzzy_index_search(pi, msgctxt, msgid, FUZZY_THRESHOLD, true);
  // The score of the current list's match takes the place of FUZZY_THRESHOLD in the compendium
  // search, so a compendium entry has to measure up to that match and not just to the fixed limit.
  double w = fuzzy_search_goal_function(r, msgctxt, msgid, 0.0);
  message *c = message_fuzzy_index_search(pi, msgctxt, msgid, w, true);
  // On equal similarity the translator's own catalog wins.
  if (c != nullptr && fuzzy_search_goal_function(c, msgctxt, msgid, w) > w) return c;
  return r;
}

// The message lists held by the container must outlive this call: merge still walks the lists of
// the old catalog afterwards and frees empty_list itself.
static void definitions_destroy(definitions_ty *defs) {
  message_list_list_free(defs->lists, 2);
  defs->lists = nullptr;
  if (message_fuzzy_index *i = defs->current_index.exchange(nullptr)) message_fuzzy_index_free(i);
  if (message_fuzzy_index *i = defs->compendium_index.exchange(nullptr))
    message_fuzzy_index_free(i);
  // The entries also belong to the compendium lists, as definitions_init_comp_findex appended them
  // by pointer. The list goes after the index that was built over it.
  if (defs->compendium_list) message_list_free(defs->compendium_list, 1);
  defs->compendium_list = nullptr;
}

// ---------------------------------------------------------------------------
// Merging one message.

struct merge_statistics {
  // Summed over the whole run, as merge passes the same object for each domain. The first three
  // count template messages, the last one old messages that the template no longer has.
  int64_t merged = 0, fuzzied = 0, missing = 0, obsolete = 0;
};

// Stands in for po_xerror while match_domain tests the plural formula: nothing is printed, and the
// returned number of problems tells the caller what it needs.
static void silent_xerror(int, const message *, const char *, size_t, size_t, int, const char *) {}

// The order is the order of the fields in a merged header. Names are compared as prefixes, so the
// colon matters: without it "Language" would also match a "Language-Team:" line.
static const char *const merged_header_fields[] = {
    "Project-Id-Version:", "Report-Msgid-Bugs-To:",
    "POT-Creation-Date:",  "PO-Revision-Date:",
    "Last-Translator:",    "Language-Team:",
    "Language:",           "MIME-Version:",
    "Content-Type:",       "Content-Transfer-Encoding:"};
enum {
  // Indexes into merged_header_fields, with NFIELDS as the count. A new field has to go in at the
  // same position in both.
  PROJECT_ID,
  REPORT_MSGID_BUGS_TO,
  POT_CREATION,
  PO_REVISION,
  LAST_TRANSLATOR,
  LANGUAGE_TEAM,
  LANGUAGE,
  MIME_VERSION,
  CONTENT_TYPE,
  CONTENT_TRANSFER,
  NFIELDS
};

// The Language value for a Language-Team value such as " French <fr@li.org>\n".
static std::string language_from_team(const std::string &team) {
  size_t b = 0, e = team.size();
  while (b < e && (team[b] == ' ' || team[b] == '\t')) b++;
  while (e > b && (team[e - 1] == ' ' || team[e - 1] == '\t' || team[e - 1] == '\n')) e--;
  std::string value = team.substr(b, e - b);
  size_t last_sep = value.find_last_of(" \t");
  size_t word_start = last_sep == std::string::npos ? 0 : last_sep + 1;
  // The last word is dropped if the value looks as if it ends in a mail or web address. "Brazilian
  // Portuguese" shows none of these signs and is looked up whole; an address alone leaves an empty
  // name.
  if ((word_start < value.size() && value[word_start] == '<') ||
      (!value.empty() && value.back() == '>') || value.find('@') != std::string::npos ||
      value.find('/') != std::string::npos) {
    size_t cut = word_start;
    while (cut > 0 && (value[cut - 1] == ' ' || value[cut - 1] == '\t')) cut--;
    value.resize(cut);
  }
  const char *code = language_code_of_english_name(value.data(), value.size());
  // An unknown language still yields a value, so the header gets an empty Language field instead
  // of none. The leading blank and the newline are there because merge_header puts values directly
  // behind the field name.
  return code ? std::string(" ") + code + "\n" : std::string(" \n");
}

// The value of a field found anywhere in the template's header text.
static std::optional<std::string> ref_header_value(const char *ref_text, const char *name) {
  const char *p = strstr(ref_text, name);
  if (p == nullptr) return std::nullopt;
  p += strlen(name);
  // The value keeps its leading blank and its newline, so name and value can simply be joined
  // again: "Report-Msgid-Bugs-To: bugs\n" gives " bugs\n". A last line without a newline gets one.
  const char *nl = strchr(p, '\n');
  if (nl) return std::string(p, nl + 1 - p);
  return std::string(p) + "\n";
}

// Sorts the lines of the translation's header into known fields and other lines, settles Language,
// lets the template replace two fields, then writes the known fields in table order followed by
// the rest. The result carries no terminating NUL in its size; message_merge adds it.
static std::string merge_header(const message *def, const message *ref) {
  std::optional<std::string> value[NFIELDS];
  std::string other_lines;
  const char *def_text = def->msgstr.c_str();
  for (const char *line = def_text; *line != '\0';) {
    const char *nl = strchr(line, '\n');
    std::string text = nl ? std::string(line, nl + 1 - line) : std::string(line) + "\n";
    // Steps past the newline, or, on a last line without one, to the terminating NUL, which ends
    // the loop.
    line = nl ? nl + 1 : line + strlen(line);
    int field = -1;
    // The comparison ignores case, and the output uses the spelling of the table. If a field
    // occurs twice, the later line wins. Lines with no match, Plural-Forms among them, are kept in
    // their order and end up after the known fields.
    for (int k = 0; k < NFIELDS; k++)
      if (c_strncasecmp(text.c_str(), merged_header_fields[k], strlen(merged_header_fields[k])) ==
          0) {
        field = k;
        break;
      }
    if (field >= 0)
      value[field] = text.substr(strlen(merged_header_fields[field]));
    else
      other_lines += text;
  }
  // The --lang option wins, then a Language field already present, even an empty one, then a guess
  // from Language-Team. With none of these the field stays absent.
  if (catalogname != nullptr)
    value[LANGUAGE] = std::string(" ") + catalogname + "\n";
  else if (!value[LANGUAGE] && value[LANGUAGE_TEAM])
    value[LANGUAGE] = language_from_team(*value[LANGUAGE_TEAM]);

  const char *ref_text = ref->msgstr.c_str();
  // These two fields describe the template, so its values win; the translation's own value
  // survives only where the template lacks the field.
  for (int k : {REPORT_MSGID_BUGS_TO, POT_CREATION})
    if (std::optional<std::string> v = ref_header_value(ref_text, merged_header_fields[k]))
      value[k] = std::move(v);

  std::string result;
  for (int k = 0; k < NFIELDS; k++)
    if (value[k]) result += std::string(merged_header_fields[k]) + *value[k];
  result += other_lines;
  return result;
}

// With TAKE_REF the template's own entry becomes the result, its strings,
// extracted comments and references kept in place instead of copied into a
// new one: a template entry is merged once, and the template is no longer
// read afterwards (the catalogs are never freed, so the two lists may share
// the entry).  Everything the result does not take from REF is reset to
// what a new entry would hold.
static message *message_merge(const message *def, message *ref, bool force_fuzzy,
                              const plural_distribution *distribution, bool take_ref) {
  const bool is_header = ref->is_header();
  std::string msgstr;
  if (!is_header) {
    msgstr = def->msgstr;
  } else {
    msgstr = merge_header(def, ref);
    // Stored translations count their terminating NUL in the string size, as the one-byte header
    // made in merge shows, while merge_header returns plain text.
    msgstr.push_back('\0');
  }
  message *mp;
  if (take_ref) {
    mp = ref;
    mp->msgstr = std::move(msgstr);
    mp->pos = def->pos;
    mp->comment.items.clear();
    // Rebuilt as appending them to a new entry would: without duplicates.
    std::vector<source_position> filepos = std::move(mp->filepos);
    // A moved-from vector is left in an unspecified state, so it is emptied explicitly before the
    // positions are added again.
    mp->filepos.clear();
    message_filepos_changed(mp);
    for (const source_position &p : filepos)
      message_comment_filepos(mp, p.file_name, p.line_number);
    mp->prev_msgctxt.reset();
    mp->prev_msgid.reset();
    mp->prev_msgid_plural.reset();
  } else {
    mp = message_alloc(ref->msgctxt, ref->msgid, ref->msgid_plural, std::move(msgstr), def->pos);
    for (const std::string &c : ref->comment_dot.items) message_comment_dot_append(mp, c);
    for (const source_position &p : ref->filepos)
      message_comment_filepos(mp, p.file_name, p.line_number);
  }
  for (const std::string &c : def->comment.items) message_comment_append(mp, c);

  // Besides a forced or inherited fuzzy mark, a changed plural makes the entry fuzzy: msgid_plural
  // gained, lost or worded differently. The text comparison runs only if both sides have a plural
  // or both lack one, so neither empty optional is read.
  mp->is_fuzzy = force_fuzzy || def->is_fuzzy;
  if (!mp->is_fuzzy)
    mp->is_fuzzy = mp->msgid_plural.has_value() != def->msgid_plural.has_value() ||
                   (mp->msgid_plural && *mp->msgid_plural != *def->msgid_plural);

  for (size_t i = 0; i < NFORMATS; i++) {
    // The flags come from the template for all formats, even when the entry is already fuzzy and
    // the costly check is skipped. A format that the old entry declared too is not checked again.
    mp->is_format[i] = ref->is_format[i];
    // A translation that does not fit a format the template now declares
    // needs review.
    if (!mp->is_fuzzy && possible_format_p(ref->is_format[i]) &&
        !possible_format_p(def->is_format[i]) &&
        check_msgid_msgstr_format_i(mp->msgid.c_str(),
                                    mp->msgid_plural ? mp->msgid_plural->c_str() : nullptr,
                                    mp->msgstr.data(), mp->msgstr.size(), i, ref->range,
                                    distribution, silent_error_logger, nullptr) > 0)
      mp->is_fuzzy = true;
  }

  mp->range = ref->range;
  if (!mp->is_fuzzy && has_range_p(def->range)) {
    // The translation was made for the old range, so a narrower new one is fine and a wider one is
    // not: from 0..10 to 2..5 the entry stays as it is, from 0..10 to 0..20 it becomes fuzzy.
    // Dropping the range counts as widening it.
    if (!has_range_p(ref->range) || ref->range.min < def->range.min ||
        ref->range.max > def->range.max)
      mp->is_fuzzy = true;
  }

  mp->do_wrap = ref->do_wrap;
  mp->obsolete = ref->obsolete;
  // On the merged entry this is a temporary mark for match_domain: 1 if the message gained a
  // plural, 2 if it lost one. match_domain repairs the translation accordingly and sets the field
  // back to 0. On an old entry the same field means that the entry has been taken over.
  mp->used = (mp->msgid_plural && !def->msgid_plural)   ? 1
             : (def->msgid_plural && !mp->msgid_plural) ? 2
                                                        : 0;
  // Previous strings stay only on what ends up fuzzy (see match_domain),
  // and only the plural repairs there can still make an entry fuzzy; the
  // others need no copies of them.
  if (keep_previous && !is_header && (mp->is_fuzzy || mp->used != 0)) {
    // A translation that was already fuzzy belongs to an earlier msgid, the one in its previous
    // strings, so those are carried on. Otherwise the translation belongs to the old entry's own
    // msgid, and that becomes the previous one.
    if (def->is_fuzzy) {
      mp->prev_msgctxt = def->prev_msgctxt;
      mp->prev_msgid = def->prev_msgid;
      mp->prev_msgid_plural = def->prev_msgid_plural;
    } else {
      mp->prev_msgctxt = def->msgctxt;
      mp->prev_msgid = def->msgid;
      mp->prev_msgid_plural = def->msgid_plural;
    }
  }
  return mp;
}

// Matching one domain.

struct match_slot {
  // Stays null if neither lookup finds anything; the merge loop then treats the template message
  // as untranslated.
  message *definition = nullptr;
  bool fuzzy = false;
};

// TAKE_REF: REF_LIST is read for this domain alone, so its entries give their
// contents to the result (see message_merge).
static void match_domain(const char *def_file_name, definitions_ty *defs, message_list *ref_list,
                         message_list *result_list, merge_statistics *stats,
                         std::atomic<uint32_t> *processed_count, bool take_ref) {
  // Works in stages: plural rules from the old header, exact lookups on several threads, fuzzy
  // searches for the rest, then a single-threaded merge in template order, the plural repairs, and
  // the removal of previous strings that are not needed. The current list must have been set by
  // definitions_set_current_list.
  message_list *current = definitions_current_list(defs);
  // The header is the entry with no context and an empty msgid. A domain new to the translation
  // has none, which the lines below allow for.
  message *header = message_list_search(current, nullptr, "");
  const plural_expression *expression;
  unsigned long nplurals;
  extract_plural_expression(header ? header->msgstr.c_str() : nullptr, &expression, &nplurals);
  plural_distribution distribution;
  {
    // po_xerror is a global, so it is swapped only around this one check and put back before the
    // parallel loops start.
    auto saved = po_xerror;
    po_xerror = silent_xerror;
    int problems = check_plural_eval(expression, nplurals, header, &distribution);
    po_xerror = saved;
    // A formula with problems is replaced by an empty distribution, so the format checks in
    // message_merge do not work from half-filled data.
    if (problems > 0) distribution = plural_distribution();
  }

  const size_t n = ref_list->items.size();
  std::vector<match_slot> slots(n);
  // Each iteration writes only its own slot; everything that changes a
  // catalog follows in reference order, so the outcome is the same for any
  // number of threads.  The exact lookups come first: they tell whether the
  // fuzzy indexes are needed at all, and the fuzzy searches, much slower,
  // are then dealt out among the threads on their own.
  std::vector<unsigned char> wants_fuzzy(n, 0);
  if (n > 0) {
#pragma omp parallel for schedule(dynamic, 64) num_threads(threads_for(n, 2048))
    for (long i = 0; i < (long)n; i++) {
      // About one dot per ten messages. The load and the later increment are separate steps, so
      // with several threads a dot may be doubled or skipped; the counter serves no other purpose,
      // which is why relaxed order is enough.
      if (!quiet && verbosity_level <= 1 &&
          processed_count->load(std::memory_order_relaxed) % 10 == 0)
        putc('.', stderr);
      processed_count->fetch_add(1, std::memory_order_relaxed);

      const message *r = ref_list->items[i];
      match_slot &slot = slots[i];
      if (message *d = definitions_search(defs, r->msgctxt, r->msgid)) {
        slot.definition = d;
        slot.fuzzy = false;
      } else if (!r->is_header() && use_fuzzy_matching) {
        // Threads write neighbouring elements at the same time, which is why the vector holds
        // whole bytes: std::vector<bool> packs several flags into one word, and such writes would
        // race. A header is never marked, as a similar message is no substitute for it.
        wants_fuzzy[i] = 1;
      }
    }
  }
  // Packing the marked indexes into a list of their own lets the small chunks of the next loop
  // consist of slow searches only.
  std::vector<uint32_t> fuzzy_queries;
  for (size_t i = 0; i < n; i++)
    if (wants_fuzzy[i]) fuzzy_queries.push_back((uint32_t)i);
  if (!fuzzy_queries.empty()) {
    // Both indexes will be asked for; build them side by side.
    bool with_compendiums = defs->lists->count() > 1;
#pragma omp parallel sections num_threads(with_compendiums ? threads_for(2, 1) : 1)
    {
#pragma omp section
      // Built here, before the search loop, so that the threads in it find the indexes ready and
      // do not queue up at the locks.
      definitions_init_curr_findex(defs);
#pragma omp section
      if (with_compendiums) definitions_init_comp_findex(defs);
    }
#pragma omp parallel for schedule(dynamic, 4) num_threads(threads_for(fuzzy_queries.size(), 8))
    for (long k = 0; k < (long)fuzzy_queries.size(); k++) {
      const message *r = ref_list->items[fuzzy_queries[k]];
      match_slot &slot = slots[fuzzy_queries[k]];
      // A missing context is passed as a null pointer, which keeps it apart from a context that is
      // present but empty.
      slot.definition = definitions_search_fuzzy(defs, r->msgctxt ? r->msgctxt->c_str() : nullptr,
                                                 r->msgid.c_str());
      slot.fuzzy = slot.definition != nullptr;
    }
    // The index of this list serves no other domain, and the result built
    // below is where the merge needs its memory most.
    if (message_fuzzy_index *i = defs->current_index.exchange(nullptr)) message_fuzzy_index_free(i);
  }

  // Runs on one thread, because it appends to the result and changes entries that several slots
  // may share: two template messages can both have the same old message as their closest match.
  for (size_t i = 0; i < n; i++) {
    message *r = ref_list->items[i];
    match_slot &s = slots[i];
    if (s.definition != nullptr && !s.fuzzy) {
      message_list_append(result_list,
                          message_merge(s.definition, r, false, &distribution, take_ref));
      // Tells merge that this old message lives on in the result and must not be added again as
      // obsolete.
      s.definition->used = 1;
      stats->merged++;
    } else if (s.definition != nullptr) {
      if (verbosity_level > 1) {
        po_gram_error_at_line(&r->pos, "%s", _("this message is used but not defined..."));
        // The two lines form one report, so the error count is taken back by one between them.
        error_count--;
        po_gram_error_at_line(&s.definition->pos, "%s", _("...but this definition is similar"));
      }
      message_list_append(result_list,
                          message_merge(s.definition, r, true, &distribution, take_ref));
      s.definition->used = 1;
      stats->fuzzied++;
      if (!quiet && verbosity_level <= 1) putc('.', stderr);
    } else if (!r->is_header()) {
      // No translation was found. A header in the same position is not handled in this branch: it
      // is neither added to the result nor counted.
      if (verbosity_level > 1)
        po_gram_error_at_line(&r->pos, _("this message is used but not defined in %s"),
                              def_file_name);
      // The catalogs are never freed, so the result may share the entry.
      message *copy = take_ref ? r : message_copy(r);
      // The passes below read this field as the plural marks 1 and 2, so a value left in it would
      // set off a repair.
      copy->used = 0;
      // An untranslated plural message gets one empty string per plural form: with nplurals 3 the
      // text becomes three NUL bytes. The number comes from the header of the old catalog.
      if (copy->msgid_plural &&
          std::all_of(copy->msgstr.begin(), copy->msgstr.end(), [](char c) { return c == '\0'; }))
        copy->msgstr.assign(nplurals, '\0');
      message_list_append(result_list, copy);
      stats->missing++;
    }
  }

  // The marks of all entries are OR-ed together, so a domain without plural changes skips the
  // repair pass, and the plural count is fetched only if some entry carries mark 1.
  int all_marks = 0;
  for (const message *mp : result_list->items) all_marks |= mp->used;
  if (all_marks != 0) {
    unsigned long new_nplurals = 0;
    if (all_marks & 1) {
      const message *h = message_list_search(result_list, nullptr, "");
      // Read from the merged header in the result, not from the old catalog.
      new_nplurals = get_plural_count(h ? h->msgstr.c_str() : nullptr);
    }
    for (message *mp : result_list->items) {
      if ((mp->used & 1) && new_nplurals > 0) {
        if (verbosity_level > 1)
          po_gram_error_at_line(&mp->pos, "%s", _("this message should define plural forms"));
        std::string repeated;
        repeated.reserve(mp->msgstr.size() * new_nplurals);
        // The one translation is used for all plural forms: with three forms, "Datei\0" becomes
        // "Datei\0Datei\0Datei\0". Plain joining works because the stored string includes its NUL.
        for (unsigned long k = 0; k < new_nplurals; k++) repeated += mp->msgstr;
        mp->msgstr = std::move(repeated);
        mp->is_fuzzy = true;
      }
      if (mp->used & 2) {
        // Keeps the first plural form with its NUL: for "Datei\0Dateien\0" strlen stops at 5, k is
        // 6, and the 14 bytes are cut to 6. A string that holds a single form is left alone.
        size_t k = strlen(mp->msgstr.c_str()) + 1;
        if (k < mp->msgstr.size()) {
          if (verbosity_level > 1)
            po_gram_error_at_line(&mp->pos, "%s", _("this message should not define plural forms"));
          mp->msgstr.resize(k);
          mp->is_fuzzy = true;
        }
      }
      mp->used = 0;
    }
  }

  // Previous strings only help a translator reviewing a fuzzy translation.
  for (message *mp : result_list->items)
    if (!mp->is_fuzzy || mp->msgstr.empty() || mp->msgstr[0] == '\0') {
      // A fuzzy entry whose first form is empty loses them as well, since it has no translation to
      // review.
      mp->prev_msgctxt.reset();
      mp->prev_msgid.reset();
      mp->prev_msgid_plural.reset();
    }
}

// ---------------------------------------------------------------------------
// The whole merge.

static bool compendiums_present() { return compendiums != nullptr && compendiums->count() > 0; }

// Converts the lists in place, taking the file name for messages from the same index. compendiums
// may be null, so callers test compendiums_present first.
static void convert_compendiums(const char *canon_to) {
  for (size_t i = 0; i < compendiums->count(); i++)
    iconv_message_list(compendiums->items[i], nullptr, canon_to,
                       compendium_filenames->items[i].c_str());
}

// True for a catalog without domains or with a single domain that has no messages; two domains
// count as content even if both are empty.
static bool is_empty_catalog(const msgdomain_list *mdlp) {
  return mdlp->count() == 0 || (mdlp->count() == 1 && mdlp->items[0]->messages->count() == 0);
}

// True only if each compendium list names a known charset and all of them name the same one. Names
// are compared in canonical form, so different spellings of one charset agree. merge uses this to
// see whether an empty translation can do without a conversion.
static bool compendiums_agree() {
  const char *common = nullptr;
  for (message_list *mlp : compendiums->items) {
    std::optional<std::string> cs = first_header_charset(mlp);
    if (!cs) return false;
    const char *canon = po_charset_canonicalize(cs->c_str());
    if (canon == nullptr) return false;
    if (common != nullptr && strcmp(common, canon) != 0) return false;
    common = canon;
  }
  return true;
}

// The catalogs live until the program ends.
__attribute__((used)) static msgdomain_list *ref_catalog, *result_catalog;

// Whether the template is worth reading on another thread while the
// translation is read: a thread is to be had and the file is large
// (1 MiB, about 7,000 messages).
static bool read_template_ahead(const char *ref_file_name) {
  // Standard input cannot be examined this way, and a name that stat does not find, for example
  // one that needs the directory search, is no error here: the template is then read in the
  // ordinary way, after the translation.
  struct stat st;
  return omp_get_max_threads() > 1 && strcmp(ref_file_name, "-") != 0 &&
         stat(ref_file_name, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= (1 << 20);
}

static msgdomain_list *merge(const char *def_file_name, const char *ref_file_name,
                             catalog_input_format_ty input_syntax, msgdomain_list **def_out) {
  // Has to start before the translation is read, or the two reads would not overlap. The finishing
  // call further down must be made exactly when this pointer is not null.
  catalog_read_ahead *ahead = read_template_ahead(ref_file_name)
                                  ? read_catalog_file_ahead(ref_file_name, input_syntax)
                                  : nullptr;
  msgdomain_list *def = read_catalog_file(def_file_name, input_syntax);
  msgdomain_list *ref = ahead ? read_catalog_file_ahead_finish(ahead)
                              : read_catalog_file(ref_file_name, input_syntax);

  // Gives each template domain a header entry, so that match_domain has something to merge the
  // translation's header into. Its text is a single NUL, the stored form of an empty string.
  for (msgdomain *mdp : ref->items)
    if (message_list_search(mdp->messages, nullptr, "") == nullptr)
      message_list_prepend(mdp->messages,
                           message_alloc(std::nullopt, "", std::nullopt, std::string(1, '\0'),
                                         synthetic_header_pos));

  // A common character set for the catalogs and the compendiums.
  bool ref_is_utf8 = false;
  for (const msgdomain *mdp : ref->items)
    for (const message *mp : mdp->messages->items)
      if (mp->is_header()) {
        std::optional<std::string> cs = header_charset_of(mp);
        // One header that names UTF-8, in any domain, is enough to have everything converted to
        // UTF-8.
        if (cs && c_strcasecmp(cs->c_str(), "UTF-8") == 0) ref_is_utf8 = true;
      }
  auto all_to_utf8 = [&]() {
    def = iconv_msgdomain_list(def, "UTF-8", true, def_file_name);
    if (compendiums_present()) convert_compendiums(po_charset_utf8);
  };
  if (ref_is_utf8) {
    all_to_utf8();
  } else if (compendiums_present()) {
    // Without a UTF-8 template the translation's own charset is preferred, provided that all
    // compendiums can be converted to it. Failing that, everything goes to UTF-8, except when the
    // translation is empty and the compendiums already share a charset; then nothing is converted.
    std::optional<std::string> cs = first_header_charset(def);
    const char *canon = cs ? po_charset_canonicalize(cs->c_str()) : nullptr;
    bool convertible = canon != nullptr;
    if (convertible)
      for (message_list *mlp : compendiums->items)
        if (!is_message_list_iconvable(mlp, nullptr, canon)) {
          // All lists are tested before the first one is converted, because the conversion changes
          // them in place and a failure halfway would leave them in different charsets.
          convertible = false;
          break;
        }
    if (convertible)
      convert_compendiums(canon);
    else if (!(is_empty_catalog(def) && compendiums_agree()))
      all_to_utf8();
  }

  // Has to come after the conversions above, which may have changed the charset of the
  // translation.
  const char *canon_charset = use_fuzzy_matching ? fuzzy_matching_charset(def) : nullptr;

  definitions_ty defs;
  defs.lists = message_list_list_alloc();
  // Fills item 0 until the first domain is set, so the compendiums start at item 1. It also stands
  // in for domains that the template has and the translation lacks.
  message_list *empty_list = message_list_alloc(false);
  message_list_list_append(defs.lists, empty_list);
  if (compendiums_present()) {
    // Done here on one thread, before match_domain searches these lists from many.
    for (message_list *mlp : compendiums->items) ensure_lookup_table(mlp);
    message_list_list_append_list(defs.lists, compendiums);
  }
  defs.canon_charset = canon_charset;

  merge_statistics stats;
  std::atomic<uint32_t> processed_count{0};
  msgdomain_list *result = msgdomain_list_alloc(false);

  if (!multi_domain_mode) {
    // Pairs each template domain with the translation's domain of the same name. As each template
    // list is used for one domain only, its entries may be handed over to the result, hence the
    // final true.
    for (msgdomain *ref_domain : ref->items) {
      message_list *result_list = msgdomain_list_sublist(result, ref_domain->domain_name, true);
      // The last argument is false here, so a missing domain comes back as null and is not
      // created; the result list above is created when needed.
      message_list *current = msgdomain_list_sublist(def, ref_domain->domain_name, false);
      if (current == nullptr) current = empty_list;
      ensure_lookup_table(current);
      definitions_set_current_list(&defs, current);
      match_domain(def_file_name, &defs, ref_domain->messages, result_list, &stats,
                   &processed_count, true);
    }
  } else {
    // Applies the first template domain to each domain of the translation. Its entries are read
    // again for the next domain, so the final argument is false and message_merge builds new ones.
    for (size_t k = 0; k < def->count(); k++) {
      msgdomain *def_domain = def->items[k];
      // An empty first domain is passed over; matching it would fill it with the whole template as
      // untranslated messages.
      if (k == 0 && def_domain->messages->count() == 0) continue;
      message_list *result_list = msgdomain_list_sublist(result, def_domain->domain_name, true);
      ensure_lookup_table(def_domain->messages);
      definitions_set_current_list(&defs, def_domain->messages);
      match_domain(def_file_name, &defs, ref->items[0]->messages, result_list, &stats,
                   &processed_count, false);
    }
  }
  // Goes before empty_list is freed, since item 0 and the index built over it may still refer to
  // that list.
  definitions_destroy(&defs);
  message_list_free(empty_list, 1);

  // What the template no longer has is kept, out of the way, for the
  // translator; but never as a second entry with a key the result already
  // holds (a live entry with an obsolete twin), which no compiler accepts.
  for (msgdomain *def_domain : def->items) {
    // A domain that exists only in the translation gets its result list here, and its messages are
    // then kept as obsolete.
    message_list *result_list = msgdomain_list_sublist(result, def_domain->domain_name, true);
    // The keys of the result, in a list that shares its entries: no copies
    // of the keys.  They are hashed on several threads.
    const std::vector<message *> &results = result_list->items;
    std::vector<uint64_t> hashes(results.size());
#pragma omp parallel for schedule(static) num_threads(threads_for(results.size(), 16384))
    for (long i = 0; i < (long)results.size(); i++) hashes[i] = message_key_hash(results[i]);
    message_list *keys = message_list_alloc(true);
    message_list_reserve(keys, results.size());
    for (size_t i = 0; i < results.size(); i++) message_list_append(keys, results[i], hashes[i]);
    // Swapping with an empty vector gives the memory back at once; clear would keep the capacity.
    std::vector<uint64_t>().swap(hashes);
    for (message *mp : def_domain->messages->items) {
      // Set by match_domain on old messages that were merged, exactly or as a fuzzy match.
      if (mp->used != 0) continue;
      uint64_t hash = message_key_hash(mp);
      if (message_list_search(keys, mp->msgctxt, mp->msgid, hash) == nullptr) {
        // The key is remembered as well, so a second unused entry with the same key is dropped
        // instead of being added twice.
        message_list_append(keys, mp, hash);
        // The changes below go to a copy, because main still compares the old catalog with the
        // result in update mode. Extracted comments and file positions are removed, as they
        // describe sources that no longer contain the message.
        message *copy = message_copy(mp);
        copy->comment_dot.items.clear();
        copy->filepos.clear();
        copy->obsolete = true;
        message_list_append(result_list, copy);
        stats.obsolete++;
      }
    }
    // The entries are shared with the result and the old catalog, so only the list itself may go.
    message_list_free(keys, 1);
  }

  // The first test also covers two null pointers. If the encodings differ, the result keeps what
  // it was allocated with.
  if (def->encoding == ref->encoding ||
      (def->encoding && ref->encoding && strcmp(def->encoding, ref->encoding) == 0))
    result->encoding = def->encoding;

  // At level 1 the dots have left the cursor in the middle of a line, so a newline comes first;
  // from level 2 on there were no dots.
  if (verbosity_level > 0)
    fprintf(
        stderr,
        _("%sRead %ld old + %ld reference, merged %ld, fuzzied %ld, missing %ld, obsolete %ld.\n"),
        !quiet && verbosity_level == 1 ? "\n" : "", (long)def->count(), (long)ref->count(),
        (long)stats.merged, (long)stats.fuzzied, (long)stats.missing, (long)stats.obsolete);
  else if (!quiet)
    fputs(_(" done.\n"), stderr);

  *def_out = def;
  // In the mode without --multi-domain the result holds entries taken from the template, so the
  // two have to stay alive together.
  ref_catalog = ref;
  result_catalog = result;
  return result;
}

int main(int argc, char **argv) {
  program_start(argv, PACKAGE, PROGSTART_PROGNAME_HOOK | PROGSTART_PARSNIK);
  // Obsolete entries take part: they are kept, and compared in update mode.
  po_lex_pass_obsolete_entries(true);

  bool do_help = false, do_version = false;
  const char *output_file = nullptr;
  catalog_input_format_ty input_syntax = input_format_po;
  catalog_output_format_ty output_syntax = output_format_po;
  bool sort_by_filepos = false, sort_by_msgid = false;
  bool color_given = false, style_given = false;

  int opt;
  while ((opt = getopt_long(argc, argv, "C:D:eEFhimn:No:pPqsUvVw:", long_options, nullptr)) !=
         EOF) {
    switch (opt) {
      case 0:
        break;  // a flag stored through the table
      case 'B':
        version_control_string = optarg;
        break;
      case 'C':
        // Read at once, so a compendium that cannot be read ends the run even if --help or
        // --version is also given.
        compendium(optarg);
        break;
      case 'D':
        dir_list_append(optarg);
        break;
      case 'e':
        message_print_style_escape(false);
        break;
      case 'E':
        message_print_style_escape(true);
        break;
      case 'F':
        sort_by_filepos = true;
        break;
      case 'h':
        do_help = true;
        break;
      case 'i':
        message_print_style_indent();
        break;
      case 'l':
        message_print_style_filepos(filepos_comment_none);
        break;
      case 'L':
        catalogname = optarg;
        break;
      case 'm':
        multi_domain_mode = true;
        break;
      case 'n':
        if (!handle_filepos_comment_option(optarg)) usage_hint(EXIT_FAILURE);
        break;
      case 'N':
        use_fuzzy_matching = false;
        break;
      case 'o':
        output_file = optarg;
        break;
      case 'p':
        output_syntax = output_format_properties;
        break;
      case 'P':
        input_syntax = input_format_properties;
        break;
      case 'q':
        quiet = true;
        break;
      case 'R':
        keep_previous = true;
        break;
      case 's':
        sort_by_msgid = true;
        break;
      case 'S':
        message_print_style_uniforum();
        break;
      case 't':
        output_syntax = output_format_stringtable;
        break;
      case 'T':
        input_syntax = input_format_stringtable;
        break;
      case 'U':
        update_mode = true;
        break;
      case 'v':
        verbosity_level++;
        break;
      case 'V':
        do_version = true;
        break;
      case 'w':
        if (!handle_width_option(optarg))
          error(EXIT_FAILURE, 0, _("invalid page width: %s"), optarg);
        break;
      case 'W':
        message_page_width_ignore();
        break;
      case 'x':
        backup_suffix = optarg;
        break;
      case 'X':
        if (!handle_color_option(optarg) || color_test_mode) usage_hint(EXIT_FAILURE);
        color_given = true;
        break;
      case 'Y':
        handle_style_option(optarg);
        style_given = true;
        break;
      default:
        usage_hint(EXIT_FAILURE);
    }
  }

  if (do_version) {
    print_version_notice(PACKAGE, "2001-2026", "Written by %s.\n", {proper_name("Mira Kestrel")});
    exit(EXIT_SUCCESS);
  }
  if (do_help) {
    usage();
    exit(EXIT_SUCCESS);
  }

  check_def_ref_operands(argc, optind);

  if (!update_mode) {
    if (version_control_string != nullptr) {
      // With a status of 0 error prints and returns, which leaves room for the usage hint to
      // follow.
      error(EXIT_SUCCESS, 0, _("%s is only valid with %s"), "--backup", "--update");
      usage_hint(EXIT_FAILURE);
    }
    if (backup_suffix != nullptr) {
      error(EXIT_SUCCESS, 0, _("%s is only valid with %s"), "--suffix", "--update");
      usage_hint(EXIT_FAILURE);
    }
  } else {
    // Update mode writes back to the file it read, so options that choose another destination or a
    // coloured output are refused.
    if (output_file != nullptr)
      error(EXIT_FAILURE, 0, _("%s and %s are mutually exclusive"), "--update", "--output-file");
    if (color_given)
      error(EXIT_FAILURE, 0, _("%s and %s are mutually exclusive"), "--update", "--color");
    if (style_given)
      error(EXIT_FAILURE, 0, _("%s and %s are mutually exclusive"), "--update", "--style");
  }
  if (sort_by_msgid && sort_by_filepos)
    error(EXIT_FAILURE, 0, _("%s and %s are mutually exclusive"), "--sort-output",
          "--sort-by-file");

  if (update_mode) {
    // The file is rewritten in place, so a .properties or .strings input keeps its format,
    // whatever output format was asked for.
    if (input_syntax == input_format_properties)
      output_syntax = output_format_properties;
    else if (input_syntax == input_format_stringtable)
      output_syntax = output_format_stringtable;
  }

  // Both operands are read without a test here; check_def_ref_operands has to come first.
  const char *def_file_name = argv[optind];
  const char *ref_file_name = argv[optind + 1];

  // In update mode the result goes back to the file that was actually read,
  // which the directory search or an added suffix may have chosen.
  std::string def_real_name = def_file_name;
  if (update_mode && strcmp(def_file_name, "-") != 0) {
    // Opened only for the name it stores in def_real_name; the contents are read later, in merge.
    FILE *fp = open_catalog_file(def_file_name, &def_real_name, true);
    fclose(fp);
  }

  __attribute__((used)) static msgdomain_list *def;  // lives until the program ends
  msgdomain_list *result = merge(def_file_name, ref_file_name, input_syntax, &def);

  // Sorting comes before the comparison further down, so in update mode the sorted result is what
  // gets compared and written.
  if (sort_by_filepos)
    msgdomain_list_sort_by_filepos(result);
  else if (sort_by_msgid)
    msgdomain_list_sort_by_msgid(result);

  if (!update_mode) {
    msgdomain_list_print(result, output_file, output_syntax, force_po != 0, false);
  } else {
    // Done before the comparison, so that the result is compared in the order in which it would be
    // written.
    if (output_syntax->sorts_obsoletes_to_end) msgdomain_list_stablesort_by_obsolete(result);
    // If nothing changed, the file is not touched and no backup is made. This relies on merge
    // leaving the contents of the old entries alone.
    if (!msgdomain_list_equal(def, result, true)) {
      // --suffix wins over SIMPLE_BACKUP_SUFFIX, an empty variable counts as unset, and with
      // neither the library's default stays in force.
      const char *suffix = backup_suffix;
      if (suffix == nullptr) {
        const char *env = getenv("SIMPLE_BACKUP_SUFFIX");
        if (env != nullptr && env[0] != '\0') suffix = env;
      }
      if (suffix != nullptr) simple_backup_suffix = suffix;
      // Without --backup the string is null and the choice is left to xget_version.
      backup_type type = xget_version(_("backup type"), version_control_string);
      if (type != no_backups && def_real_name != "-") {
        char *backup_name = find_backup_file_name(def_real_name.c_str(), type);
        // Has to happen before the print below, which overwrites the same file. With "-" there is
        // no file to copy.
        copy_file_preserving(def_real_name.c_str(), backup_name);
        free(backup_name);
      }
      // Here the file is written even if the result is empty, without regard to --force-po;
      // otherwise the old contents would stay in place.
      msgdomain_list_print(result, def_real_name.c_str(), output_syntax, true, false);
    }
  }
  exit(EXIT_SUCCESS);
}
