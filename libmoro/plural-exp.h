// Plural expressions of the Plural-Forms header field: parser and
// evaluator.  Kept free of other dependencies so that the runtime lookup and
// the catalog library share one implementation.
#ifndef LIBMORO_PLURAL_EXP_H
#define LIBMORO_PLURAL_EXP_H

#include <cstddef>

enum plural_operation {
  plural_var = 0,   // n
  plural_num = 1,   // a number
  plural_lnot = 2,  // !
  plural_mult = 3,
  plural_divide = 4,
  plural_module = 5,
  plural_plus = 6,
  plural_minus = 7,
  plural_less_than = 8,
  plural_greater_than = 9,
  plural_less_or_equal = 10,
  plural_greater_or_equal = 11,
  plural_equal = 12,
  plural_not_equal = 13,
  plural_land = 14,
  plural_lor = 15,
  plural_qmop = 16  // ?:
};

struct plural_expression {
  int nargs = 0;  // 0..3
  plural_operation operation = plural_num;
  unsigned long num = 0;  // for plural_num
  plural_expression *args[3] = {nullptr, nullptr, nullptr};
};

// The default "n != 1" expression (2 forms); never freed.
extern const plural_expression germanic_plural;

// Parses a C-like plural formula ("n != 1", "n%10==1 && n%100!=11 ? 0 : 1");
// null on a syntax error or excessive nesting.
plural_expression *parse_plural_expression(const char *formula);
void free_plural_expression(plural_expression *e);

// Parses a whole Plural-Forms value ("nplurals=2; plural=n != 1;").  Returns
// false when it is absent or invalid; on success *exprp is owned by the
// caller.
bool parse_plural_forms(const char *plural_forms_value, plural_expression **exprp,
                        unsigned long *npluralsp);

// Evaluates for n.  Division or modulo by zero sets *error (when given) and
// yields 0; never raises a signal.
unsigned long plural_eval(const plural_expression *e, unsigned long n, bool *error = nullptr);

#endif
