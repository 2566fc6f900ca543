// pocompile: checks PO catalogs and compiles them into binary catalogs.
#include <getopt.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <string>
#include <vector>

#include "config.h"
#include "lib/error-progname.h"
#include "lib/hash.h"
#include "lib/progname.h"
#include "lib/propername.h"
#include "lib/progstart.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/format.h"
#include "libtralatosrc/message.h"
#include "libtralatosrc/po-charset.h"
#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/read-desktop.h"
#include "src/common/mode-options.h"
#include "src/pocompile/lean-catalog.h"
#include "src/pocompile/write-csharp.h"
#include "src/pocompile/write-desktop.h"
#include "src/pocompile/write-java.h"
#include "src/pocompile/write-mo.h"
#include "src/pocompile/write-qt.h"
#include "src/pocompile/write-resources.h"
#include "src/pocompile/write-tcl.h"

// Output modes.
static bool java_mode;
static bool assume_java2;
static bool java_output_source;
static bool csharp_mode;
static bool csharp_resources_mode;
static bool tcl_mode;
static bool qt_mode;
static bool desktop_mode;
// One option fills several of these at once: -r both resource names, -l all the locale names, -d
// all the directories. main then looks only at those of the chosen mode. They point at the command
// line's own strings, which live as long as the process.
static const char *java_resource_name;
static const char *csharp_resource_name;
static const char *java_locale_name;
static const char *csharp_locale_name;
static const char *tcl_locale_name;
static const char *desktop_locale_name;
static const char *java_class_directory;
static const char *csharp_base_directory;
static const char *tcl_base_directory;
static const char *desktop_base_directory;
static const char *desktop_template_name;
// Its table pointer stays null until the first hash_init, and main tests that pointer before it
// initialises or destroys the table.
static hash_table desktop_keywords;
static bool desktop_default_keywords = true;

// When set, all inputs go into one domain and domain directives are passed over; when null, each
// input starts without a domain.
static const char *output_file_name;
static bool strict_uniforum;
static bool check_domain;
static bool check_format_strings;
static bool check_header;
static bool check_compatibility;
static bool check_accelerators;
static char accelerator_char = '&';
static bool include_fuzzies;
static bool include_untranslated;
static catalog_input_format_ty input_syntax = input_format_po;
static int verbose;
// An int and not a bool, because getopt_long stores the 1 through its address.
static int do_statistics;

// MO output from PO input keeps its messages lean (see lean-catalog.h);
// every other output and input keeps message records.
static bool lean_road;
// 0 when the size is unknown, as for a pipe: the catalog then gets no estimate, and its vectors
// grow by doubling alone.
static size_t lean_input_size;  // of the input being read, when known

// These run over all inputs and domains together. A header entry that is kept is counted in none
// of them.
static int msgs_translated;
static int msgs_fuzzy;
static int msgs_untranslated;
static int exit_status;

// One output domain.
struct pocompile_domain {
  // Allocated on both roads, but on the lean road the entries go into the catalog below and not in
  // here.
  message_list *messages;
  lean_catalog *lean;  // the messages instead, on the lean road
  std::string domain_name;
  std::string file_name;
  pocompile_domain *next;
};
// In order of creation, which is also the order in which the domains are checked and written.
static pocompile_domain *domain_list;
// Null until an output file, a domain directive or a first entry settles it. It outlives the
// reader, so main clears it between inputs when there is no output file.
static pocompile_domain *current_domain;

// The values start above CHAR_MAX, so that an option without a short form cannot collide with the
// letter of one that has it.
enum {
  OPT_CHECK_ACCELERATORS = CHAR_MAX + 1,
  OPT_CHECK_DOMAIN,
  OPT_CHECK_FORMAT,
  OPT_CHECK_HEADER,
  OPT_CSHARP,
  OPT_CSHARP_RESOURCES,
  OPT_DESKTOP,
  OPT_ENDIANNESS,
  OPT_JAVA2,
  OPT_NO_HASH,
  OPT_QT,
  OPT_SOURCE,
  OPT_STRICT,
  OPT_STRINGTABLE_INPUT,
  OPT_TCL,
  OPT_TEMPLATE,
  OPT_USE_UNTRANSLATED
};

// An option with a short form yields its letter here, so both spellings reach the same case in
// main. The entry for --statistics has a flag pointer instead: getopt_long stores into it and
// returns 0. The lower-case -d has no long name; --directory is -D.
static const struct option long_options[] = {
    {"alignment", required_argument, nullptr, 'a'},
    {"check", no_argument, nullptr, 'c'},
    {"check-accelerators", optional_argument, nullptr, OPT_CHECK_ACCELERATORS},
    {"check-compatibility", no_argument, nullptr, 'C'},
    {"check-domain", no_argument, nullptr, OPT_CHECK_DOMAIN},
    {"check-format", no_argument, nullptr, OPT_CHECK_FORMAT},
    {"check-header", no_argument, nullptr, OPT_CHECK_HEADER},
    {"csharp", no_argument, nullptr, OPT_CSHARP},
    {"csharp-resources", no_argument, nullptr, OPT_CSHARP_RESOURCES},
    {"desktop", no_argument, nullptr, OPT_DESKTOP},
    {"directory", required_argument, nullptr, 'D'},
    {"endianness", required_argument, nullptr, OPT_ENDIANNESS},
    {"help", no_argument, nullptr, 'h'},
    {"java", no_argument, nullptr, 'j'},
    {"java2", no_argument, nullptr, OPT_JAVA2},
    {"keyword", optional_argument, nullptr, 'k'},
    {"locale", required_argument, nullptr, 'l'},
    {"no-hash", no_argument, nullptr, OPT_NO_HASH},
    {"output-file", required_argument, nullptr, 'o'},
    {"properties-input", no_argument, nullptr, 'P'},
    {"qt", no_argument, nullptr, OPT_QT},
    {"resource", required_argument, nullptr, 'r'},
    {"source", no_argument, nullptr, OPT_SOURCE},
    {"statistics", no_argument, &do_statistics, 1},
    {"strict", no_argument, nullptr, OPT_STRICT},
    {"stringtable-input", no_argument, nullptr, OPT_STRINGTABLE_INPUT},
    {"tcl", no_argument, nullptr, OPT_TCL},
    {"template", required_argument, nullptr, OPT_TEMPLATE},
    {"use-fuzzy", no_argument, nullptr, 'f'},
    {"use-untranslated", no_argument, nullptr, OPT_USE_UNTRANSLATED},
    {"verbose", no_argument, nullptr, 'v'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0}};

