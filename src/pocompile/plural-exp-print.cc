/*
 * Turns a parsed plural expression into source text by walking its tree, with each node told
 * whether its surroundings want a boolean or an integer. A node prints itself in its natural type;
 * when the other type is wanted, the printer is called again on the same node with the flag
 * reversed, and a conversion is written around the result. Whether a conditional can be printed as
 * a boolean depends on both its branches. Compound forms carry their own parentheses, so operator
 * precedence never matters.
 */
#include "src/pocompile/plural-exp-print.h"

#include <cstdlib>

// Judges by the operator without evaluating: n * 0 counts as an integer although it yields only 0.
// The condition of a conditional is not looked at, since it only selects a branch.
bool is_expression_boolean(const plural_expression *e) {
  switch (e->operation) {
    case plural_var:
    case plural_mult:
    case plural_divide:
    case plural_module:
    case plural_plus:
    case plural_minus:
      return false;
    case plural_num:
      return e->num == 0 || e->num == 1;
    case plural_lnot:
    case plural_less_than:
    case plural_greater_than:
    case plural_less_or_equal:
    case plural_greater_or_equal:
    case plural_equal:
    case plural_not_equal:
    case plural_land:
    case plural_lor:
      return true;
    case plural_qmop:
      return is_expression_boolean(e->args[1]) && is_expression_boolean(e->args[2]);
  }
  abort();
}

// The spaces belong to the text, so the caller adds none. An operation without a binary operator
// aborts the process.
static const char *binary_operator(plural_operation op) {
  switch (op) {
    case plural_mult:
      return " * ";
    case plural_divide:
      return " / ";
    case plural_module:
      return " % ";
    case plural_plus:
      return " + ";
    case plural_minus:
      return " - ";
    case plural_less_than:
      return " < ";
    case plural_greater_than:
      return " > ";
    case plural_less_or_equal:
      return " <= ";
    case plural_greater_or_equal:
      return " >= ";
    case plural_equal:
      return " == ";
    case plural_not_equal:
      return " != ";
    case plural_land:
      return " && ";
    case plural_lor:
      return " || ";
    default:
      abort();
  }
}

void write_plural_expression(FILE *stream, const plural_expression *e, bool as_boolean,
                             plural_code_language language) {
  // Both languages spell these expressions the same way today; the
  // parameter keeps one printer for both should they ever differ.
  (void)language;
  auto sub = [&](const plural_expression *x, bool b) {
    write_plural_expression(stream, x, b, language);
  };
  // Cannot loop: the integer-valued cases never come back here once as_boolean is false. The
  // variable prints as (n != 0).
  auto int_as_boolean = [&]() {
    fputs("(", stream);
    write_plural_expression(stream, e, false, language);
    fputs(" != 0)", stream);
  };
  // The opposite wrapping: n == 1 wanted as an integer prints as ((n == 1) ? 1 : 0).
  auto boolean_as_int = [&]() {
    fputs("(", stream);
    write_plural_expression(stream, e, true, language);
    fputs(" ? 1 : 0)", stream);
  };
  switch (e->operation) {
    case plural_var:
      if (as_boolean)
        int_as_boolean();
      else
        fputs("n", stream);
      return;
    case plural_num:
      if (as_boolean)
        fputs(e->num != 0 ? "true" : "false", stream);
      else
        fprintf(stream, "%lu", e->num);
      return;
    case plural_lnot:
      if (as_boolean) {
        fputs("(!", stream);
        sub(e->args[0], true);
        fputs(")", stream);
      } else {
        boolean_as_int();
      }
      return;
    case plural_mult:
    case plural_divide:
    case plural_module:
    case plural_plus:
    case plural_minus:
      if (as_boolean) {
        int_as_boolean();
      } else {
        fputs("(", stream);
        sub(e->args[0], false);
        fputs(binary_operator(e->operation), stream);
        sub(e->args[1], false);
        fputs(")", stream);
      }
      return;
    case plural_less_than:
    case plural_greater_than:
    case plural_less_or_equal:
    case plural_greater_or_equal:
    case plural_equal:
    case plural_not_equal:
    case plural_land:
    case plural_lor:
      if (as_boolean) {
        // Comparisons yield a boolean but compare integers; only && and || take boolean operands.
        // So n % 10 == 1 && n != 11 prints as (((n % 10) == 1) && (n != 11)).
        bool operands_boolean = e->operation == plural_land || e->operation == plural_lor;
        fputs("(", stream);
        sub(e->args[0], operands_boolean);
        fputs(binary_operator(e->operation), stream);
        sub(e->args[1], operands_boolean);
        fputs(")", stream);
      } else {
        boolean_as_int();
      }
      return;
    case plural_qmop:
      if (!as_boolean) {
        fputs("(", stream);
        sub(e->args[0], true);
        fputs(" ? ", stream);
        sub(e->args[1], false);
        fputs(" : ", stream);
        sub(e->args[2], false);
        fputs(")", stream);
      } else if (is_expression_boolean(e->args[1]) && is_expression_boolean(e->args[2])) {
        fputs("(", stream);
        sub(e->args[0], true);
        fputs(" ? ", stream);
        sub(e->args[1], true);
        fputs(" : ", stream);
        sub(e->args[2], true);
        fputs(")", stream);
      } else {
        // One integer branch is enough to come here: n == 1 ? 0 : 2 prints as (((n == 1) ? 0 : 2)
        // != 0).
        int_as_boolean();
      }
      return;
  }
  abort();
}
