// The scanner for librep Lisp.
#ifndef X_LIBREP_H
#define X_LIBREP_H

#include <cstdio>

#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-context.h"

// Declares the entry points for librep input: the setup of keywords, extract-all mode and format
// flags, and extract_librep, which reads one file.
void extract_librep(FILE *fp, const char *real_filename, const char *logical_filename,
                    flag_context_list_table_ty *flag_table, msgdomain_list *mdlp);
void x_librep_keyword(const char *name);
void x_librep_extract_all();
void init_flag_table_librep();

#endif