// Texts without conversions go through "%s", so that a percent sign in a translation is printed
// and not interpreted. Only the lines that do need an argument use the translation itself as the
// format.
[[noreturn]] static void usage(int status) {
  if (status != EXIT_SUCCESS) usage_hint(status);
  printf(_("Usage: %s [OPTION] filename.po ...\n"), program_name);
  printf("%s", _("Generate binary message catalog from textual translation description.\n"));
  printf("%s", _("Mandatory arguments to long options are mandatory for short options too.\n"
                 "Similarly for optional arguments.\n"));
  printf("\n");
  printf("%s", _("Input file location:\n"));
  printf("%s", _("  filename.po ...             input files\n"));
  printf("%s", _("  -D, --directory=DIRECTORY   add DIRECTORY to list for input files search\n"));
  printf("%s", _("If input file is -, standard input is read.\n"));
  printf("\n");
  printf("%s", _("Operation mode:\n"));
  printf("%s",
         _("  -j, --java                  Java mode: generate a Java ResourceBundle class\n"));
  printf("%s",
         _("      --java2                 like --java, and assume Java2 (JDK 1.2 or higher)\n"));
  printf("%s", _("      --csharp                C# mode: generate a .NET .dll file\n"));
  printf("%s",
         _("      --csharp-resources      C# resources mode: generate a .NET .resources file\n"));
  printf("%s", _("      --tcl                   Tcl mode: generate a tcl/msgcat .msg file\n"));
  printf("%s", _("      --qt                    Qt mode: generate a Qt .qm file\n"));
  printf("%s", _("      --desktop               Desktop Entry mode: generate a .desktop file\n"));
  printf("\n");
  printf("%s", _("Output file location:\n"));
  printf("%s", _("  -o, --output-file=FILE      write output to specified file\n"));
  printf("%s", _("      --strict                enable strict Uniforum mode\n"));
  printf("%s", _("If output file is -, output is written to standard output.\n"));
  printf("\n");
  printf("%s", _("Output file location in Java mode:\n"));
  printf("%s", _("  -r, --resource=RESOURCE     resource name\n"));
  printf("%s",
         _("  -l, --locale=LOCALE         locale name, either language or language_COUNTRY\n"));
  printf("%s", _("      --source                produce a .java file, instead of a .class file\n"));
  printf("%s", _("  -d DIRECTORY                base directory of classes directory hierarchy\n"));
  printf("%s", _("The class name is determined by appending the locale name to the resource name,\n"
                 "separated with an underscore.  The -d option is mandatory.  The class is\n"
                 "written under the specified directory.\n"));
  printf("\n");
  printf("%s", _("Output file location in C# mode:\n"));
  printf("%s", _("  -r, --resource=RESOURCE     resource name\n"));
  printf("%s",
         _("  -l, --locale=LOCALE         locale name, either language or language_COUNTRY\n"));
  printf("%s", _("  -d DIRECTORY                base directory for locale dependent .dll files\n"));
  printf("%s", _("The -l and -d options are mandatory.  The .dll file is written in a\n"
                 "subdirectory of the specified directory whose name depends on the locale.\n"));
  printf("\n");
  printf("%s", _("Output file location in Tcl mode:\n"));
  printf("%s",
         _("  -l, --locale=LOCALE         locale name, either language or language_COUNTRY\n"));
  printf("%s", _("  -d DIRECTORY                base directory of .msg message catalogs\n"));
  printf("%s", _("The -l and -d options are mandatory.  The .msg file is written in the\n"
                 "specified directory.\n"));
  printf("\n");
  printf("%s", _("Desktop Entry mode options:\n"));
  printf("%s",
         _("  -l, --locale=LOCALE         locale name, either language or language_COUNTRY\n"));
  printf("%s", _("  -o, --output-file=FILE      write output to specified file\n"));
  printf("%s", _("  --template=TEMPLATE         a .desktop file used as a template\n"));
  printf("%s", _("  -d DIRECTORY                base directory of .po files\n"));
  printf("%s", _("  -kWORD, --keyword=WORD      look for WORD as an additional keyword\n"
                 "  -k, --keyword               do not to use default keywords\n"));
  printf("%s", _("The -l, -o, and --template options are mandatory.  If -D is specified, input\n"
                 "files are read from the directory instead of the command line arguments.\n"));
  printf("\n");
  printf("%s", _("Input file syntax:\n"));
  printf("%s", _("  -P, --properties-input      input files are in Java .properties syntax\n"));
  printf("%s", _("      --stringtable-input     input files are in NeXTstep/Veltana .strings\n"
                 "                              syntax\n"));
  printf("\n");
  printf("%s", _("Input file interpretation:\n"));
  printf("%s",
         _("  -c, --check                 perform all the checks implied by\n"
           "                                --check-format, --check-header, --check-domain\n"));
  printf("%s", _("      --check-format          check language dependent format strings\n"));
  printf("%s",
         _("      --check-header          verify presence and contents of the header entry\n"));
  printf("%s", _("      --check-domain          check for conflicts between domain directives\n"
                 "                                and the --output-file option\n"));
  printf(
      "%s",
      _("  -C, --check-compatibility   check that KVO pocompile behaves like X/Open pocompile\n"));
  printf("%s", _("      --check-accelerators[=CHAR]  check presence of keyboard accelerators for\n"
                 "                                menu items\n"));
  printf("%s", _("  -f, --use-fuzzy             use fuzzy entries in output\n"));
  printf("\n");
  printf("%s", _("Output details:\n"));
  printf(_("  -a, --alignment=NUMBER      align strings to NUMBER bytes (default: %d)\n"), 1);
  printf("%s", _("      --endianness=BYTEORDER  write out 32-bit numbers in the given byte order\n"
                 "                                (big or little, default depends on platform)\n"));
  printf("%s", _("      --no-hash               binary file will not include the hash table\n"));
  printf("\n");
  printf("%s", _("Informative output:\n"));
  printf("%s", _("  -h, --help                  display this help and exit\n"));
  printf("%s", _("  -V, --version               output version information and exit\n"));
  printf("%s", _("      --statistics            print statistics about translations\n"));
  printf("%s", _("  -v, --verbose               increase verbosity level\n"));
  printf("\n");
  print_bug_report_line();
  exit(status);
}

