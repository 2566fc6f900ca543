#include "src/common/msgl-join.h"

#include <error.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "libmoro/libmoro.h"
#include "libtralatosrc/msgl-cat.h"
#include "libtralatosrc/read-catalog.h"

void read_count_option(const char *arg, int *value) {
  char *end;
  errno = 0;
  long n = strtol(arg, &end, 10);
  if (end == arg) return;  // no digits: the setting stays
  if (errno == ERANGE || n < INT_MIN || n > INT_MAX)
    error(EXIT_FAILURE, 0, _("number out of range: %s"), arg);
  *value = (int)n;
}

string_list *join_file_list(const char *files_from, int argc, char **argv, int first) {
  string_list *list =
      files_from != nullptr ? read_names_from_file(files_from) : string_list_alloc();
  for (int i = first; i < argc; i++) string_list_append_unique(list, argv[i]);
  return list;
}

void check_join_selection(int more, int less) {
  // Besides more >= less and less < 2, a gap with no whole number in it
  // (-> 1 -< 2) selects nothing either.
  if (!catenate_selection_possible(more, less))
    error(EXIT_FAILURE, 0, _("impossible selection criteria specified (%d < n < %d)"), more, less);
}

void join_and_print(string_list *files, const char *to_code, const char *lang,
                    const catalog_output_settings &s, bool force_po) {
  // Every input is read before the output is opened, so the output may be
  // one of the inputs.
  msgdomain_list *result = catenate_msgdomain_list(files, s.input_syntax, to_code);
  string_list_free(files);
  sort_catalog(result, s);
  if (lang != nullptr) msgdomain_list_set_header_field(result, "Language:", lang);
  print_catalog(result, s, force_po);
}
