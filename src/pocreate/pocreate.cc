// pocreate: the first translation catalog of a language, made from a
// template, its header filled from the user's environment.
#include <dirent.h>
#include <errno.h>
#include <error.h>
#include <getopt.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config.h"
#include "lib/error-progname.h"
#include "lib/localename.h"
#include "lib/progname.h"
#include "lib/progstart.h"
#include "lib/propername.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/message.h"
#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/write-catalog.h"
#include "src/common/plural-count.h"
#include "src/common/usage-lines.h"
#include "src/pocreate/fill-header.h"
#include "src/pocreate/localealias.h"

// Locales whose catalog is named after the bare language, the territory
// being the language's main one.  Compared exactly.
static const char *const principal_territory_locales[] = {
    "ace_ID", "af_ZA",  "ak_GH",  "am_ET",  "an_ES",  "ang_GB", "arn_CL", "as_IN",  "ast_ES",
    "av_RU",  "awa_IN", "az_AZ",  "ban_ID", "be_BY",  "bej_SD", "bem_ZM", "bg_BG",  "bho_IN",
    "bik_PH", "bin_NG", "bm_ML",  "bn_IN",  "bo_CN",  "br_FR",  "bs_BA",  "bug_ID", "ca_ES",
    "ce_RU",  "ceb_PH", "co_FR",  "cr_CA",  "cs_CZ",  "csb_PL", "cy_GB",  "da_DK",  "de_DE",
    "din_SD", "doi_IN", "dsb_DE", "dv_MV",  "dz_BT",  "ee_GH",  "el_GR",  "es_ES",  "et_EE",
    "fa_IR",  "fi_FI",  "fil_PH", "fj_FJ",  "fo_FO",  "fon_BJ", "fr_FR",  "fur_IT", "fy_NL",
    "ga_IE",  "gd_GB",  "gon_IN", "gsw_CH", "gu_IN",  "he_IL",  "hi_IN",  "hil_PH", "hr_HR",
    "hsb_DE", "ht_HT",  "hu_HU",  "hy_AM",  "id_ID",  "ig_NG",  "ii_CN",  "ilo_PH", "is_IS",
    "it_IT",  "ja_JP",  "jab_NG", "jv_ID",  "ka_GE",  "kab_DZ", "kaj_NG", "kam_KE", "kmb_AO",
    "kcg_NG", "kdm_NG", "kg_CD",  "kk_KZ",  "kl_GL",  "km_KH",  "kn_IN",  "ko_KR",  "kok_IN",
    "kr_NG",  "kru_IN", "lg_UG",  "li_BE",  "lo_LA",  "lt_LT",  "lu_CD",  "lua_CD", "luo_KE",
    "lv_LV",  "mad_ID", "mag_IN", "mai_IN", "mak_ID", "man_ML", "men_SL", "mg_MG",  "mi_NZ",
    "min_ID", "mk_MK",  "ml_IN",  "mn_MN",  "mni_IN", "mos_BF", "mr_IN",  "ms_MY",  "mt_MT",
    "mwr_IN", "my_MM",  "na_NR",  "nah_MX", "nap_IT", "nb_NO",  "nds_DE", "ne_NP",  "nl_NL",
    "nn_NO",  "no_NO",  "nr_ZA",  "nso_ZA", "nym_TZ", "nyn_UG", "oc_FR",  "oj_CA",  "or_IN",
    "pa_IN",  "pag_PH", "pam_PH", "pap_AN", "pbb_CO", "pl_PL",  "ps_AF",  "pt_PT",  "raj_IN",
    "rm_CH",  "rn_BI",  "ro_RO",  "ru_RU",  "sa_IN",  "sah_RU", "sas_ID", "sat_IN", "sc_IT",
    "scn_IT", "sg_CF",  "shn_MM", "si_LK",  "sid_ET", "sk_SK",  "sl_SI",  "smn_FI", "sms_FI",
    "so_SO",  "sq_AL",  "sr_RS",  "sr_YU",  "srr_SN", "suk_TZ", "sus_GN", "sv_SE",  "te_IN",
    "tem_SL", "tet_ID", "tg_TJ",  "th_TH",  "tiv_NG", "tk_TM",  "tl_PH",  "to_TO",  "tr_TR",
    "tum_MW", "ug_CN",  "uk_UA",  "umb_AO", "ur_PK",  "uz_UZ",  "ve_ZA",  "vi_VN",  "wa_BE",
    "wal_ET", "war_PH", "wen_DE", "yao_MW", "zap_MX"};