// The largest alignment accepted: beyond it at most one string could start
// below 4 GiB.
static const unsigned long MAX_ALIGNMENT = 0x80000000UL;

// A clean, positive number in C notation (decimal, 0x hexadecimal, 0
// octal) that fits; anything else is refused.
static size_t parse_alignment(const char *arg) {
  // strtoul by itself would skip leading blanks and take a sign, turning "-1" into a huge number,
  // so the first character must be a digit. Base 0 then reads 16, 0x10 and 020 all as sixteen.
  // "16k" fails because the scan stops before the end of the string, and "0" fails the lower
  // bound.
  const char *p = arg;
  bool ok = *p >= '0' && *p <= '9';
  unsigned long value = 0;
  if (ok) {
    char *end;
    // An overflow shows in errno, which strtoul leaves alone on success: a value left over from an
    // earlier call would make a good number look bad.
    errno = 0;
    value = strtoul(p, &end, 0);
    ok = errno == 0 && end != p && *end == '\0' && value >= 1 && value <= MAX_ALIGNMENT;
  }
  // error exits when its status is not zero, so the return is reached only with an accepted value.
  if (!ok) error(EXIT_FAILURE, 0, _("invalid alignment: %s"), arg);
  return size_t(value);
}

// Looks at the byte stored first for the 32-bit number 1: it is 1 on a little-endian machine and 0
// on a big-endian one. main compares the answer with the requested byte order.
static bool machine_is_big_endian() {
  const uint32_t one = 1;
  unsigned char first;
  memcpy(&first, &one, 1);
  return first == 0;
}

// Both length tests are strict, so a name that is nothing but a suffix does not count as having
// one: ".mo" becomes ".mo.mo". "de" becomes "de.mo", while "de.mo" and "de.kmo" stay as they are.
static std::string add_mo_suffix(const std::string &name) {
  size_t len = name.size();
  if ((len > 3 && name.compare(len - 3, 3, ".mo") == 0) ||
      (len > 4 && name.compare(len - 4, 4, ".kmo") == 0))
    return name;
  return name + ".mo";
}

// Returns the domain of that name if there is one, so a directive repeated in the same or a later
// input goes on filling the same messages; FILE_NAME is then ignored. Otherwise it appends a new
// one. lean_road must be settled before the first call, because it decides here whether the domain
// gets a lean catalog.
static pocompile_domain *new_domain(const std::string &name, const std::string &file_name) {
  // Walks the links and not the nodes: when the search fails, p is the address of the null link at
  // the end, be it the list head or a next field, and the new domain is hung there without a
  // special case for an empty list.
  pocompile_domain **p = &domain_list;
  for (; *p != nullptr; p = &(*p)->next)
    if ((*p)->domain_name == name) return *p;
  pocompile_domain *d = new pocompile_domain;
  d->messages = message_list_alloc(true);
  d->lean = lean_road ? new lean_catalog : nullptr;
  d->domain_name = name;
  d->file_name = file_name;
  d->next = nullptr;
  *p = d;
  return d;
}

static bool is_nonobsolete(const message *mp) { return !mp->obsolete; }

// With --check-compatibility: an entry set aside, named by its place alone.
// FILE_NAME must live on (interned names do): error_at_line remembers the
// last one to print one diagnostic per line.
static void note_ignored_entry(const char *file_name, size_t line, bool untranslated) {
  // The message begins with the file and line, so the program name is switched off for this one
  // call. The former setting is put back, whatever it was.
  bool saved = error_with_progname;
  error_with_progname = false;
  error_at_line(
      0, 0, file_name, line, "%s",
      untranslated ? _("empty 'msgstr' entry ignored") : _("fuzzy 'msgstr' entry ignored"));
  error_with_progname = saved;
}

extern thread_local bool po_parse_aborted;

// The default catalog reader, specialised to count the entries, set the
// untranslated and fuzzy ones aside and collect them per output domain.
struct pocompile_reader : default_catalog_reader {
  // A reader is made for each input, so these flags, and with them the header check, concern one
  // input and not the whole domain.
  bool has_header_entry = false;
  bool has_nonfuzzy_header_entry = false;

  // Judges by the flags that add_lean or frob_new_message set while the entries came in. Those set
  // them only for a header that is kept, so a header with an empty msgstr counts as missing unless
  // untranslated entries are included. A header that is only fuzzy draws the milder
  // multiline_warning.
  void parse_debrief() override {
    default_catalog_reader::parse_debrief();
    if (!check_header) return;
    if (has_header_entry) {
      if (!has_nonfuzzy_header_entry) {
        multiline_warning(xasprintf(_("%s: "), file_name.c_str()),
                          xstrdup(_("warning: PO file header fuzzy\n")));
        multiline_warning(
            nullptr,
            xstrdup(_("warning: older versions of pocompile will give an error on this\n")));
      }
    } else {
      multiline_error(xasprintf(_("%s: "), file_name.c_str()),
                      xstrdup(_("warning: PO file header missing or invalid\n")));
      multiline_error(nullptr, xstrdup(_("warning: charset conversion will not work\n")));
    }
  }

  void comment_special(const char *s) override {
    default_catalog_reader::comment_special(s);
    static bool warned = false;
    // The flag is static and so shared by all readers: the warning comes once per process, for the
    // first input with a fuzzy entry. is_fuzzy is looked at only after the base class has seen the
    // comment.
    if (is_fuzzy && !include_fuzzies && check_compatibility && !warned) {
      warned = true;
      error(0, 0, _("%s: warning: source file contains fuzzy translation"),
            gram_pos.file_name.c_str());
    }
  }

