// The scanner for awk.
#ifndef X_AWK_H
#define X_AWK_H

#include <cstdio>

#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-context.h"

void extract_awk(FILE *fp, const char *real_filename, const char *logical_filename,
                 flag_context_list_table_ty *flag_table, msgdomain_list *mdlp);
// -k WORD, or -k alone (null: no default keywords).
void x_awk_keyword(const char *name);
// -a
void x_awk_extract_all();
void init_flag_table_awk();

#endif
