// The scanner for Scheme.
#ifndef X_SCHEME_H
#define X_SCHEME_H

#include <cstdio>

#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-context.h"

// Set keywords and extract-all before calling extract_scheme, which reads them from settings that
// stay in force from one call to the next.
void extract_scheme(FILE *fp, const char *real_filename, const char *logical_filename,
                    flag_context_list_table_ty *flag_table, msgdomain_list *mdlp);
void x_scheme_keyword(const char *name);
void x_scheme_extract_all();
void init_flag_table_scheme();

#endif