  // With an output file or an output mode the place of the output is already fixed, so the
  // directive changes nothing and is mentioned only under --check-domain. Otherwise the name, cut
  // where needed, serves both as the domain's name and as the stem of its file name, and the
  // entries that follow go there.
  void set_domain(std::string name) override {
    if (output_file_name != nullptr || java_mode || csharp_mode || csharp_resources_mode ||
        tcl_mode || qt_mode || desktop_mode) {
      if (check_domain)
        po_gram_error_at_line(&gram_pos, _("'domain %s' directive ignored"), name.c_str());
      return;
    }
    size_t cut = name.size();
    // Finds the first control character, space, DEL or slash; cut stays at the full length when
    // there is none. Bytes from 0x80 up pass, so a name in UTF-8 is kept whole. "foo bar" is cut
    // to "foo", and "/foo" leaves nothing.
    for (size_t i = 0; i < name.size(); i++) {
      unsigned char c = name[i];
      if ((c >= 0x01 && c <= 0x20) || c == 0x7f || c == '/') {
        cut = i;
        break;
      }
    }
    if (cut < name.size()) {
      // A name that is shortened and then used still makes the run end in failure, though reading
      // goes on. When nothing is left of the name, the return below leaves the current domain as
      // it was, and the following entries go there.
      exit_status = EXIT_FAILURE;
      if (cut == 0) {
        error(0, 0, _("domain name \"%s\" not suitable as file name"), name.c_str());
        return;
      }
      error(0, 0, _("domain name \"%s\" not suitable as file name: will use prefix"), name.c_str());
      name.resize(cut);
    }
    // The global and the reader's own domain and mlp describe the same choice and must change
    // together; otherwise the two roads would put entries into different domains.
    current_domain = new_domain(name, add_mo_suffix(name));
    domain = current_domain->domain_name;
    mlp = current_domain->messages;
  }

  // Makes the default domain only when an entry arrives and nothing has chosen one. An input
  // without entries or directives therefore creates no domain, and nothing is written for it.
  void use_default_domain() {
    if (current_domain == nullptr) {
      current_domain = new_domain(MESSAGE_DOMAIN_DEFAULT, add_mo_suffix(MESSAGE_DOMAIN_DEFAULT));
      domain = current_domain->domain_name;
      mlp = current_domain->messages;
    }
  }

  // The lean road keeps none of the parser's strings: it copies what it
  // keeps into the domain's arena.
  void directive_message_ref(const std::string *msgctxt, const std::string &msgid,
                             const source_position &msgid_pos, const std::string *msgid_plural,
                             const std::string &msgstr, const source_position &msgstr_pos,
                             const std::string *prev_msgctxt, const std::string *prev_msgid,
                             const std::string *prev_msgid_plural, bool force_fuzzy,
                             bool obsolete) override {
    // The domain comes first, because add_lean uses the current domain's catalog without a test.
    // add_lean also reads the reader's is_fuzzy, is_format and range, so the pending state is
    // reset only after it.
    use_default_domain();
    add_lean(msgctxt, msgid, msgid_pos, msgid_plural, msgstr, force_fuzzy, obsolete);
    reset_pending();
  }

  // Keys with a context are hashed whole only once they are staged; they
  // are rare enough to go without.  Before the first entry there is no
  // domain yet, and making one here would make it for a bad entry too.
  void message_key_read(const std::string *msgctxt, const std::string &msgid,
                        bool obsolete) override {
    if (current_domain == nullptr || current_domain->lean == nullptr) return;
    // Obsolete entries are looked up in a table of their own, so fetching a slot of the kept one
    // would be wasted. An old prefetch has to be dropped there: stage_key recognises it by the
    // address and length of the msgid, and a parser buffer reused for another msgid of the same
    // length would pass for the earlier one and get its hash.
    if (msgctxt == nullptr && !obsolete)
      current_domain->lean->prefetch_kept(msgid);
    else
      current_domain->lean->forget_prefetch();
  }

  // What add_message and frob_new_message do with a record, done with the
  // strings laid into the domain's arena: the same diagnostics, counts and
  // choices, in the same order.
  void add_lean(const std::string *msgctxt, const std::string &msgid,
                const source_position &msgid_pos, const std::string *msgid_plural,
                const std::string &msgstr, bool force_fuzzy, bool obsolete) {
    // Requires a domain made on the lean road. read_catalog_file_pocompile sets
    // strings_by_reference from the same lean_road that new_domain looks at, so the two agree.
    lean_catalog &c = *current_domain->lean;
    // An entry takes some 100 bytes of PO text at least.
    c.expected_more = lean_input_size / 96;
    // The key goes into the arena before it is known to be wanted, since the lookups compare keys
    // in that joined form. A path that does not keep the key must unstage it before anything else
    // is laid into the arena, because unstage simply moves the arena's top back to the start of
    // the key.
    lean_key k = c.stage_key(msgctxt, msgid);
    if (obsolete) {
      // 0 means that the key was new and has been recorded. It must then stay in the arena,
      // because the record points at its bytes. An obsolete entry is compared neither with the
      // kept messages nor counted, so the same key may occur once obsolete and once live.
      size_t first = c.find_or_add_obsolete(k, msgid_pos.line_number);
      if (first != 0) {
        c.unstage(k);
        report_duplicate(msgid_pos, source_position{msgid_pos.file_name, first});
      }
      return;
    }
    long kept = c.find_kept(k);
    // Comes before the choice of what to set aside, so even an untranslated or fuzzy entry is an
    // error when its key is already kept. An entry that was set aside is not in the table, and a
    // later one with the same key is accepted.
    if (kept >= 0) {
      c.unstage(k);
      report_duplicate(msgid_pos,
                       source_position{c.file_name_of(size_t(kept)), c.infos[size_t(kept)].line});
      return;
    }
    bool fuzzy = is_fuzzy || force_fuzzy;
    bool header = !msgctxt && msgid.empty();
    // The plural forms share one string, separated by NUL bytes. A leading NUL thus means that the
    // first form is empty, even though the string as a whole is not.
    bool untranslated = msgstr.empty() || msgstr[0] == '\0';
    // A header is kept although it is fuzzy, because it names the charset and the plural formula
    // that the other messages depend on; an empty header gets no such exception. An entry that is
    // both fuzzy and untranslated is counted below as untranslated only.
    if ((!include_untranslated && untranslated) || (!include_fuzzies && fuzzy && !header)) {
      if (check_compatibility)
        note_ignored_entry(msgid_pos.file_name.c_str(), msgid_pos.line_number, untranslated);
      if (untranslated)
        msgs_untranslated++;
      else
        msgs_fuzzy++;
      c.unstage(k);
      return;
    }
    if (header) {
      // The header is held in two forms: this record, for the checks that read its fields, and an
      // ordinary message added by keep below, which is what the writer sees. A change made to only
      // one of them would let the checks and the output disagree.
      has_header_entry = true;
      if (!fuzzy) has_nonfuzzy_header_entry = true;
      if (c.header == nullptr) {
        c.header = message_alloc(std::nullopt, std::string(), std::nullopt, msgstr.data(),
                                 msgstr.size(), msgid_pos);
        c.header->is_fuzzy = fuzzy;
        std::copy(std::begin(is_format), std::end(is_format), std::begin(c.header->is_format));
        c.header->range = range;
      }
    } else if (fuzzy) {
      msgs_fuzzy++;
    } else {
      msgs_translated++;
    }
    // From here on the staged key belongs to the catalog and must not be unstaged. The msgstr and
    // the plural msgid are copied into the arena behind it, so the parser may reuse its strings
    // afterwards.
    c.keep(k, msgid_plural, msgstr, msgid_pos.file_name, msgid_pos.line_number, is_format, range);
  }

