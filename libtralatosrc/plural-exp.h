// Plural expressions of the Plural-Forms header field.
#ifndef TRALATOSRC_PLURAL_EXP_H
#define TRALATOSRC_PLURAL_EXP_H

#include <cstddef>
#include <memory>

enum plural_operation {
  plural_var = 0,      // n
  plural_num = 1,      // a number
  plural_lnot = 2,     // !
  plural_mult = 3, plural_divide = 4, plural_module = 5, plural_plus = 6, plural_minus = 7,
  plural_less_than = 8, plural_greater_than = 9, plural_less_or_equal = 10,
  plural_greater_or_equal = 11, plural_equal = 12, plural_not_equal = 13,
  plural_land = 14, plural_lor = 15,
  plural_qmop = 16     // ?:
};

struct plural_expression {
  int nargs = 0;                  // 0..3
  plural_operation operation = plural_num;
  unsigned long num = 0;          // for plural_num
  plural_expression *args[3] = {nullptr, nullptr, nullptr};
};

// The default "n != 1" expression (2 forms); never freed.
extern const plural_expression germanic_plural;

// Parses a Plural-Forms formula; null on a syntax error.
plural_expression *parse_plural_expression(const char *formula);
void free_plural_expression(plural_expression *e);

// From a header's msgstr (or null): always a valid expression and nplurals;
// the default when Plural-Forms is absent or invalid.  *exprp is owned by the
// library (do not free).
void extract_plural_expression(const char *header_msgstr, const plural_expression **exprp,
                               unsigned long *npluralsp);

// Evaluates for n.  Division or modulo by zero sets *error (when given) and
// yields 0; never raises a signal.
unsigned long plural_eval(const plural_expression *e, unsigned long n, bool *error = nullptr);

// Checks a Plural-Forms expression against nplurals for n = 0..999: every
// value must lie below nplurals.  Returns the number of problems reported
// (through po_gram_error_at_line at the header's position); fills
// distribution when given.
int check_plural_eval(const plural_expression *e, unsigned long nplurals,
                      const struct message *header, struct plural_distribution *distribution);

// Common languages' plural rules.
struct plural_table_entry {
  const char *lang;
  const char *language;
  const char *value;  // the Plural-Forms value, "nplurals=...; plural=...;"
};
extern const plural_table_entry plural_table[];
extern const size_t plural_table_size;

#endif
