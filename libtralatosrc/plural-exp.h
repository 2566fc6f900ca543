// Plural expressions of the Plural-Forms header field, as catalogs use them.
#ifndef TRALATOSRC_PLURAL_EXP_H
#define TRALATOSRC_PLURAL_EXP_H

#include <cstddef>

#include "libmoro/plural-exp.h"

struct message;
struct plural_distribution;

// From a header's msgstr (or null): always a valid expression and nplurals;
// the default "n != 1" with 2 forms when Plural-Forms is absent or invalid.
// *exprp is owned by the library (do not free).
void extract_plural_expression(const char *header_msgstr, const plural_expression **exprp,
                               unsigned long *npluralsp);

// Checks a Plural-Forms expression against nplurals for small n: every value
// must lie below nplurals.  Returns the number of problems reported (at the
// header's position); fills distribution when given.
int check_plural_eval(const plural_expression *e, unsigned long nplurals, const message *header,
                      plural_distribution *distribution);

// Common languages' plural rules.
struct plural_table_entry {
  const char *lang;
  const char *language;
  const char *value;  // the Plural-Forms value, "nplurals=...; plural=...;"
};
extern const plural_table_entry plural_table[];
extern const size_t plural_table_size;

#endif