  static void report_duplicate(const source_position &pos, const source_position &first) {
    // One fault, shown at both places.
    po_gram_error_at_line(&pos, _("duplicate message definition"));
    // Taking one off error_count makes the pair count as a single error. When the first call has
    // ended the parse, the second place is not shown and there is nothing to take back.
    if (!po_parse_aborted) {
      po_gram_error_at_line(&first, _("this is the location of the first definition"));
      error_count--;
    }
  }

  void add_message(std::optional<std::string> msgctxt, std::string msgid, source_position msgid_pos,
                   std::optional<std::string> msgid_plural, std::string msgstr,
                   const source_position &msgstr_pos, std::optional<std::string> prev_msgctxt,
                   std::optional<std::string> prev_msgid,
                   std::optional<std::string> prev_msgid_plural, bool force_fuzzy,
                   bool obsolete) override {
    // Must precede the base class call: for an input that starts without a domain, mlp is null
    // until the default domain is made or a directive names one.
    use_default_domain();
    default_catalog_reader::add_message(
        std::move(msgctxt), std::move(msgid), std::move(msgid_pos), std::move(msgid_plural),
        std::move(msgstr), std::move(msgstr_pos), std::move(prev_msgctxt), std::move(prev_msgid),
        std::move(prev_msgid_plural), force_fuzzy, obsolete);
  }

  // The general road's counterpart of add_lean, making the same choices on a message record; a
  // change to one needs the same change in the other, or the two roads would count and keep
  // different entries. Entries that were obsolete in the input are left uncounted.
  void frob_new_message(message *mp, const source_position &msgid_pos,
                        const source_position &msgstr_pos) override {
    if (mp->obsolete) return;
    bool untranslated = mp->msgstr.empty() || mp->msgstr[0] == '\0';
    if ((!include_untranslated && untranslated) ||
        (!include_fuzzies && mp->is_fuzzy && !mp->is_header())) {
      if (check_compatibility)
        note_ignored_entry(mp->pos.file_name.c_str(), mp->pos.line_number, untranslated);
      if (untranslated)
        msgs_untranslated++;
      else
        msgs_fuzzy++;
      // Only marks the entry. remove_obsolete_entries takes it out of the list once reading is
      // over, together with those that were obsolete from the start.
      mp->obsolete = true;
    } else if (mp->is_header()) {
      has_header_entry = true;
      if (!mp->is_fuzzy) has_nonfuzzy_header_entry = true;
    } else if (mp->is_fuzzy) {
      msgs_fuzzy++;
    } else {
      msgs_translated++;
    }
  }
};

// Reads one input into the current domain or, when there is none, into the domains that its
// directives and entries bring up. The reader is discarded afterwards, while the domains stay in
// the global list and gather messages from input to input.
static void read_catalog_file_pocompile(const char *file_name, catalog_input_format_ty syntax) {
  std::string real_name;
  FILE *fp = open_catalog_file(file_name, &real_name, true);
  pocompile_reader *reader = new pocompile_reader;
  // Ordinary comments are of no use in a compiled catalog. The special ones still have to come
  // through, because the fuzzy mark arrives in one of them.
  reader->handle_comments = false;
  // No output format holds references.
  reader->handle_filepos_comments = false;
  reader->only_special_comments = true;
  reader->allow_domain_directives = true;
  reader->allow_duplicates = false;
  reader->allow_duplicates_if_same_msgstr = false;
  // Chooses the way entries arrive: by reference through directive_message_ref for the lean road,
  // or as owned strings through add_message. It must match the road the domains were made for,
  // since add_lean relies on their lean catalog.
  reader->strings_by_reference = lean_road;
  reader->file_name = real_name;
  reader->mdlp = nullptr;
  // With an output file the domain is there before the first input. Without one the reader starts
  // with a null list, and set_domain or use_default_domain fills it in later.
  if (current_domain != nullptr) {
    reader->domain = current_domain->domain_name;
    reader->mlp = current_domain->messages;
  } else {
    reader->domain = "";
    reader->mlp = nullptr;
  }
  // Obsolete entries are never written, but they are asked for so that duplicates among them can
  // be reported.
  po_lex_pass_obsolete_entries(true);
  // Obsolete entries are duplicates only within one input.
  for (pocompile_domain *d = domain_list; d != nullptr; d = d->next)
    if (d->lean != nullptr) d->lean->forget_obsolete();
  struct stat st;
  // The size only serves as an estimate for the catalog's growth: a regular file of 960000 bytes
  // makes add_lean expect 960000 / 96 = 10000 more messages. A failed fstat, a pipe or a terminal
  // gives 0.
  lean_input_size = fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode) ? size_t(st.st_size) : 0;
  catalog_reader_parse(reader, fp, real_name.c_str(), file_name, syntax);
  delete reader;
  if (fp != stdin) fclose(fp);
}

