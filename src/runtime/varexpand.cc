// varexpand: copies standard input to standard output with references to
// environment variables ($NAME, ${NAME}) replaced by their values.
#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <string>
#include <vector>

#include "config.h"
#include "lib/progname.h"
#include "lib/progstart.h"
#include "lib/propername.h"
#include "libmoro/libmoro.h"

// No SHELL-FORMAT was given: every reference is substituted.
static bool all_variables;
// The names referenced in SHELL-FORMAT, one per reference, sorted.
static std::vector<std::string> variables_set;

static const struct option long_options[] = {{"help", no_argument, nullptr, 'h'},
                                             {"variables", no_argument, nullptr, 'v'},
                                             {"version", no_argument, nullptr, 'V'},
                                             {nullptr, 0, nullptr, 0}};

// Ends the process in every case, so main can call it from a switch without a break.
[[noreturn]] static void usage(int status) {
  if (status != EXIT_SUCCESS) usage_hint(status);
  printf(_("Usage: %s [OPTION] [SHELL-FORMAT]\n"), program_name);
  printf("\n");
  printf("%s", _("Substitutes the values of environment variables.\n"));
  printf("\n");
  printf("%s", _("Operation mode:\n"));
  printf("%s", _("  -v, --variables             output the variables occurring in SHELL-FORMAT\n"));
  printf("\n");
  printf("%s", _("Informative output:\n"));
  printf("%s", _("  -h, --help                  display this help and exit\n"));
  printf("%s", _("  -V, --version               output version information and exit\n"));
  printf("\n");
  printf("%s", _("In normal operation mode, standard input is copied to standard output,\n"
                 "with references to environment variables of the form $VARIABLE or ${VARIABLE}\n"
                 "being replaced with the corresponding values.  If a SHELL-FORMAT is given,\n"
                 "only those environment variables that are referenced in SHELL-FORMAT are\n"
                 "substituted; otherwise all environment variables references occurring in\n"
                 "standard input are substituted.\n"));
  printf("\n");
  printf("%s",
         _("When --variables is used, standard input is ignored, and the output consists\n"
           "of the environment variables that are referenced in SHELL-FORMAT, one per line.\n"));
  printf("\n");
  print_bug_report_line();
  exit(status);
}

