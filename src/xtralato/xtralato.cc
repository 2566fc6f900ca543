// xtralato: extracts translatable strings from program sources into a POT
// template.
#include <errno.h>
#include <error.h>
#include <getopt.h>
#include <iconv.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "config.h"
#include "lib/c-strcase.h"
#include "lib/error-progname.h"
#include "lib/progname.h"
#include "lib/propername.h"
#include "lib/progstart.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/format.h"
#include "libtralatosrc/message.h"
#include "libtralatosrc/msgl-check.h"
#include "libtralatosrc/po-charset.h"
#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/str-list.h"
#include "libtralatosrc/write-catalog.h"
#include "src/xtralato/scanners/x-awk.h"
#include "src/xtralato/scanners/x-c.h"
#include "src/xtralato/scanners/x-librep.h"
#include "src/xtralato/scanners/x-lisp.h"
#include "src/xtralato/scanners/x-csharp.h"
#include "src/xtralato/scanners/x-desktop.h"
#include "src/xtralato/scanners/x-glade.h"
#include "src/xtralato/scanners/x-gsettings.h"
#include "src/xtralato/scanners/x-java.h"
#include "src/xtralato/scanners/x-javascript.h"
#include "src/xtralato/scanners/x-lua.h"
#include "src/xtralato/scanners/x-perl.h"
#include "src/xtralato/scanners/x-php.h"
#include "src/xtralato/scanners/x-po.h"
#include "src/xtralato/scanners/x-python.h"
#include "src/xtralato/scanners/x-qlisp.h"
#include "src/xtralato/scanners/x-rst.h"
#include "src/xtralato/scanners/x-scheme.h"
#include "src/xtralato/scanners/x-sh.h"
#include "src/xtralato/scanners/x-smalltalk.h"
#include "src/xtralato/scanners/x-tcl.h"
#include "src/xtralato/scanners/x-vala.h"
#include "src/xtralato/scanners/x-ycp.h"
#include "src/xtralato/xg-arglist-context.h"
#include "src/xtralato/xg-comment.h"
#include "src/xtralato/xg-encoding.h"
#include "src/xtralato/xg-literalstring.h"
#include "src/xtralato/xtralato.h"

// ---- Run settings ----

static const char *default_domain;
// Once option parsing ends, main replaces an empty value with ".", so from then on this holds
// either the -p directory with its slash or a bare dot.
static std::string output_dir;  // with a trailing '/', or empty
static const char *output_file;
// When set, the names read from this file come ahead of those on the command line. It also lifts
// the demand for at least one INPUTFILE argument.
static const char *files_from;
// Written by both -C and -L, so the later of the two on the command line wins. Null means each
// input's language is chosen from its file name.
static const char *language;
static bool join_existing;
static bool sort_by_msgid;
// Cannot be combined with sort_by_msgid; main stops if both are set. With neither set, no sorting
// call is made before printing.
static bool sort_by_filepos;
// An int rather than a bool, as is do_debug, because getopt_long stores the value itself through
// the int pointer in long_options.
static int force_po;
static int do_debug;
// Must not be null, since construct_header reads its first character unchecked. An empty string is
// meaningful and selects the public domain wording in the header comment.
static const char *copyright_holder = "THE PACKAGE'S COPYRIGHT HOLDER";
static const char *package_name;
// Used only together with package_name; a version given without a name does not reach the header.
static const char *package_version;
// Null when the option was absent, which is distinct from an empty string: construct_header warns
// just about the empty one.
static const char *msgid_bugs_address;
static catalog_output_format_ty output_syntax = output_format_po;
// These two flags record whether a bare -k and a -kWORD were seen, in whatever order. main needs
// both to tell "no keywords left" from "defaults replaced by the user's own".
static bool no_default_keywords;
static bool some_additional_keywords;

// ---- Languages ----

struct extractor_ty {
  // Null doubles as "no language fixed": main tests this member to decide whether to look at the
  // file name extension.
  extract_from_stream_func extract = nullptr;
  // May stay null, as for PO or Smalltalk, and is handed to the scanner as it is.
  flag_context_list_table_ty *flag_table = nullptr;
  formatstring_parser *formatstring_parser1 = nullptr;
  formatstring_parser *formatstring_parser2 = nullptr;
  // Has no counterpart in language_extractor. It is filled only for C++ with --qt, where
  // language_to_extractor adds the plural parser.
  formatstring_parser *formatstring_parser3 = nullptr;
  const struct literalstring_parser *literalstring_parser = nullptr;
};

// One row of the static language table. language_to_extractor copies a row into an extractor_ty
// and may then adjust the copy, so the table itself stays constant while options vary.
struct language_extractor {
  // Matched without regard to case, so "-L python" and "-L Python" select the same row. Error
  // messages and the C++ special case use the spelling given here.
  const char *name;
  extract_from_stream_func extract;  // null: no scanner in this build yet
  flag_context_list_table_ty *flag_table;
  formatstring_parser *formatstring_parser1;
  formatstring_parser *formatstring_parser2;
  const struct literalstring_parser *literalstring_parser;
};