// The entries set aside are taken out of the list and kept until the
// process ends: freeing them one by one would cost time for nothing.  The
// vector itself is never destroyed, so that they stay reachable to the end.
static std::vector<message *> *const set_aside_entries = new std::vector<message *>;
// The pointers are saved first, because after the removal the list no longer leads to these
// messages.
static void remove_obsolete_entries(message_list *mlp) {
  for (message *mp : mlp->items)
    if (!is_nonobsolete(mp)) set_aside_entries->push_back(mp);
  message_list_remove_if_not(mlp, is_nonobsolete);
}

// A language's catalog in desktop bulk mode: read like an input, in a
// domain of its own that is forgotten at once, and checked.
static message_list *read_desktop_language(const char *file_name) {
  // The name is the same for each language, and new_domain would hand back an existing domain of
  // that name. The list is therefore emptied again below; without that, the next language would be
  // read into the messages of this one.
  current_domain = new_domain(output_file_name, output_file_name);
  read_catalog_file_pocompile(file_name, input_format_po);
  pocompile_domain *d = current_domain;
  message_list *mlp = d->messages;
  // Deleting the domain leaves the message list alone, as the struct holds only a plain pointer to
  // it. There is no lean catalog to free either: bulk mode runs before main can turn lean_road on.
  delete d;
  domain_list = current_domain = nullptr;

  remove_obsolete_entries(mlp);

  int nerrors = check_message_list(mlp, false, false, true, check_format_strings, check_header,
                                   check_compatibility, check_accelerators, accelerator_char);
  if (nerrors > 0) {
    error(0, 0, libmoro_ntralato("found %d fatal error", "found %d fatal errors", nerrors),
          nerrors);
    // On failure the list is freed here and null tells the caller so; on success the list passes
    // to the caller.
    message_list_free(mlp, 0);
    return nullptr;
  }
  return mlp;
}

