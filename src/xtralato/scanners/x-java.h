// The scanner for Java.
#ifndef X_JAVA_H
#define X_JAVA_H

#include <cstdio>

#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-context.h"

void extract_java(FILE *fp, const char *real_filename, const char *logical_filename,
                  flag_context_list_table_ty *flag_table, msgdomain_list *mdlp);
// -k WORD, or -k alone (null: no default keywords).
void x_java_keyword(const char *name);
// -a
void x_java_extract_all();
void init_flag_table_java();

#endif