// A language is chosen by name, and several names may share a scanner: C, C++ and ZORC-source use
// extract_c and differ in flag table or format parsers. A name added to extension_language_table
// needs a row here, or an input with that extension ends the run with "unknown".
static const language_extractor language_extractor_table[] = {
    {"C", extract_c, &flag_table_c, &formatstring_c, nullptr, &literalstring_c},
    {"C++", extract_c, &flag_table_c, &formatstring_c, nullptr, &literalstring_c},
    {"ObjectiveC", extract_objc, &flag_table_objc, &formatstring_c, &formatstring_objc,
     &literalstring_c},
    {"ZORC-source", extract_c, &flag_table_zorc_internal, &formatstring_zorc_internal,
     &formatstring_zorf_internal, &literalstring_c},
    {"PO", extract_po, nullptr, nullptr, nullptr, nullptr},
    {"Shell", extract_sh, &flag_table_sh, &formatstring_sh, nullptr, nullptr},
    {"Python", extract_python, &flag_table_python, &formatstring_python, &formatstring_python_brace,
     nullptr},
    {"Lisp", extract_lisp, &flag_table_lisp, &formatstring_lisp, nullptr, nullptr},
    {"QuilloLisp", extract_qlisp, &flag_table_qlisp, &formatstring_qlisp, nullptr, nullptr},
    {"librep", extract_librep, &flag_table_librep, &formatstring_librep, nullptr, nullptr},
    {"Scheme", extract_scheme, &flag_table_scheme, &formatstring_scheme, nullptr, nullptr},
    {"Smalltalk", extract_smalltalk, nullptr, &formatstring_smalltalk, nullptr, nullptr},
    {"Java", extract_java, &flag_table_java, &formatstring_java, nullptr, nullptr},
    {"JavaProperties", extract_properties, nullptr, nullptr, nullptr, nullptr},
    {"C#", extract_csharp, &flag_table_csharp, &formatstring_csharp, nullptr, nullptr},
    {"awk", extract_awk, &flag_table_awk, &formatstring_awk, nullptr, nullptr},
    {"YCP", extract_ycp, &flag_table_ycp, &formatstring_ycp, nullptr, nullptr},
    {"Tcl", extract_tcl, &flag_table_tcl, &formatstring_tcl, nullptr, nullptr},
    {"perl", extract_perl, &flag_table_perl, &formatstring_perl, &formatstring_perl_brace, nullptr},
    {"PHP", extract_php, &flag_table_php, &formatstring_php, nullptr, nullptr},
    {"NXStringTable", extract_stringtable, nullptr, nullptr, nullptr, nullptr},
    {"RST", extract_rst, nullptr, &formatstring_pascal, nullptr, nullptr},
    {"glade", extract_glade, nullptr, nullptr, nullptr, nullptr},
    {"Lua", extract_lua, &flag_table_lua, &formatstring_lua, nullptr, nullptr},
    {"JavaScript", extract_javascript, &flag_table_javascript, &formatstring_javascript, nullptr,
     nullptr},
    {"Vala", extract_vala, &flag_table_vala, &formatstring_c, nullptr, &literalstring_c},
    {"gsettings", extract_gsettings, nullptr, nullptr, nullptr, nullptr},
    {"Desktop", extract_desktop, nullptr, nullptr, nullptr, nullptr},
};

// Ties a file name ending to a language name. The two-step lookup, extension to name and then name
// to row, lets ten endings such as "cc" and "hpp" share the C and C++ rows.
struct extension_language {
  // Written without the leading dot and may itself contain one, as "gschema.xml" does. main tries
  // longer and longer endings to make such entries reachable.
  const char *extension;
  const char *language;
};

// Matching is case-sensitive here, unlike language names: "foo.c" is C while "foo.C" is C++.
// ZORC-source has no entry, so it has to be requested with -L.
static const extension_language extension_language_table[] = {
    {"c", "C"},
    {"h", "C"},
    {"C", "C++"},
    {"c++", "C++"},
    {"cc", "C++"},
    {"cxx", "C++"},
    {"cpp", "C++"},
    {"hh", "C++"},
    {"hxx", "C++"},
    {"hpp", "C++"},
    {"m", "ObjectiveC"},
    {"po", "PO"},
    {"pot", "PO"},
    {"sh", "Shell"},
    {"pelk", "Shell"},
    {"py", "Python"},
    {"lisp", "Lisp"},
    {"el", "QuilloLisp"},
    {"jl", "librep"},
    {"scm", "Scheme"},
    {"st", "Smalltalk"},
    {"java", "Java"},
    {"properties", "JavaProperties"},
    {"cs", "C#"},
    {"awk", "awk"},
    {"ycp", "YCP"},
    {"tcl", "Tcl"},
    {"pl", "perl"},
    {"PL", "perl"},
    {"pm", "perl"},
    {"perl", "perl"},
    {"cgi", "perl"},
    {"php", "PHP"},
    {"php3", "PHP"},
    {"php4", "PHP"},
    {"strings", "NXStringTable"},
    {"rst", "RST"},
    {"glade", "glade"},
    {"glade2", "glade"},
    {"ui", "glade"},
    {"lua", "Lua"},
    {"js", "JavaScript"},
    {"vala", "Vala"},
    {"gschema.xml", "gsettings"},
    {"desktop", "Desktop"},
};

// Adding or removing a row breaks the build until the expected count is changed too, so a row
// cannot vanish or appear unnoticed.
static_assert(sizeof language_extractor_table / sizeof language_extractor_table[0] == 28);
static_assert(sizeof extension_language_table / sizeof extension_language_table[0] == 45);

// Builds the scanner settings for a language name, ending the program if the name is unknown. It
// reads the recognize_format_* switches, so it must be called after option parsing. main also
// rejects any pair of those switches first, so at most one of the C++ branches below takes effect.
static extractor_ty language_to_extractor(const char *name) {
  for (const language_extractor &row : language_extractor_table)
    if (c_strcasecmp(name, row.name) == 0) {
      // Stops before a null pointer can leave this function. extract_from_file calls the pointer
      // without a test, and main would take null to mean that no language was fixed.
      if (row.extract == nullptr)
        error(EXIT_FAILURE, 0, _("language '%s' is not supported yet"), row.name);
      extractor_ty result;
      result.extract = row.extract;
      result.flag_table = row.flag_table;
      result.formatstring_parser1 = row.formatstring_parser1;
      result.formatstring_parser2 = row.formatstring_parser2;
      result.literalstring_parser = row.literalstring_parser;
      // The test uses the table's spelling, not the caller's, so "-L c++" gets these adjustments
      // as well. Plain C shares the scanner but ignores --qt, --kde and --boost.
      if (strcmp(row.name, "C++") == 0) {
        if (recognize_format_qt) {
          // The flag table and the parsers change together. formatstring_parser1 keeps the C
          // parser from the row, so C format strings are still recognized next to the toolkit's
          // own.
          result.flag_table = &flag_table_cxx_qt;
          result.formatstring_parser2 = &formatstring_qt;
          // Qt is the one case with a third parser: slot 1 holds C, slot 2 Qt and slot 3 Qt
          // plural.
          result.formatstring_parser3 = &formatstring_qt_plural;
        }
        if (recognize_format_kde) {
          result.flag_table = &flag_table_cxx_kde;
          result.formatstring_parser2 = &formatstring_kde;
        }
        if (recognize_format_boost) {
          result.flag_table = &flag_table_cxx_boost;
          result.formatstring_parser2 = &formatstring_boost;
        }
      }
      return result;
    }
  // error() with a nonzero status exits, so the empty extractor below it merely satisfies the
  // return type.
  error(EXIT_FAILURE, 0, _("language '%s' unknown"), name);
  return extractor_ty();
}

// Returns null for an unlisted ending instead of failing, because main calls this repeatedly with
// longer endings of the same name and picks its own fallback.
static const char *extension_to_language(const char *extension) {
  for (const extension_language &row : extension_language_table)
    if (strcmp(row.extension, extension) == 0) return row.language;
  return nullptr;
}

// ---- Exclusion files ----

