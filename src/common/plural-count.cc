/*
 * Has the catalog library parse a header's plural formula and count, and returns the count alone.
 */
#include "src/common/plural-count.h"

#include "libtralatosrc/plural-exp.h"

unsigned long get_plural_count(const char *header_msgstr) {
  const plural_expression *expression;
  unsigned long nplurals;
  extract_plural_expression(header_msgstr, &expression, &nplurals);
  return nplurals;
}
