// What the three front ends of catalog joining (pojoin, poshared, podedup)
// share: the count options, the file list, the selection check, and the
// run from the joining to the printed result.
#ifndef SRC_MSGL_JOIN_H
#define SRC_MSGL_JOIN_H

#include "libtralatosrc/str-list.h"
#include "src/common/output-options.h"

// The NUMBER of -< and ->: stored in *VALUE only when at least one digit was
// read.  A number that does not fit an int is fatal.
void read_count_option(const char *arg, int *value);

// The input names: those listed in FILES_FROM (when not null), then the
// operands ARGV[FIRST..ARGC-1], a name already in the list not added again.
string_list *join_file_list(const char *files_from, int argc, char **argv, int first);

// The selection more_than < n < less_than must hold for some count n:
// otherwise fatal "impossible selection criteria specified".
void check_join_selection(int more_than, int less_than);

// Joins FILES with the library's selection settings as they are, sorts the
// result as asked, sets the header field "Language:" to LANG when not null,
// and prints it.
void join_and_print(string_list *files, const char *to_code, const char *lang,
                    const catalog_output_settings &s, bool force_po);

#endif