// Values above CHAR_MAX cannot equal an option letter, so one switch in main can handle the short
// options and these long-only ones together.
enum {
  OPT_COLOR = CHAR_MAX + 1,
  OPT_NO_TRANSLATOR,
  OPT_NO_WRAP,
  OPT_STRINGTABLE_INPUT,
  OPT_STRINGTABLE_OUTPUT,
  OPT_STYLE
};

// The flag fields are null, so getopt_long returns the last field, and --input and -i reach the
// same case. The zero row ends the table and must stay last.
static const struct option long_options[] = {
    {"color", optional_argument, nullptr, OPT_COLOR},
    {"help", no_argument, nullptr, 'h'},
    {"input", required_argument, nullptr, 'i'},
    {"locale", required_argument, nullptr, 'l'},
    {"no-translator", no_argument, nullptr, OPT_NO_TRANSLATOR},
    {"no-wrap", no_argument, nullptr, OPT_NO_WRAP},
    {"output-file", required_argument, nullptr, 'o'},
    {"properties-input", no_argument, nullptr, 'P'},
    {"properties-output", no_argument, nullptr, 'p'},
    {"stringtable-input", no_argument, nullptr, OPT_STRINGTABLE_INPUT},
    {"stringtable-output", no_argument, nullptr, OPT_STRINGTABLE_OUTPUT},
    {"style", required_argument, nullptr, OPT_STYLE},
    {"version", no_argument, nullptr, 'V'},
    {"width", required_argument, nullptr, 'w'},
    {nullptr, 0, nullptr, 0}};

// Prints to standard output and returns, so main has to exit itself. An option added to
// long_options has to be described here by hand.
static void usage() {
  printf(_("Usage: %s [OPTION]\n"), program_name);
  printf("\n");
  printf(
      _("Creates a new PO file, initializing the meta information with values from the\n"
        "user's environment.\n"));
  printf("\n");
  printf(_("Mandatory arguments to long options are mandatory for short options too.\n"));
  printf("\n");
  printf(_("Input file location:\n"));
  printf(_("  -i, --input=INPUTFILE       input POT file\n"));
  printf(
      _("If no input file is given, the current directory is searched for the POT file.\n"
        "If it is -, standard input is read.\n"));
  printf("\n");
  printf(_("Output file location:\n"));
  printf(_("  -o, --output-file=FILE      write output to specified PO file\n"));
  printf(
      _("If no output file is given, it depends on the --locale option or the user's\n"
        "locale setting.  If it is -, the results are written to standard output.\n"));
  printf("\n");
  print_input_syntax_usage(false);
  printf("\n");
  printf(_("Output details:\n"));
  printf(_("  -l, --locale=LL_CC          set target locale\n"));
  printf(_("      --no-translator         assume the PO file is automatically generated\n"));
  printf(
      _("      --color                 use colors and other text attributes always\n"
        "      --color=WHEN            use colors and other text attributes if WHEN.\n"
        "                              WHEN may be 'always', 'never', 'auto', or 'html'.\n"));
  printf(_("      --style=STYLEFILE       specify CSS style rule file for --color\n"));
  printf(_("  -p, --properties-output     write out a Java .properties file\n"));
  printf(_("      --stringtable-output    write out a NeXTstep/Veltana .strings file\n"));
  printf(_("  -w, --width=NUMBER          set output page width\n"));
  printf(
      _("      --no-wrap               do not break long message lines, longer than\n"
        "                              the output page width, into several lines\n"));
  printf("\n");
  printf(_("Informative output:\n"));
  printf(_("  -h, --help                  display this help and exit\n"));
  printf(_("  -V, --version               output version information and exit\n"));
  printf("\n");
  print_bug_report_line();
}

// The attribute is true only as long as usage_hint does not return for EXIT_FAILURE; find_pot
// relies on that and goes on as if control never came back. TEXT is handed on as a heap copy, so
// literals and translated strings both fit.
[[noreturn]] static void usage_error_text(const char *text) {
  multiline_error(xstrdup(""), xstrdup(text));
  usage_hint(EXIT_FAILURE);
}