namespace {
// Receives the entries of a PO file during parsing and records their keys in the shared list
// exclude. That list outlives the reader, so several -x options add up to one set.
struct exclusion_reader : catalog_reader {
  // Reports the domain line at the current parse position and lets parsing continue, so one run
  // can show several problems in the file.
  void directive_domain(std::string name) override {
    po_gram_error_at_line(&gram_pos, "%s", _("this file may not contain domain directives"));
  }
  // Keeps what identifies an entry and drops its translation. force_fuzzy and obsolete are not
  // consulted, so an entry passed in with either one set is excluded like any other.
  void directive_message(std::optional<std::string> msgctxt, std::string msgid,
                         source_position msgid_pos, std::optional<std::string> msgid_plural,
                         std::string msgstr, const source_position &msgstr_pos,
                         std::optional<std::string> prev_msgctxt,
                         std::optional<std::string> prev_msgid,
                         std::optional<std::string> prev_msgid_plural, bool force_fuzzy,
                         bool obsolete) override {
    // The list is created on the first entry, so it remains null when no exclusion file was given
    // or those given held no entries.
    if (exclude == nullptr) exclude = message_list_alloc(true);
    // Context and msgid together form the key, so "Open" with context "menu" and "Open" without
    // one are two entries. For a repeated key the first one stays. The stored msgstr is an empty
    // string whose length, 1, counts its terminating NUL.
    if (message_list_search(exclude, msgctxt, msgid) == nullptr)
      message_list_append(exclude, message_alloc(msgctxt, msgid, msgid_plural, "", 1, msgstr_pos));
  }
};
}  // namespace

// Prints a closing count for a file and ends the program. The explicit exit upholds the noreturn
// promise whatever po_xerror does.
[[noreturn]] static void fatal_errors_in(const char *file_name, unsigned int n) {
  // The count goes in twice: once to pick the singular or plural wording and once as the value for
  // %u.
  char *text = xasprintf(libmoro_ntralato("found %u fatal error", "found %u fatal errors", n), n);
  // The message concerns the file as a whole, so there is no source position to give and line and
  // column are passed as (size_t)-1.
  po_xerror(PO_SEVERITY_FATAL_ERROR, nullptr, file_name, (size_t)-1, (size_t)-1, false, text);
  free(text);
  exit(EXIT_FAILURE);
}

// Runs as soon as -x is met during option parsing, so a bad exclusion file ends the program before
// any source is opened.
static void read_exclusion_file(const char *file_name) {
  std::string real_file_name;
  FILE *fp = open_catalog_file(file_name, &real_file_name, true);
  exclusion_reader reader;
  // error_count is a running total for the process. Only its growth across the parse belongs to
  // this file: from 2 before to 5 after means 3 errors here.
  unsigned int errors_before = error_count;
  catalog_reader_parse(&reader, fp, real_file_name.c_str(), file_name, input_format_po);
  // The name may have led to standard input, which this function does not own and so leaves open.
  if (fp != stdin) fclose(fp);
  // A damaged exclusion list would silently let excluded strings through.
  if (error_count > errors_before)
    fatal_errors_in(real_file_name.c_str(), error_count - errors_before);
}

// ---- Input files ----

static FILE *xtralato_open(const char *file_name, std::string *logical_file_name,
                           std::string *real_file_name) {
  // Opens an input for reading or ends the program, so the caller never gets null. It yields two
  // names: the logical one for references in the output and the real one for the path actually
  // opened. The name "-" gives a stream that the caller must not close.
  if (strcmp(file_name, "-") == 0) {
    *logical_file_name = _("standard input");
    *real_file_name = *logical_file_name;
    // Both names are the translated "standard input", as there is no path to report.
    return stdin;
  }
  // An absolute path bypasses the search directories, and both names are the path exactly as
  // given.
  if (file_name[0] == '/') {
    FILE *fp = fopen(file_name, "r");
    if (fp == nullptr)
      error(EXIT_FAILURE, errno, _("error while opening \"%s\" for reading"), file_name);
    *logical_file_name = file_name;
    *real_file_name = file_name;
    return fp;
  }
  // Tries the search directories in order and takes the first one that has the file, so the order
  // of -D options decides between files of the same name.
  for (int i = 0;; i++) {
    const char *dir = dir_list_nth(i);
    // A null entry marks the end of the list. Every earlier attempt failed with ENOENT, so that
    // code is passed explicitly rather than relying on what errno holds by now.
    if (dir == nullptr)
      error(EXIT_FAILURE, ENOENT, _("error while opening \"%s\" for reading"), file_name);
    char *joined = xconcatenated_filename(dir, file_name, nullptr);
    FILE *fp = fopen(joined, "r");
    if (fp != nullptr) {
      // File lists made with "find ." name every file "./NAME"; the
      // references say NAME, as the same files named bare.
      const char *logical = file_name;
      // Traced for "././/src/a.c": the first pass leaves ".//src/a.c", and the second drops "./"
      // and then the extra slash, leaving "src/a.c". The test on the third character keeps a bare
      // "./" from turning into an empty name.
      while (logical[0] == '.' && logical[1] == '/' && logical[2] != '\0') {
        logical += 2;
        while (*logical == '/') logical++;
      }
      *logical_file_name = logical;
      *real_file_name = joined;
      // Both results are std::string copies, so the joined path can be released before returning.
      free(joined);
      return fp;
    }
    // Only a missing file moves the search on. Any other failure, such as denied permission, is
    // fatal, so a file that exists but cannot be read is not silently replaced by one from a later
    // directory. errno is read before free or any other call can change it.
    if (errno != ENOENT)
      error(EXIT_FAILURE, errno, _("error while opening \"%s\" for reading"), joined);
    free(joined);
  }
}

// Runs one scanner over one input, adding its messages to mdlp. Besides the arguments, it passes
// settings through global variables, so two inputs cannot be scanned at the same time.
static void extract_from_file(const char *file_name, const extractor_ty &extractor,
                              msgdomain_list *mdlp) {
  std::string logical_file_name, real_file_name;
  FILE *fp = xtralato_open(file_name, &logical_file_name, &real_file_name);

  // Each file starts again from the encoding chosen on the command line, so a change made to the
  // current values while scanning one file does not carry over to the next.
  xtralato_current_source_encoding = xtralato_global_source_encoding;
  xtralato_current_source_iconv = xtralato_global_source_iconv;
  // These assignments must come before the scanner runs. Setting all four each time, nulls
  // included, clears what the previous file's language left behind.
  current_formatstring_parser1 = extractor.formatstring_parser1;
  current_formatstring_parser2 = extractor.formatstring_parser2;
  current_formatstring_parser3 = extractor.formatstring_parser3;
  current_literalstring_parser = extractor.literalstring_parser;

  extractor.extract(fp, real_file_name.c_str(), logical_file_name.c_str(), extractor.flag_table,
                    mdlp);

  if (fp != stdin) fclose(fp);
}

