/*
 * Prints program names and ready-made multi-line diagnostics on standard error. Errors and
 * warnings share one printing path, which also frees their strings; they differ only in the count.
 */
#include "lib/error-progname.h"

#include <cstdio>
#include <cstdlib>

#include "lib/progname.h"

bool error_with_progname = true;

void maybe_print_progname() {
  if (error_with_progname && program_name != nullptr) fprintf(stderr, "%s: ", program_name);
}

static void multiline_print(char *prefix, char *text) {
  // Keep the order of the program's output and its diagnostics.
  fflush(stdout);
  if (prefix != nullptr) fputs(prefix, stderr);
  if (text != nullptr) fputs(text, stderr);
  free(prefix);
  free(text);
}

void multiline_error(char *prefix, char *text) {
  // A null text is not counted, even if a prefix is printed.
  if (text != nullptr) ++error_message_count;
  multiline_print(prefix, text);
}

void multiline_warning(char *prefix, char *text) { multiline_print(prefix, text); }
