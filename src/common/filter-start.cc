/*
 * Settles what a filter does before its work: print version or help and exit, or take one input
 * file, with operands and option sharing one error for a second file.
 */
#include "src/common/filter-start.h"

#include <error.h>

#include <cstdlib>

#include "config.h"
#include "lib/progstart.h"
#include "lib/propername.h"
#include "libmoro/libmoro.h"

void handle_informative_options(bool do_version, bool do_help, const char *author,
                                void (*usage)()) {
  if (do_version) {
    print_version_notice(PACKAGE, "2001-2026", "Written by %s.\n", {proper_name(author)});
    exit(EXIT_SUCCESS);
  }
  if (do_help) {
    usage();
    exit(EXIT_SUCCESS);
  }
}

[[noreturn]] static void more_than_one_input() {
  // Status 0 makes error() return, so that usage_hint still runs.
  error(0, 0, _("at most one input file allowed"));
  usage_hint(EXIT_FAILURE);
}

const char *single_input_operand(int argc, char **argv, int first) {
  if (first >= argc) return "-";
  if (first + 1 < argc) more_than_one_input();
  return argv[first];
}

void set_input_option(const char **input_file, const char *name) {
  // Null means no file yet, so the caller must set *INPUT_FILE to null before the first call.
  if (*input_file != nullptr) more_than_one_input();
  *input_file = name;
}