// ---- The header entry ----

static message *construct_header() {
  std::string project;
  // With name "hello" and version "2.1" the field reads "hello 2.1"; with the name alone it reads
  // "hello"; with no name the placeholder stays, even if a version was given.
  if (package_name != nullptr) {
    if (package_version != nullptr)
      project = xstringprintf("%s %s", package_name, package_version);
    else
      project = package_name;
  } else
    project = "PACKAGE VERSION";

  // Warns about an address given as an empty string. When the option is absent the pointer is
  // null, nothing is printed and the field is written empty.
  if (msgid_bugs_address != nullptr && msgid_bugs_address[0] == '\0')
    multiline_warning(xstrdup(_("warning: ")),
                      xstrdup(_("The option --msgid-bugs-address was not specified.\n"
                                "If you are using a 'Makevars' file, please specify\n"
                                "the MSGID_BUGS_ADDRESS variable there; otherwise please\n"
                                "specify an --msgid-bugs-address command line option.\n")));

  time_t now = time(nullptr);
  std::string date = po_strftime(&now);

  // Each field is one line ending in a newline. finalize_header depends on that to add a further
  // field without leaving a blank line.
  std::string text = "Project-Id-Version: " + project + "\n";
  text += "Report-Msgid-Bugs-To: " +
          std::string(msgid_bugs_address != nullptr ? msgid_bugs_address : "") + "\n";
  text += "POT-Creation-Date: " + date + "\n";
  text += "PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\n";
  text += "Last-Translator: FULL NAME <EMAIL@ADDRESS>\n";
  text += "Language-Team: " + std::string(language_team_placeholder) + "\n";
  text += "Language: \n";
  text += "MIME-Version: 1.0\n";
  // CHARSET is a placeholder, since the messages have not been read yet and the charset they need
  // is not known.
  text += "Content-Type: text/plain; charset=CHARSET\n";
  text += "Content-Transfer-Encoding: 8bit\n";

  // The header comes from no input file, so a made-up position fills the slot for one.
  source_position synthetic_header_pos{"xtralato", 3405};
  // The length includes the terminating NUL, the same convention as the length 1 passed for an
  // empty msgstr in exclusion_reader.
  message *mp = message_alloc(std::nullopt, "", std::nullopt, text.c_str(), text.size() + 1,
                              synthetic_header_pos);
  if (copyright_holder[0] != '\0')
    message_comment_append(
        mp, xstringprintf("SOME DESCRIPTIVE TITLE.\nCopyright (C) YEAR %s\nThis file is "
                          "distributed under the same license as the PACKAGE package.\nFIRST "
                          "AUTHOR <EMAIL@ADDRESS>, YEAR.\n",
                          copyright_holder));
  else
    message_comment_append(mp,
                           "SOME DESCRIPTIVE TITLE.\nThis file is put in the public domain.\n"
                           "FIRST AUTHOR <EMAIL@ADDRESS>, YEAR.\n");
  // The entry still holds placeholders such as YEAR-MO-DA, so it is marked as needing attention
  // before it counts as a finished header.
  mp->is_fuzzy = true;
  return mp;
}

// Completes the header once all messages are known. It must run after the last extraction, since
// both decisions below depend on the content of the whole list, and it needs at least one domain
// because it uses items[0] directly.
static void finalize_header(msgdomain_list *mdlp) {
  bool has_plural = false;
  for (msgdomain *dp : mdlp->items) {
    for (message *mp : dp->messages->items)
      if (mp->msgid_plural) {
        has_plural = true;
        // Leaves just the inner loop; the second test on has_plural ends the outer one. A single
        // plural message is enough, so the rest need not be visited.
        break;
      }
    if (has_plural) break;
  }
  if (has_plural) {
    // The header is looked up by its empty msgid in the first domain, where main put it. A
    // Plural-Forms field that is already there is left alone, so the line is not added twice.
    message *header = message_list_search(mdlp->items[0]->messages, nullptr, "");
    if (header != nullptr && strstr(header->msgstr.c_str(), "Plural-Forms:") == nullptr) {
      // Insert at the end of the first string, before its NUL.
      size_t first_len = strlen(header->msgstr.c_str());
      const char *insertion = "\nPlural-Forms: nplurals=INTEGER; plural=EXPRESSION;\n";
      // The leading newline separates the new field from an unfinished last line. If the text is
      // empty or already ends in a newline, as construct_header's does, stepping past that
      // character avoids a blank line.
      if (first_len == 0 || header->msgstr[first_len - 1] == '\n') insertion++;
      header->msgstr.insert(first_len, insertion);
    }
  }
  // Looks through the domains until one has text outside ASCII. Pure ASCII output keeps its header
  // as it is unless the output syntax demands UTF-8.
  bool ascii = true;
  for (msgdomain *dp : mdlp->items)
    if (!is_ascii_message_list(dp->messages)) {
      ascii = false;
      break;
    }
  // Source and target are both UTF-8, so this call is not there to change the encoding of the
  // text. It is applied to the first domain, the one that holds the header.
  if (!ascii || output_syntax->requires_utf8)
    iconv_message_list(mdlp->items[0]->messages, po_charset_utf8, po_charset_utf8, nullptr);
}

// ---- Command line ----

enum {
  // Starting above CHAR_MAX keeps these codes apart from every short option character, as both
  // kinds are cases of one switch in main.
  OPT_COPYRIGHT_HOLDER = CHAR_MAX + 1,
  OPT_FOREIGN_USER,
  OPT_FROM_CODE,
  OPT_NO_WRAP,
  OPT_MSGID_BUGS_ADDRESS,
  OPT_PROPERTIES_OUTPUT,
  OPT_STRINGTABLE_OUTPUT,
  OPT_FLAG,
  OPT_QT,
  OPT_KDE,
  OPT_BOOST,
  OPT_PACKAGE_NAME,
  OPT_PACKAGE_VERSION,
  OPT_COLOR,
  OPT_STYLE,
  OPT_NO_LOCATION,
  OPT_STRICT
};

