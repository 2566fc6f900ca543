// The catalog-output options that the catalog filters share (-o, -D, -P,
// -p, -e, -E, -i, -n, -w, -s, -F and the long-only ones), parsed into one
// record, and the end of their run: sort as asked, then print.
#ifndef SRC_OUTPUT_OPTIONS_H
#define SRC_OUTPUT_OPTIONS_H

#include <climits>

#include "libtralatosrc/message.h"
#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/write-catalog.h"
#include "src/common/usage-lines.h"

// Option codes of the long-only options, and of the long forms a program
// offers without their short letter when it gives that letter another
// meaning (OPT_ESCAPE, OPT_SORT_*); a program's own long-only options start
// at CATALOG_OPTION_END.
enum {
  OPT_COLOR = CHAR_MAX + 1,
  OPT_STYLE,
  OPT_NO_ESCAPE,
  OPT_ESCAPE,
  OPT_INDENT,
  OPT_NO_LOCATION,
  OPT_STRICT,
  OPT_STRINGTABLE_INPUT,
  OPT_STRINGTABLE_OUTPUT,
  OPT_NO_WRAP,
  OPT_SORT_OUTPUT,
  OPT_SORT_BY_FILE,
  CATALOG_OPTION_END
};

struct catalog_output_settings {
  const char *output_file = nullptr;  // null or "-": standard output
  catalog_input_format_ty input_syntax = input_format_po;
  catalog_output_format_ty output_syntax = output_format_po;
  bool sort_by_msgid = false;
  bool sort_by_filepos = false;
  // --color=test asks for the colour test instead of being a usage error.
  bool accept_color_test = false;
};

// Handles OPT (the value getopt_long returned, ARG its optarg) when it is
// one of the shared options: true then.  A bad --add-location TYPE or
// --color WHEN (or the colour-test value where it is not accepted) ends
// the program with the usage hint.
bool handle_catalog_output_option(int opt, const char *arg, catalog_output_settings *s);

// Both sort options together are fatal.
void check_sort_options(const catalog_output_settings &s);

// Sorts the catalog as asked; returns it.
msgdomain_list *sort_catalog(msgdomain_list *mdlp, const catalog_output_settings &s);

// The help lines of the shared output details, from --color to -F.
// FILTER_WORDING: the wording of the attribute and joining filters ("write
// the .po file using indented style", ...) instead of the shorter one of
// the conversion programs ("indented output style", ...).
void print_output_details_usage(bool filter_wording);

// Prints the catalog to the output file in the output syntax.
void print_catalog(msgdomain_list *mdlp, const catalog_output_settings &s, bool force_po);

#endif