// Variable names are ASCII only, whatever the locale.
static bool starts_name(int c) {
  // Explicit ranges instead of isalpha keep the answer independent of the locale. Both EOF and
  // bytes above 127 fall outside them.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
// Digits count only after the first character, so "$1" is no reference while "$A1" is.
static bool continues_name(int c) { return starts_name(c) || (c >= '0' && c <= '9'); }

// Calls CALLBACK (name, length) for every valid reference in STRING.
static void find_variables(const char *string, void (*callback)(const char *, size_t)) {
  // A failed match goes on from where it stopped, without skipping that byte. In "$$HOME" the
  // first "$" is followed by "$", which no name starts with, so the next round sees "$HOME" and
  // reports it.
  for (; *string != '\0';) {
    if (*string++ != '$') continue;
    bool opening_brace = false;
    if (*string == '{') {
      opening_brace = true;
      string++;
    }
    if (!starts_name((unsigned char)*string)) continue;
    const char *name = string;
    // The first character is already checked, hence the do loop; the terminating NUL continues no
    // name, so the scan cannot run past the end.
    do string++;
    while (continues_name((unsigned char)*string));
    const char *name_end = string;
    bool valid = true;
    if (opening_brace) {
      if (*string == '}')
        string++;
      else
        valid = false;  // an unclosed brace references nothing
    }
    // NAME points into STRING and has no terminator of its own, so callbacks must go by the
    // length. "${HOME}" yields "HOME" and 4.
    if (valid) callback(name, name_end - name);
  }
}

static void print_variable(const char *name, size_t length) {
  fwrite(name, 1, length, stdout);
  putchar('\n');
}

static void note_variable(const char *name, size_t length) {
  // Copies the bytes, so the set does not depend on the argument string. Repeated names are stored
  // again, which the lookup tolerates.
  variables_set.emplace_back(name, length);
}

// Prints in order of occurrence, repeats included; nothing is sorted or merged here.
static void print_variables(const char *string) { find_variables(string, print_variable); }

static void note_variables(const char *string) {
  variables_set.clear();
  find_variables(string, note_variable);
  // The order must be the one strcmp gives, because sorted_string_list_member decides by strcmp
  // which half to search.
  std::sort(
      variables_set.begin(), variables_set.end(),
      [](const std::string &a, const std::string &b) { return strcmp(a.c_str(), b.c_str()) < 0; });
}

// Binary search over the half-open range lo to hi; LIST must be sorted by strcmp. In
// {"A","B","C"}, looking for "C" compares "B" at mid 1, sets lo to 2 and leaves one candidate for
// the final test. An empty list skips the loop and gives false.
static bool sorted_string_list_member(const std::vector<std::string> &list, const char *s) {
  size_t lo = 0, hi = list.size();
  while (hi - lo > 1) {
    size_t mid = (lo + hi) / 2;
    int cmp = strcmp(list[mid].c_str(), s);
    if (cmp == 0) return true;
    if (cmp > 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  // After lo = mid + 1 the range can be empty, so lo < hi has to be tested before the element is
  // read.
  return lo < hi && list[lo] == s;
}

static int do_getc() {
  int c = getc(stdin);
  // A read error ends the program, so callers can take EOF as the real end of the input.
  if (c == EOF && ferror(stdin))
    error(EXIT_FAILURE, errno, _("error while reading \"%s\""), _("standard input"));
  return c;
}

// The callers push back at most one byte between reads, which is as much as ungetc guarantees.
static void do_ungetc(int c) {
  if (c != EOF) ungetc(c, stdin);
}

// Reads byte by byte with one byte of lookahead and recognizes the same syntax as find_variables,
// but must also reproduce the text of whatever is not substituted. Values are written straight to
// the output and never scanned again, so a "$" inside a value stays as it is.
static void subst_from_stdin() {
  static std::string buffer;  // the name being read, kept for the whole run
  for (;;) {
    int c = do_getc();
    if (c == EOF) break;
    if (c != '$') {
      putchar(c);
      continue;
    }
    bool opening_brace = false, closing_brace = false;
    c = do_getc();
    if (c == '{') {
      opening_brace = true;
      c = do_getc();
    }
    if (c == EOF || !starts_name(c)) {
      // Not a reference: the byte is looked at again, so "$$HOME" still
      // substitutes the second reference.
      do_ungetc(c);
      putchar('$');
      if (opening_brace) putchar('{');
      continue;
    }
    // Clearing keeps the allocated capacity, so later names rarely need a new allocation.
    buffer.clear();
    do {
      buffer += (char)c;
      c = do_getc();
    } while (c != EOF && continues_name(c));
    bool valid;
    if (opening_brace) {
      if (c == '}') {
        closing_brace = true;
        valid = true;
      } else {
        valid = false;
        // The byte after an unclosed name is not part of it and is read again as ordinary input:
        // "${HOME-x" prints "${HOME" below and then "-x".
        do_ungetc(c);
      }
    } else {
      valid = true;
      do_ungetc(c);
    }
    // With a SHELL-FORMAT, a well-formed reference to a name not listed there is treated like an
    // invalid one and copied through.
    if (valid && !all_variables && !sorted_string_list_member(variables_set, buffer.c_str()))
      valid = false;
    if (valid) {
      const char *value = getenv(buffer.c_str());
      // An unset variable is replaced by nothing, in contrast to an unlisted one, whose reference
      // stays in the output.
      if (value != nullptr) fputs(value, stdout);
    } else {
      putchar('$');
      if (opening_brace) putchar('{');
      fwrite(buffer.data(), 1, buffer.size(), stdout);
      // The brace was consumed when the name was accepted, so it has to be written back here; if
      // it was missing, none is invented.
      if (closing_brace) putchar('}');
    }
  }
}

int main(int argc, char **argv) {
  program_start(argv, PACKAGE_RUNTIME, 0);

  bool do_help = false, do_version = false, show_variables = false;
  int opt;
  while ((opt = getopt_long(argc, argv, "hvV", long_options, nullptr)) != EOF) {
    switch (opt) {
      case 'h':
        do_help = true;
        break;
      case 'v':
        show_variables = true;
        break;
      case 'V':
        do_version = true;
        break;
      default:
        usage(EXIT_FAILURE);
    }
  }
  if (do_version) {
    print_version_notice(PACKAGE_RUNTIME, "2003-2026", "Written by %s.\n",
                         {proper_name("Severin Achterberg")});
    exit(EXIT_SUCCESS);
  }
  if (do_help) usage(EXIT_SUCCESS);

  // After this check at most one argument is left, so optind == argc means that no SHELL-FORMAT
  // was given.
  if (argc - optind > 1) error(EXIT_FAILURE, 0, _("too many arguments"));
  if (show_variables) {
    if (optind == argc) error(EXIT_FAILURE, 0, _("missing arguments"));
    print_variables(argv[optind]);
    exit(EXIT_SUCCESS);
  }
  if (optind == argc) {
    // An empty SHELL-FORMAT takes the other branch: it lists no names, so nothing is substituted.
    all_variables = true;
  } else {
    all_variables = false;
    note_variables(argv[optind]);
  }
  subst_from_stdin();
  exit(EXIT_SUCCESS);
}