// Maps long names to the codes handled in main. Rows with a null third member return their last
// member, often the matching short option letter. Rows with a pointer store 1 there and make
// getopt_long return 0. The all-null row at the end is required, as getopt_long has no other way
// to find the end.
static const struct option long_options[] = {
    {"add-comments", optional_argument, nullptr, 'c'},
    {"add-location", optional_argument, nullptr, 'n'},
    {"boost", no_argument, nullptr, OPT_BOOST},
    {"c++", no_argument, nullptr, 'C'},
    {"color", optional_argument, nullptr, OPT_COLOR},
    {"copyright-holder", required_argument, nullptr, OPT_COPYRIGHT_HOLDER},
    {"debug", no_argument, &do_debug, 1},
    {"default-domain", required_argument, nullptr, 'd'},
    {"directory", required_argument, nullptr, 'D'},
    {"escape", no_argument, nullptr, 'E'},
    {"exclude-file", required_argument, nullptr, 'x'},
    {"extract-all", no_argument, nullptr, 'a'},
    {"files-from", required_argument, nullptr, 'f'},
    {"flag", required_argument, nullptr, OPT_FLAG},
    {"force-po", no_argument, &force_po, 1},
    {"foreign-user", no_argument, nullptr, OPT_FOREIGN_USER},
    {"from-code", required_argument, nullptr, OPT_FROM_CODE},
    {"help", no_argument, nullptr, 'h'},
    {"indent", no_argument, nullptr, 'i'},
    {"join-existing", no_argument, nullptr, 'j'},
    {"kde", no_argument, nullptr, OPT_KDE},
    {"keyword", optional_argument, nullptr, 'k'},
    {"language", required_argument, nullptr, 'L'},
    {"msgid-bugs-address", required_argument, nullptr, OPT_MSGID_BUGS_ADDRESS},
    {"msgstr-prefix", optional_argument, nullptr, 'm'},
    {"msgstr-suffix", optional_argument, nullptr, 'M'},
    {"no-escape", no_argument, nullptr, 'e'},
    {"no-location", no_argument, nullptr, OPT_NO_LOCATION},
    {"no-wrap", no_argument, nullptr, OPT_NO_WRAP},
    {"omit-header", no_argument, &xtralato_omit_header, 1},
    {"output", required_argument, nullptr, 'o'},
    {"output-dir", required_argument, nullptr, 'p'},
    {"package-name", required_argument, nullptr, OPT_PACKAGE_NAME},
    {"package-version", required_argument, nullptr, OPT_PACKAGE_VERSION},
    {"properties-output", no_argument, nullptr, OPT_PROPERTIES_OUTPUT},
    {"qt", no_argument, nullptr, OPT_QT},
    {"sort-by-file", no_argument, nullptr, 'F'},
    {"sort-output", no_argument, nullptr, 's'},
    {"strict", no_argument, nullptr, OPT_STRICT},
    {"string-limit", required_argument, nullptr, 'l'},
    {"stringtable-output", no_argument, nullptr, OPT_STRINGTABLE_OUTPUT},
    {"style", required_argument, nullptr, OPT_STYLE},
    {"trigraphs", no_argument, nullptr, 'T'},
    {"version", no_argument, nullptr, 'V'},
    {"width", required_argument, nullptr, 'w'},
    {nullptr, 0, nullptr, 0}};

// Prints the help text to standard output and exits with the given status. Since it does not
// return, callers need no recovery code after it.
[[noreturn]] static void usage(int status) {
  if (status != 0) usage_hint(status);
  // The translated texts below are used as printf formats, so a literal percent sign added to one
  // of them would have to be written as "%%".
  printf(_("Usage: %s [OPTION] [INPUTFILE]...\n"), program_name);
  printf("\n");
  printf(_("Extract translatable strings from given input files.\n"));
  printf("\n");
  printf(
      _("Mandatory arguments to long options are mandatory for short options too.\n"
        "Similarly for optional arguments.\n"));
  printf("\n");
  printf(_("Input file location:\n"));
  printf(_("  INPUTFILE ...               input files\n"));
  printf(_("  -f, --files-from=FILE       get list of input files from FILE\n"));
  printf(_("  -D, --directory=DIRECTORY   add DIRECTORY to list for input files search\n"));
  printf(_("If input file is -, standard input is read.\n"));
  printf("\n");
  printf(_("Output file location:\n"));
  printf(_("  -d, --default-domain=NAME   use NAME.po for output (instead of messages.po)\n"));
  printf(_("  -o, --output=FILE           write output to specified file\n"));
  printf(_("  -p, --output-dir=DIR        output files will be placed in directory DIR\n"));
  printf(_("If output file is -, output is written to standard output.\n"));
  printf("\n");
  printf(_("Choice of input file language:\n"));
  // The list is written by hand and not derived from language_extractor_table, so a change to that
  // table does not show up here by itself.
  printf(
      _("  -L, --language=NAME         recognise the specified language\n"
        "                                (C, C++, ObjectiveC, PO, Shell, Python, Lisp,\n"
        "                                QuilloLisp, librep, Scheme, Smalltalk, Java,\n"
        "                                JavaProperties, C#, awk, YCP, Tcl, Perl, PHP,\n"
        "                                ZORC-source, NXStringTable, RST, Glade, Lua,\n"
        "                                JavaScript, Vala, Desktop)\n"));
  printf(_("  -C, --c++                   shorthand for --language=C++\n"));
  printf(_("By default the language is guessed depending on the input file name extension.\n"));
  printf("\n");
  printf(_("Input file interpretation:\n"));
  printf(
      _("      --from-code=NAME        encoding of input files\n"
        "                                (except for Python, Tcl, Glade)\n"));
  printf(_("By default the input files are assumed to be in ASCII.\n"));
  printf("\n");
  printf(_("Operation mode:\n"));
  printf(_("  -j, --join-existing         join messages with existing file\n"));
  printf(_("  -x, --exclude-file=FILE.po  entries from FILE.po are not extracted\n"));
  printf(
      _("  -cTAG, --add-comments=TAG   place comment blocks starting with TAG and\n"
        "                                preceding keyword lines in output file\n"
        "  -c, --add-comments          place all comment blocks preceding keyword lines\n"
        "                                in output file\n"));
  printf("\n");
  printf(_("Language specific options:\n"));
  printf(_("  -a, --extract-all           extract all strings\n"));
  printf(
      _("                                (only languages C, C++, ObjectiveC, Shell,\n"
        "                                Python, Lisp, QuilloLisp, librep, Scheme, Java,\n"
        "                                C#, awk, Tcl, Perl, PHP, ZORC-source, Glade,\n"
        "                                Lua, JavaScript, Vala)\n"));
  printf(
      _("  -kWORD, --keyword=WORD      look for WORD as an additional keyword\n"
        "  -k, --keyword               do not to use default keywords\n"));
  printf(
      _("                                (only languages C, C++, ObjectiveC, Shell,\n"
        "                                Python, Lisp, QuilloLisp, librep, Scheme, Java,\n"
        "                                C#, awk, Tcl, Perl, PHP, ZORC-source, Glade,\n"
        "                                Lua, JavaScript, Vala, Desktop)\n"));
  printf(
      _("      --flag=WORD:ARG:FLAG    additional flag for strings inside the argument\n"
        "                              number ARG of keyword WORD\n"));
  printf(
      _("                                (only languages C, C++, ObjectiveC, Shell,\n"
        "                                Python, Lisp, QuilloLisp, librep, Scheme, Java,\n"
        "                                C#, awk, YCP, Tcl, Perl, PHP, ZORC-source,\n"
        "                                Lua, JavaScript, Vala)\n"));
  printf(_("  -T, --trigraphs             understand ANSI C trigraphs for input\n"));
  printf(_("                                (only languages C, C++, ObjectiveC)\n"));
  printf(_("      --qt                    recognize Qt format strings\n"));
  printf(_("                                (only language C++)\n"));
  printf(_("      --kde                   recognize KDE 4 format strings\n"));
  printf(_("                                (only language C++)\n"));
  printf(_("      --boost                 recognize Boost format strings\n"));
  printf(_("                                (only language C++)\n"));
  printf(_("      --debug                 more detailed formatstring recognition result\n"));
  printf("\n");
  printf(_("Output details:\n"));
  printf(
      _("      --color                 use colors and other text attributes always\n"
        "      --color=WHEN            use colors and other text attributes if WHEN.\n"
        "                              WHEN may be 'always', 'never', 'auto', or 'html'.\n"));
  printf(_("      --style=STYLEFILE       specify CSS style rule file for --color\n"));
  printf(_("  -e, --no-escape             do not use C escapes in output (default)\n"));
  printf(_("  -E, --escape                use C escapes in output, no extended chars\n"));
  printf(_("      --force-po              write PO file even if empty\n"));
  printf(_("  -i, --indent                write the .po file using indented style\n"));
  printf(_("      --no-location           do not write '#: filename:line' lines\n"));
  printf(_("  -n, --add-location          generate '#: filename:line' lines (default)\n"));
  printf(_("      --strict                write out strict Uniforum conforming .po file\n"));
  printf(_("      --properties-output     write out a Java .properties file\n"));
  printf(_("      --stringtable-output    write out a NeXTstep/Veltana .strings file\n"));
  printf(_("  -w, --width=NUMBER          set output page width\n"));
  printf(
      _("      --no-wrap               do not break long message lines, longer than\n"
        "                              the output page width, into several lines\n"));
  printf(_("  -s, --sort-output           generate sorted output\n"));
  printf(_("  -F, --sort-by-file          sort output by file location\n"));
  printf(_("      --omit-header           don't write header with 'msgid \"\"' entry\n"));
  printf(_("      --copyright-holder=STRING  set copyright holder in output\n"));
  printf(_("      --foreign-user          omit OVT copyright in output for foreign user\n"));
  printf(_("      --package-name=PACKAGE  set package name in output\n"));
  printf(_("      --package-version=VERSION  set package version in output\n"));
  printf(_("      --msgid-bugs-address=EMAIL@ADDRESS  set report address for msgid bugs\n"));
  printf(
      _("  -m[STRING], --msgstr-prefix[=STRING]  use STRING or \"\" as prefix for msgstr\n"
        "                                values\n"));
  printf(
      _("  -M[STRING], --msgstr-suffix[=STRING]  use STRING or \"\" as suffix for msgstr\n"
        "                                values\n"));
  printf("\n");
  printf(_("Informative output:\n"));
  printf(_("  -h, --help                  display this help and exit\n"));
  printf(_("  -V, --version               output version information and exit\n"));
  printf("\n");
  print_bug_report_line();
  // Status 0 is passed for --help, so asking for help counts as success.
  exit(status);
}