// The only template of the current directory.
static std::string find_pot() {
  // A directory that cannot be opened leaves dirp null and count at zero, so the run ends with the
  // message about no template, not with a read error.
  DIR *dirp = opendir(".");
  std::string found;
  int count = 0;
  if (dirp != nullptr) {
    for (;;) {
      // readdir returns null both at the end and on failure and changes errno only on failure.
      // Without the reset, a value left by an earlier call would pass for a read error.
      errno = 0;
      struct dirent *dp = readdir(dirp);
      if (dp == nullptr) {
        if (errno != 0) error(EXIT_FAILURE, errno, _("error reading current directory"));
        break;
      }
      size_t len = strlen(dp->d_name);
      // "a.pot" has length 5 and counts; a file named just ".pot" has length 4 and does not. The
      // length test comes first so that memcmp never starts before the name.
      if (len >= 5 && memcmp(dp->d_name + len - 4, ".pot", 4) == 0) {
        if (++count > 1)
          usage_error_text(
              _("Found more than one .pot file.\n"
                "Please specify the input .pot file through the --input option.\n"));
        found = dp->d_name;
      }
    }
    if (closedir(dirp) != 0) error(EXIT_FAILURE, errno, _("error reading current directory"));
  }
  if (count == 0)
    usage_error_text(
        _("Found no .pot file in the current directory.\n"
          "Please specify the input .pot file through the --input option.\n"));
  return found;
}

// The locale without its codeset, or the bare language when the territory
// is the language's main one: de_DE.UTF-8 gives de, de_AT.UTF-8 de_AT.
static std::string catalogname_for_locale(const std::string &locale) {
  std::string name = locale;
  size_t dot = name.find('.');
  if (dot != std::string::npos) {
    // A modifier after the codeset is kept: de_DE.UTF-8@euro has its dot at 5 and its '@' at 11,
    // so six characters go and de_DE@euro remains. If neither '_' nor '@' follows the dot, the
    // rest of the name goes.
    size_t end = name.find_first_of("_@", dot + 1);
    name.erase(dot, end == std::string::npos ? std::string::npos : end - dot);
  }
  // The whole remaining name must match, so de_DE@euro stays as it is, and so does de_AT, which
  // has no row. Several rows may share a language: sr_RS and sr_YU both give sr.
  for (const char *row : principal_territory_locales)
    if (name == row) return name.substr(0, name.find('_'));
  return name;
}

// For a plain "de" find_first_of yields npos, which substr takes as "up to the end", so the locale
// comes back whole.
static std::string language_of_locale(const std::string &locale) {
  return locale.substr(0, locale.find_first_of("_.@"));
}

// Untranslated plural messages get the target language's number of forms.
static void update_msgstr_plurals(msgdomain_list *mdlp) {
  for (msgdomain *mdp : mdlp->items) {
    // The header is the message with an empty msgid and no context. It is looked up in each
    // domain, so the count of one domain does not affect another.
    const message *header = message_list_search(mdp->messages, nullptr, "");
    unsigned long nplurals = get_plural_count(header != nullptr ? header->msgstr.c_str() : nullptr);
    // With a count of zero the assign below would store an empty string; one leaves room for a
    // single form.
    if (nplurals == 0) nplurals = 1;
    for (message *mp : mdp->messages->items) {
      if (!mp->msgid_plural) continue;
      // msgstr holds the plural forms one after another, each ended by a null byte. Any other byte
      // means that some form already has text, and the message is left alone. An empty msgstr
      // passes the test and is filled.
      if (mp->msgstr.find_first_not_of('\0') != std::string::npos) continue;
      // For three forms this stores three null bytes, which read as three empty strings, one per
      // form.
      mp->msgstr.assign(nplurals, '\0');
    }
  }
}

// The catalog lives until the program ends.
__attribute__((used)) static msgdomain_list *result_catalog;

