/*
 * Expands one list of format kinds into two name tables that share the same index order, and tests
 * format flags.
 */
#include "libtralatosrc/message.h"

#define TRALATO_FORMAT_NAME(id, name, pretty) name,
const char *const format_language[NFORMATS] = {TRALATO_FORMAT_KINDS(TRALATO_FORMAT_NAME)};
#undef TRALATO_FORMAT_NAME

#define TRALATO_FORMAT_PRETTY(id, name, pretty) pretty,
const char *const format_language_pretty[NFORMATS] = {TRALATO_FORMAT_KINDS(TRALATO_FORMAT_PRETTY)};
#undef TRALATO_FORMAT_PRETTY

// Any flag value other than these three gives false.
bool possible_format_p(format_flag f) {
  return f == format_yes || f == format_yes_according_to_context || f == format_possible;
}