// Every scanner that takes keyword options gets each one.
static void add_keyword_option(const char *word) {
  x_c_keyword(word);
  x_objc_keyword(word);
  x_scheme_keyword(word);
  x_librep_keyword(word);
  x_qlisp_keyword(word);
  x_lisp_keyword(word);
  x_sh_keyword(word);
  x_python_keyword(word);
  x_java_keyword(word);
  x_csharp_keyword(word);
  x_javascript_keyword(word);
  x_awk_keyword(word);
  x_vala_keyword(word);
  x_glade_keyword(word);
  x_desktop_keyword(word);
  x_lua_keyword(word);
  x_tcl_keyword(word);
  x_php_keyword(word);
  x_perl_keyword(word);
  if (word == nullptr)
    no_default_keywords = true;
  else
    some_additional_keywords = true;
}

// Works in a fixed order: defaults, options, consistency checks, output name, input list, optional
// old catalog, extraction, header completion, sorting and printing. Errors in the command line are
// therefore found before any program source is read.
int main(int argc, char **argv) {
  program_start(argv, PACKAGE, PROGSTART_PROGNAME_HOOK | PROGSTART_PARSNIK);

  default_domain = MESSAGE_DOMAIN_DEFAULT;
  // This is also the value that later means "no conversion needed", so a run without --from-code
  // opens no iconv descriptor.
  xtralato_global_source_encoding = po_charset_ascii;

  // The flag tables are set up before option parsing, because --flag calls xtralato_record_flag as
  // soon as it is met.
  init_flag_table_c();
  init_flag_table_objc();
  init_flag_table_zorc_internal();
  init_flag_table_scheme();
  init_flag_table_librep();
  init_flag_table_qlisp();
  init_flag_table_lisp();
  init_flag_table_ycp();
  init_flag_table_sh();
  init_flag_table_python();
  init_flag_table_java();
  init_flag_table_csharp();
  init_flag_table_javascript();
  init_flag_table_awk();
  init_flag_table_vala();
  init_flag_table_lua();
  init_flag_table_tcl();
  init_flag_table_php();
  init_flag_table_perl();

  // Help and version requests are only noted in the loop and served after it, so an invalid option
  // anywhere on the command line is reported first.
  bool do_help = false, do_version = false;
  int optchar;
  // A double colon marks an optional argument that must be attached: "-cTAG" sets a tag, while in
  // "-c TAG" the second word is an input file. After the loop, optind is the index of the first
  // non-option argument.
  while ((optchar = getopt_long(argc, argv, "ac::Cd:D:eEf:Fhijk::l:L:m::M::no:p:sTVw:x:",
                                long_options, nullptr)) != EOF) {
    switch (optchar) {
      // getopt_long has already stored the value through the pointer in long_options, as for
      // --debug or --force-po, so nothing is left to do.
      case 0:
        break;
      case 'a':
        x_c_extract_all();
        x_scheme_extract_all();
        x_librep_extract_all();
        x_qlisp_extract_all();
        x_lisp_extract_all();
        x_sh_extract_all();
        x_python_extract_all();
        x_java_extract_all();
        x_csharp_extract_all();
        x_javascript_extract_all();
        x_awk_extract_all();
        x_vala_extract_all();
        x_glade_extract_all();
        x_lua_extract_all();
        x_tcl_extract_all();
        x_php_extract_all();
        x_perl_extract_all();
        break;
      case 'c':
        // The two forms override each other, so the last -c decides. The plain form also clears a
        // tag set earlier, and the form with a tag turns off the collecting of all comments.
        if (optarg == nullptr) {
          add_all_comments = true;
          comment_tag = nullptr;
        } else {
          add_all_comments = false;
          const char *tag = optarg;
          while (*tag == ' ' || *tag == '\t') tag++;
          // Points into the argument just past its leading blanks, so " NOTE:" gives the tag
          // "NOTE:". No copy is made.
          comment_tag = tag;
        }
        break;
      case 'C':
        language = "C++";
        break;
      case 'd':
        default_domain = optarg;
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
      case 'f':
        files_from = optarg;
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
      case 'j':
        join_existing = true;
        break;
      case 'k':
        // Both a bare -k and an empty "--keyword=" become null, so add_keyword_option has a single
        // form to recognize for "drop the defaults".
        add_keyword_option(optarg != nullptr && optarg[0] != '\0' ? optarg : nullptr);
        break;
      case 'l':
        // The argument is consumed by getopt_long and otherwise ignored, so command lines carrying
        // -l are accepted.
        break;
      case 'L':
        language = optarg;
        break;
      case 'm':
        // A bare -m means an empty prefix, which is not the same as null: null means that the
        // option was not used at all.
        msgstr_prefix = optarg != nullptr ? optarg : "";
        break;
      case 'M':
        msgstr_suffix = optarg != nullptr ? optarg : "";
        break;
      case 'n':
        // The short form takes no argument, so optarg is null for -n, while --add-location=VALUE
        // supplies one that can be rejected.
        if (!handle_filepos_comment_option(optarg)) usage(EXIT_FAILURE);
        break;
      case 'o':
        output_file = optarg;
        break;
      case 'p': {
        output_dir = optarg;
        // "-p po" becomes "po/", while "-p po/" stays as it is. A repeated -p replaces the earlier
        // directory.
        if (output_dir.empty() || output_dir.back() != '/') output_dir += '/';
        break;
      }
      case 's':
        sort_by_msgid = true;
        break;
      case OPT_STRICT:
        message_print_style_uniforum();
        break;
      case 'T':
        x_c_trigraphs();
        break;
      case 'V':
        do_version = true;
        break;
      case 'w':
        if (!handle_width_option(optarg))
          error(EXIT_FAILURE, 0, _("invalid page width: %s"), optarg);
        break;
      case 'x':
        read_exclusion_file(optarg);
        break;
      case OPT_COPYRIGHT_HOLDER:
        copyright_holder = optarg;
        break;
      case OPT_FOREIGN_USER:
        // Clears the holder rather than setting a separate flag; construct_header treats the empty
        // string as the public domain case.
        copyright_holder = "";
        break;
      case OPT_FROM_CODE: {
        // The canonical name is stored instead of optarg because the encoding is later compared
        // with po_charset_ascii and po_charset_utf8 by address, not by text. An unknown name
        // produces a warning, not a failure.
        const char *canon = po_charset_canonicalize(optarg);
        if (canon == nullptr)
          multiline_warning(
              xstrdup(_("warning: ")),
              xasprintf(_("'%s' is not a valid encoding name.  Using ASCII as fallback.\n"),
                        optarg));
        else
          xtralato_global_source_encoding = canon;
        break;
      }
      case OPT_NO_WRAP:
        message_page_width_ignore();
        break;
      case OPT_MSGID_BUGS_ADDRESS:
        msgid_bugs_address = optarg;
        break;
      case OPT_PROPERTIES_OUTPUT:
        output_syntax = output_format_properties;
        break;
      case OPT_STRINGTABLE_OUTPUT:
        output_syntax = output_format_stringtable;
        break;
      case OPT_FLAG:
        xtralato_record_flag(optarg);
        break;
      case OPT_QT:
        recognize_format_qt = true;
        break;
      case OPT_KDE:
        recognize_format_kde = true;
        break;
      case OPT_BOOST:
        recognize_format_boost = true;
        break;
      case OPT_PACKAGE_NAME:
        package_name = optarg;
        break;
      case OPT_PACKAGE_VERSION:
        package_version = optarg;
        break;
      case OPT_COLOR:
        // An accepted value can still switch on color_test_mode, which this program does not
        // offer, so that case is refused as well.
        if (!handle_color_option(optarg) || color_test_mode) usage(EXIT_FAILURE);
        break;
      case OPT_STYLE:
        handle_style_option(optarg);
        break;
      case OPT_NO_LOCATION:
        message_print_style_filepos(filepos_comment_none);
        break;
      default:
        usage(EXIT_FAILURE);
    }
  }

  // Tested before help, so giving both options prints the version.
  if (do_version) {
    print_version_notice(PACKAGE, "1995-2026", "Written by %s.\n",
                         {proper_name("the tralato-tools developers")});
    exit(EXIT_SUCCESS);
  }
  if (do_help) usage(EXIT_SUCCESS);

  // Checked after the loop so that the order of the options does not matter. The three format
  // checks must come before the first call to language_to_extractor, which relies on at most one
  // of these switches being set.
  if (sort_by_msgid && sort_by_filepos)
    error(EXIT_FAILURE, 0, _("%s and %s are mutually exclusive"), "--sort-output",
          "--sort-by-file");
  if (recognize_format_qt && recognize_format_kde)
    error(EXIT_FAILURE, 0, _("%s and %s are mutually exclusive"), "--qt", "--kde");
  if (recognize_format_qt && recognize_format_boost)
    error(EXIT_FAILURE, 0, _("%s and %s are mutually exclusive"), "--qt", "--boost");
  if (recognize_format_kde && recognize_format_boost)
    error(EXIT_FAILURE, 0, _("%s and %s are mutually exclusive"), "--kde", "--boost");

  // Joining reads the old output file back in, which is impossible if the output has no file name.
  if (join_existing && strcmp(default_domain, "-") == 0)
    error(EXIT_FAILURE, 0, _("--join-existing cannot be used when output is written to stdout"));

  // "-k" alone leaves nothing to search for and stops here, while "-k -kfoo" continues with foo as
  // the keyword.
  if (no_default_keywords && !some_additional_keywords) {
    error(0, 0, _("xtralato cannot work without keywords to look for"));
    usage(EXIT_FAILURE);
  }

  // With --files-from the command line may name no inputs, and a list that turns out empty is
  // accepted.
  if (files_from == nullptr && optind >= argc) {
    error(0, 0, _("no input file given"));
    usage(EXIT_FAILURE);
  }

  // Default construction leaves extract null, which tells the input loop to choose by extension.
  // Resolving -L here reports an unknown language once, before any file is opened.
  extractor_ty fixed_extractor;
  if (language != nullptr) fixed_extractor = language_to_extractor(language);

  // After these two lines the prefix and suffix are either both null or both set, so a test of one
  // is enough to know about the other.
  if (msgstr_prefix != nullptr && msgstr_suffix == nullptr) msgstr_suffix = "";
  if (msgstr_suffix != nullptr && msgstr_prefix == nullptr) msgstr_prefix = "";

  if (output_dir.empty()) output_dir = ".";

  std::string file_name;
  // Without -o the name is the domain plus ".po", so "-d foo" gives foo.po in the output
  // directory. With -o the name is used as given and no suffix is added.
  if (output_file == nullptr) {
    if (strcmp(default_domain, "-") == 0)
      file_name = "-";
    else {
      char *joined = xconcatenated_filename(output_dir.c_str(), default_domain, ".po");
      file_name = joined;
      free(joined);
    }
  } else if (output_file[0] == '/' || strcmp(output_file, "-") == 0)
    file_name = output_file;
  else {
    char *joined = xconcatenated_filename(output_dir.c_str(), output_file, nullptr);
    file_name = joined;
    free(joined);
  }

  string_list *file_list =
      files_from != nullptr ? read_names_from_file(files_from) : string_list_alloc();
  // Arguments from optind onward are the non-options. Input order matters, since files are scanned
  // in list order and the messages are added in that order.
  for (int i = optind; i < argc; i++) string_list_append_unique(file_list, argv[i]);

  // ASCII and UTF-8 sources need no conversion. Any other encoding gets one shared descriptor,
  // which extract_from_file hands to each scan, and an unsupported pair is fatal before any source
  // is read.
  if (xtralato_global_source_encoding != po_charset_ascii &&
      xtralato_global_source_encoding != po_charset_utf8) {
    xtralato_global_source_iconv = iconv_open("UTF-8", xtralato_global_source_encoding);
    if (xtralato_global_source_iconv == (iconv_t)(-1))
      error(EXIT_FAILURE, 0,
            _("Cannot convert from \"%s\" to \"%s\". %s relies on iconv(), and iconv() does not "
              "support this conversion."),
            xtralato_global_source_encoding, "UTF-8", kvo_basename(program_name));
  }

  msgdomain_list *mdlp = msgdomain_list_alloc(true);
  // The header goes in ahead of extraction, so it is the first entry of the first domain.
  // finalize_header later finds it there.
  if (!xtralato_omit_header) message_list_append(mdlp->items[0]->messages, construct_header());

  // The old catalog is loaded before the sources, so its messages are already in the list when new
  // ones arrive. It uses the same path as any input, with a PO extractor whose flag table and
  // parsers are null.
  if (join_existing) {
    // The old output is read from where it is written, not searched for.
    void *saved_dirs = dir_list_save_reset();
    extractor_ty po_extractor;
    po_extractor.extract = extract_po;
    extract_from_file(file_name.c_str(), po_extractor, mdlp);
    // Text outside ASCII is brought to UTF-8 here, before the new sources add to the same list.
    // The call returns the list to use from now on, so its result must replace mdlp.
    if (!is_ascii_msgdomain_list(mdlp))
      mdlp = iconv_msgdomain_list(mdlp, "UTF-8", true, file_name.c_str());
    // The -D directories must be back before the loop below, since the program sources are
    // searched for in them.
    dir_list_restore(saved_dirs);
  }

  for (const std::string &input : file_list->items) {
    // Works on a copy for each file, so a language guessed for one input does not become the fixed
    // choice for the next.
    extractor_ty extractor = fixed_extractor;
    if (extractor.extract == nullptr) {
      size_t slash = input.rfind('/');
      std::string base = slash == std::string::npos ? input : input.substr(slash + 1);
      // Strips template suffixes, repeatedly if needed: "foo.c.in" and "foo.c.in.in" both become
      // "foo.c". The size test keeps the subtraction from wrapping around on shorter names.
      while (base.size() > 2 && base.compare(base.size() - 3, 3, ".in") == 0)
        base.resize(base.size() - 3);
      const char *lang = nullptr;
      // Scans from the end, so shorter endings are tried first. "app.gschema.xml" fails with "xml"
      // and then succeeds with "gschema.xml". Index 0 is not visited, so a leading dot as in ".sh"
      // starts no extension, and names of zero or one character skip the loop.
      for (size_t p = base.size(); p-- > 1;)
        if (base[p] == '.') {
          lang = extension_to_language(base.c_str() + p + 1);
          if (lang != nullptr) break;
        }
      if (lang == nullptr) {
        size_t dot = base.rfind('.');
        const char *extension = dot == std::string::npos ? "" : base.c_str() + dot + 1;
        // Status 0 makes error() print and return, so an unknown extension costs a warning, not
        // the run. The text shown is what follows the last dot, or nothing if there is none.
        error(0, 0, _("warning: file '%s' extension '%s' is unknown; will try C"), input.c_str(),
              extension);
        lang = "C";
      }
      // Each language named in the extension table also has a row in the language table, so this
      // lookup does not end in the "unknown" error.
      extractor = language_to_extractor(lang);
    }
    extract_from_file(input.c_str(), extractor, mdlp);
  }
  string_list_free(file_list);

  // Follows the last extraction, because the header depends on whether plurals or text outside
  // ASCII turned up. It is skipped when no header was created.
  if (!xtralato_omit_header) finalize_header(mdlp);
  // The descriptor exists only if an encoding needed conversion; (iconv_t)(-1) means none is open.
  // Resetting the variable keeps it from naming a closed descriptor.
  if (xtralato_global_source_iconv != (iconv_t)(-1)) {
    iconv_close(xtralato_global_source_iconv);
    xtralato_global_source_iconv = (iconv_t)(-1);
  }

  // The earlier check excludes both sorts being requested, so the order of these tests does not
  // matter. Sorting must precede printing, which takes the list in its current order.
  if (sort_by_filepos)
    msgdomain_list_sort_by_filepos(mdlp);
  else if (sort_by_msgid)
    msgdomain_list_sort_by_msgid(mdlp);

  // The int flags set by getopt_long are turned into bools here. Reaching this point counts as
  // success even if unknown extensions caused warnings on the way.
  msgdomain_list_print(mdlp, file_name.c_str(), output_syntax, force_po != 0, do_debug != 0);
  exit(EXIT_SUCCESS);
}