// The options, the template name, the locale and the output name are settled before the catalog is
// read, so a bad call ends before any catalog is written. After that one catalog object is filled,
// adjusted and printed.
int main(int argc, char **argv) {
  program_start(argv, PACKAGE, PROGSTART_PROGNAME_HOOK | PROGSTART_PARSNIK);

  const char *input_file = nullptr, *output_file = nullptr, *locale_option = nullptr;
  bool do_help = false, do_version = false;
  header_target target;
  catalog_input_format_ty input_syntax = input_format_po;
  catalog_output_format_ty output_syntax = output_format_po;

  int opt;
  while ((opt = getopt_long(argc, argv, "hi:l:o:pPVw:", long_options, nullptr)) != EOF) {
    switch (opt) {
      case 'h':
        do_help = true;
        break;
      case 'i':
        // A second -i is refused, while for -l and -o the last one wins. error with status 0 only
        // prints, so usage_hint has to end the program.
        if (input_file != nullptr) {
          error(0, 0, _("at most one input file allowed"));
          usage_hint(EXIT_FAILURE);
        }
        input_file = optarg;
        break;
      case 'l':
        locale_option = optarg;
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
      case 'V':
        do_version = true;
        break;
      case 'w':
        if (!handle_width_option(optarg))
          error(EXIT_FAILURE, 0, _("invalid page width: %s"), optarg);
        break;
      case OPT_COLOR:
        if (!handle_color_option(optarg) || color_test_mode) usage_hint(EXIT_FAILURE);
        break;
      case OPT_NO_TRANSLATOR:
        target.no_translator = true;
        break;
      case OPT_NO_WRAP:
        message_page_width_ignore();
        break;
      case OPT_STRINGTABLE_INPUT:
        input_syntax = input_format_stringtable;
        break;
      case OPT_STRINGTABLE_OUTPUT:
        output_syntax = output_format_stringtable;
        break;
      case OPT_STYLE:
        handle_style_option(optarg);
        break;
      default:
        usage_hint(EXIT_FAILURE);
    }
  }

  // Version and help are answered after the whole command line is parsed, so a bad option fails
  // first. If both are given, the version wins. The operand check comes later, so --help with a
  // stray operand still prints the help.
  if (do_version) {
    print_version_notice(PACKAGE, "2001-2026", "Written by %s.\n",
                         {proper_name("Marta Kowalczyk")});
    exit(EXIT_SUCCESS);
  }
  if (do_help) {
    usage();
    exit(EXIT_SUCCESS);
  }
  if (optind < argc) error(EXIT_FAILURE, 0, _("too many arguments"));

  std::string input = input_file != nullptr ? input_file : find_pot();

  if (locale_option != nullptr) {
    target.locale = locale_option;
  } else {
    target.locale = kvl_locale_name(LC_MESSAGES, "LC_MESSAGES");
    // Only a locale taken from the environment is tested here, since "C" names no language to
    // translate into. A locale given with -l is taken as it stands.
    if (target.locale == "C") {
      multiline_error(xstrdup(""),
                      xstrdup(_("You are in a language indifferent environment.  Please set\n"
                                "your LANG environment variable, as described in the ABOUT-NLS\n"
                                "file.  This is necessary so you can test your translations.\n")));
      exit(EXIT_FAILURE);
    }
  }
  // The alias is expanded first because both names below derive from the result. If an alias file
  // maps german to de_DE.ISO-8859-1, the catalog name becomes de; unexpanded it would be german.
  // Null means no alias, and the locale stays.
  if (const char *alias = _nl_expand_alias(target.locale.c_str())) target.locale = alias;
  target.catalogname = catalogname_for_locale(target.locale);
  target.language = language_of_locale(target.locale);
  // The catalog name becomes a file name and the Language field: a slash
  // would put the file elsewhere, and an empty name is no name.
  if (target.catalogname.empty() || target.catalogname.find('/') != std::string::npos)
    error(EXIT_FAILURE, 0, _("invalid locale name: %s"), target.locale.c_str());

  std::string output;
  if (output_file != nullptr) {
    output = output_file;
  } else {
    // The existence check covers only this derived name: for de_AT.UTF-8 it looks for de_AT.po. An
    // existing file named with -o does not stop the run.
    output = target.catalogname + ".po";
    if (access(output.c_str(), F_OK) == 0) {
      std::string text =
          xstringprintf(_("Output file %s already exists.\n"
                          "Please specify the locale through the --locale option or\n"
                          "the output .po file through the --output-file option.\n"),
                        output.c_str());
      multiline_error(xstrdup(""), xstrdup(text.c_str()));
      exit(EXIT_FAILURE);
    }
  }

  msgdomain_list *catalog = read_catalog_file(input.c_str(), input_syntax);
  result_catalog = catalog;
  // The return value is dropped and the steps below use the same catalog, so the header must be
  // filled in place. This comes before the plural step, which reads the count from that header.
  fill_header(catalog, target);
  // The bare language is compared, so en_GB and en_US take this branch as well.
  if (target.language == "en")
    msgdomain_list_english(catalog);
  else
    update_msgstr_plurals(catalog);
  msgdomain_list_print(catalog, output.c_str(), output_syntax, true, false);

  // The closing lines go to standard error, because with -o - the catalog itself goes to standard
  // output and must not be mixed with them.
  if (!target.no_translator) fputc('\n', stderr);
  fprintf(stderr, _("Created %s.\n"), output.c_str());
  exit(EXIT_SUCCESS);
}
