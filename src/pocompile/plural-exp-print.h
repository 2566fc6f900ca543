// Printing a parsed plural expression as source code of a target language,
// for the writers that generate a plural function (Java, C#).
#ifndef SRC_POCOMPILE_PLURAL_EXP_PRINT_H
#define SRC_POCOMPILE_PLURAL_EXP_PRINT_H

#include <cstdio>

#include "libtralatosrc/plural-exp.h"

// The languages the printer knows.  Java and C# share C's operators but,
// unlike C, keep booleans and integers apart, so every conversion between
// them is spelled out.
enum plural_code_language { plural_code_java, plural_code_csharp };

// Whether E yields only 0 or 1, so that it can be printed as a boolean.
bool is_expression_boolean(const plural_expression *e);

// Writes E as an expression of type long (AS_BOOLEAN false) or boolean
// (AS_BOOLEAN true) in LANGUAGE, over the variable n.  Nesting is bounded by
// the expression parser, so the recursion is too.
void write_plural_expression(FILE *stream, const plural_expression *e, bool as_boolean,
                             plural_code_language language);

// The Java writer's name for it.
inline void write_java_expression(FILE *stream, const plural_expression *e, bool as_boolean) {
  write_plural_expression(stream, e, as_boolean, plural_code_java);
}

#endif