int main(int argc, char **argv) {
  // A diagnostic goes out whole, in one write instead of one per piece: the
  // checks of a large catalog may print hundreds of thousands.  Every one
  // ends its line, so nothing waits in the buffer when another writer (a
  // signal handler, a child, standard output) comes next.
  static char stderr_buffer[8192];
  // Has to come before anything is written to the stream, since setvbuf may only be used ahead of
  // other operations on it.
  setvbuf(stderr, stderr_buffer, _IOLBF, sizeof stderr_buffer);
  program_start(argv, PACKAGE, PROGSTART_PROGNAME_HOOK | PROGSTART_PARSNIK);
  // Makes error_at_line drop a diagnostic for the same file and line as the one before it.
  error_one_per_line = 1;
  exit_status = EXIT_SUCCESS;

  bool do_help = false, do_version = false;
  int optchar;
  // Most cases only record what was asked, and combinations are judged after the loop, so options
  // may come in any order; where two set the same variable, the last one wins. The double colon
  // after k makes its argument optional, and it must then be attached: -kWORD, not -k WORD.
  while ((optchar = getopt_long(argc, argv, "a:cCd:D:fhjk::l:o:Pr:vV", long_options, nullptr)) !=
         EOF) {
    switch (optchar) {
      case 0:
        break;  // a flag set by getopt_long itself
      case 'a':
        alignment = parse_alignment(optarg);
        break;
      case 'c':
        check_domain = true;
        check_format_strings = true;
        check_header = true;
        break;
      case 'C':
        check_compatibility = true;
        break;
      case 'd':
        java_class_directory = optarg;
        csharp_base_directory = optarg;
        tcl_base_directory = optarg;
        desktop_base_directory = optarg;
        break;
      case 'D':
        dir_list_append(optarg);
        break;
      case 'f':
        include_fuzzies = true;
        break;
      case 'h':
        do_help = true;
        break;
      case 'j':
        java_mode = true;
        break;
      case 'k':
        if (optarg == nullptr) {
          desktop_default_keywords = false;
        } else {
          if (desktop_keywords.table == nullptr) {
            hash_init(&desktop_keywords, 100);
            desktop_default_keywords = false;
          }
          desktop_add_keyword(&desktop_keywords, optarg, false);
        }
        break;
      case 'l':
        java_locale_name = optarg;
        csharp_locale_name = optarg;
        tcl_locale_name = optarg;
        desktop_locale_name = optarg;
        break;
      case 'o':
        output_file_name = optarg;
        break;
      case 'P':
        input_syntax = input_format_properties;
        break;
      case 'r':
        java_resource_name = optarg;
        csharp_resource_name = optarg;
        break;
      case 'v':
        verbose++;
        break;
      case 'V':
        do_version = true;
        break;
      case OPT_CHECK_ACCELERATORS:
        check_accelerators = true;
        if (optarg != nullptr) {
          // The argument must be exactly one byte: "&" is accepted, while "&&" and an empty string
          // are refused. The cast matters because ispunct is undefined for negative values, which
          // a plain char may hold for bytes from 0x80 up.
          if (optarg[0] != '\0' && ispunct((unsigned char)optarg[0]) && optarg[1] == '\0')
            accelerator_char = optarg[0];
          else
            error(EXIT_FAILURE, 0, _("the argument to %s should be a single punctuation character"),
                  "--check-accelerators");
        }
        break;
      case OPT_CHECK_DOMAIN:
        check_domain = true;
        break;
      case OPT_CHECK_FORMAT:
        check_format_strings = true;
        break;
      case OPT_CHECK_HEADER:
        check_header = true;
        break;
      case OPT_CSHARP:
        csharp_mode = true;
        break;
      case OPT_CSHARP_RESOURCES:
        csharp_resources_mode = true;
        break;
      case OPT_DESKTOP:
        desktop_mode = true;
        break;
      case OPT_ENDIANNESS: {
        bool big;
        if (strcmp(optarg, "big") == 0)
          big = true;
        else if (strcmp(optarg, "little") == 0)
          big = false;
        else
          error(EXIT_FAILURE, 0, _("invalid endianness: %s"), optarg);
        // The setting is relative to the machine: on a little-endian one, "little" gives false and
        // "big" gives true. A word other than these two has already ended the process in error, so
        // big is set by now.
        byteswap = big != machine_is_big_endian();
        break;
      }
      case OPT_JAVA2:
        java_mode = true;
        assume_java2 = true;
        break;
      case OPT_NO_HASH:
        no_hash_table = true;
        break;
      case OPT_QT:
        qt_mode = true;
        break;
      case OPT_SOURCE:
        java_output_source = true;
        break;
      case OPT_STRICT:
        strict_uniforum = true;
        break;
      case OPT_STRINGTABLE_INPUT:
        input_syntax = input_format_stringtable;
        break;
      case OPT_TCL:
        tcl_mode = true;
        break;
      case OPT_TEMPLATE:
        desktop_template_name = optarg;
        break;
      case OPT_USE_UNTRANSLATED:
        include_untranslated = true;
        break;
      // getopt_long has by then printed what is wrong with the option.
      default:
        usage(EXIT_FAILURE);
    }
  }

  // Both requests are answered before the arguments are checked, so they work without an input
  // file. When both are given, the version wins.
  if (do_version) {
    print_version_notice(PACKAGE, "1995-2026", "Written by %s.\n",
                         {proper_name("the tralato-tools developers")});
    exit(EXIT_SUCCESS);
  }
  if (do_help) usage(EXIT_SUCCESS);

  // --desktop together with -d means bulk mode, where the catalogs are found through the
  // directory. That reverses the rule on input files: none may be named, while elsewhere at least
  // one must be.
  bool desktop_bulk = desktop_mode && desktop_base_directory != nullptr;
  if (optind == argc && !desktop_bulk) {
    error(0, 0, _("no input file given"));
    usage_hint(EXIT_FAILURE);
  }
  if (optind < argc && desktop_bulk) {
    error(0, 0, _("no input file should be given if %s and %s are specified"), "--desktop", "-d");
    usage_hint(EXIT_FAILURE);
  }

  {
    // The two arrays run in parallel and the count is given by hand, so a new mode has to be added
    // to both and the 6 raised. The tests in set_domain and for lean_road list the modes as well.
    static const char *const mode_names[] = {"--java", "--csharp", "--csharp-resources",
                                             "--tcl",  "--qt",     "--desktop"};
    const bool modes[] = {java_mode, csharp_mode, csharp_resources_mode,
                          tcl_mode,  qt_mode,     desktop_mode};
    check_exclusive_modes(mode_names, modes, 6);
  }

  if (java_mode) {
    if (output_file_name != nullptr)
      error(EXIT_FAILURE, 0, _("%s and %s are mutually exclusive"), "--java", "--output-file");
    if (java_class_directory == nullptr) {
      error(0, 0, _("%s requires a \"-d directory\" specification"), "--java");
      usage_hint(EXIT_FAILURE);
    }
  } else if (csharp_mode || tcl_mode) {
    // The modes are known to be exclusive here, so testing csharp_mode alone tells which of the
    // two options to name.
    const char *opt = csharp_mode ? "--csharp" : "--tcl";
    if (output_file_name != nullptr)
      error(EXIT_FAILURE, 0, _("%s and %s are mutually exclusive"), opt, "--output-file");
    require_locale_and_directory(opt, csharp_mode ? csharp_locale_name : tcl_locale_name,
                                 csharp_mode ? csharp_base_directory : tcl_base_directory);
  } else if (desktop_mode) {
    if (desktop_template_name == nullptr) {
      error(0, 0, _("%s requires a \"--template template\" specification"), "--desktop");
      usage_hint(EXIT_FAILURE);
    }
    if (output_file_name == nullptr) {
      error(0, 0, _("%s requires a \"-o file\" specification"), "--desktop");
      usage_hint(EXIT_FAILURE);
    }
    // -l names the one language of a single catalog, while -d asks for bulk mode, which handles a
    // language at a time by itself. After this test and the next, exactly one of the two is set.
    if (desktop_base_directory != nullptr && desktop_locale_name != nullptr)
      error(EXIT_FAILURE, 0, _("%s and %s are mutually exclusive in %s"), "-d", "-l", "--desktop");
    if (desktop_base_directory == nullptr && desktop_locale_name == nullptr) {
      error(0, 0, _("%s requires a \"-l locale\" specification"), "--desktop");
      usage_hint(EXIT_FAILURE);
    }
  } else {
    // Reached for MO, C# resources and Qt output. Testing the Java variables is enough for all of
    // them, because -r, -l and -d set these along with the variables of the other modes.
    refuse_resource_and_locale(java_resource_name, java_locale_name);
    if (java_class_directory != nullptr) {
      error(0, 0, _("%s is only valid with %s, %s or %s"), "-d", "--java", "--csharp", "--tcl");
      usage_hint(EXIT_FAILURE);
    }
  }

  if (desktop_mode && desktop_default_keywords) {
    if (desktop_keywords.table == nullptr) hash_init(&desktop_keywords, 100);
    desktop_add_default_keywords(&desktop_keywords);
  }

  if (desktop_bulk) {
    // read_desktop_language is handed over as the callback that loads and checks one catalog. Bulk
    // mode ends the process here, so none of the domain handling below applies to it.
    exit_status =
        pocompile_desktop_bulk(desktop_base_directory, desktop_template_name, &desktop_keywords,
                               output_file_name, read_desktop_language);
    if (desktop_keywords.table != nullptr) hash_destroy(&desktop_keywords);
    exit(exit_status);
  }

  // For tests that compare the two roads: POCOMPILE_ROAD=general keeps
  // message records for MO output too.
  const char *road = getenv("POCOMPILE_ROAD");
  // Must be settled before the first domain and reader are made, as both depend on it. Each output
  // mode has to be ruled out here, because the other writers take the message records, which the
  // lean road does not fill.
  lean_road = !java_mode && !csharp_mode && !csharp_resources_mode && !tcl_mode && !qt_mode &&
              !desktop_mode && input_syntax == input_format_po &&
              !(road != nullptr && strcmp(road, "general") == 0);

  // This one domain collects all inputs. Its name is the argument as given, while its file name
  // may gain a ".mo" in strict mode: "-o de --strict" writes "de.mo". C# resources and Qt files
  // are exempt, being of other formats.
  if (output_file_name != nullptr) {
    std::string file_name = output_file_name;
    if (strict_uniforum && !csharp_resources_mode && !qt_mode) file_name = add_mo_suffix(file_name);
    current_domain = new_domain(output_file_name, file_name);
  }

  for (int i = optind; i < argc; i++) {
    // Keeps the domain chosen in one input from carrying over into the next. The domains
    // themselves stay listed, so two inputs that name the same domain, or both use the default
    // one, are still merged into one output.
    if (output_file_name == nullptr) current_domain = nullptr;
    read_catalog_file_pocompile(argv[i], input_syntax);
  }

  // Waits until all inputs are read, since several may have added to one domain. The lean road has
  // nothing to remove: it never kept the entries it set aside.
  for (pocompile_domain *d = domain_list; d != nullptr; d = d->next)
    if (!lean_road) remove_obsolete_entries(d->messages);

  {
    // Errors are summed over all domains and reported as one total. They make the run end in
    // failure but do not stop it: the outputs are still written below.
    int nerrors = 0;
    for (pocompile_domain *d = domain_list; d != nullptr; d = d->next)
      nerrors += lean_road
                     ? d->lean->check(true, check_format_strings, check_header, check_compatibility,
                                      check_accelerators, accelerator_char)
                     : check_message_list(d->messages, false, false, true, check_format_strings,
                                          check_header, check_compatibility, check_accelerators,
                                          accelerator_char);
    if (nerrors > 0) {
      error(0, 0, libmoro_ntralato("found %d fatal error", "found %d fatal errors", nerrors),
            nerrors);
      exit_status = EXIT_FAILURE;
    }
  }

  // Properties and .strings input is read as UTF-8; a PO catalog names its
  // charset in its header.
  const char *canon_encoding = input_syntax == input_format_po ? nullptr : po_charset_utf8;
  // A writer that fails only marks the exit status, and the remaining domains still get their
  // turn; a later success does not clear the mark. At most one mode is set, so the order of these
  // branches matters only at the end, where MO output is what remains.
  for (pocompile_domain *d = domain_list; d != nullptr; d = d->next) {
    if (java_mode) {
      if (msgdomain_write_java(d->messages, canon_encoding, java_resource_name, java_locale_name,
                               java_class_directory, assume_java2, java_output_source,
                               verbose > 0) != 0)
        exit_status = EXIT_FAILURE;
    } else if (csharp_mode) {
      if (msgdomain_write_csharp(d->messages, canon_encoding, csharp_resource_name,
                                 csharp_locale_name, csharp_base_directory, verbose > 0) != 0)
        exit_status = EXIT_FAILURE;
    } else if (csharp_resources_mode) {
      if (msgdomain_write_csharp_resources(d->messages, canon_encoding, d->domain_name.c_str(),
                                           d->file_name.c_str(), verbose > 0) != 0)
        exit_status = EXIT_FAILURE;
    } else if (tcl_mode) {
      if (msgdomain_write_tcl(d->messages, canon_encoding, tcl_locale_name, tcl_base_directory) !=
          0)
        exit_status = EXIT_FAILURE;
    } else if (qt_mode) {
      if (msgdomain_write_qt(d->messages, canon_encoding, d->domain_name.c_str(),
                             d->file_name.c_str()) != 0)
        exit_status = EXIT_FAILURE;
    } else if (desktop_mode) {
      if (msgdomain_write_desktop(d->messages, canon_encoding, desktop_locale_name,
                                  desktop_template_name, &desktop_keywords,
                                  d->file_name.c_str()) != 0)
        exit_status = EXIT_FAILURE;
    } else if (lean_road) {
      // This writer takes the catalog's own vector, whose entries are views into the arena, so the
      // catalog has to outlive the call.
      if (msgdomain_write_mo_messages(d->lean->messages, d->domain_name.c_str(),
                                      d->file_name.c_str()) != 0)
        exit_status = EXIT_FAILURE;
    } else if (msgdomain_write_mo(d->messages, d->domain_name.c_str(), d->file_name.c_str()) != 0) {
      exit_status = EXIT_FAILURE;
    }
    // The messages stay until exit: the process ends right after writing.
  }
  if (desktop_mode && desktop_keywords.table != nullptr) hash_destroy(&desktop_keywords);

  if (verbose || do_statistics) {
    // verbose counts the -v options and do_statistics is 0 or 1. A single -v or --statistics gives
    // 1 and prints the bare counts; -vv, or -v with --statistics, gives 2 and puts the input names
    // in front, joined by commas.
    if (verbose + do_statistics > 1 && optind < argc) {
      std::string names;
      for (int i = optind; i < argc; i++) {
        if (i > optind) names += ", ";
        names += argv[i];
      }
      fprintf(stderr, _("%s: "), names.c_str());
    }
    // The translated count is printed even when it is 0, the others only when they are not. Counts
    // of 5, 0 and 2 give "5 translated messages, 2 untranslated messages." on standard error,
    // which leaves standard output free for a catalog.
    fprintf(stderr,
            libmoro_ntralato("%d translated message", "%d translated messages", msgs_translated),
            msgs_translated);
    if (msgs_fuzzy > 0)
      fprintf(stderr,
              libmoro_ntralato(", %d fuzzy translation", ", %d fuzzy translations", msgs_fuzzy),
              msgs_fuzzy);
    if (msgs_untranslated > 0)
      fprintf(stderr,
              libmoro_ntralato(", %d untranslated message", ", %d untranslated messages",
                               msgs_untranslated),
              msgs_untranslated);
    fputs(".\n", stderr);
  }

  exit(exit_status);
}
