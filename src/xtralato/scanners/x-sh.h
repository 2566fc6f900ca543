// The scanner for shell scripts.
#ifndef X_SH_H
#define X_SH_H

#include <cstdio>

#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-context.h"

// extract_sh scans one open file into mdlp; keyword and extract-all choices count only if made
// before that call.
void extract_sh(FILE *fp, const char *real_filename, const char *logical_filename,
                flag_context_list_table_ty *flag_table, msgdomain_list *mdlp);
void x_sh_keyword(const char *name);
void x_sh_extract_all();
void init_flag_table_sh();

#endif
