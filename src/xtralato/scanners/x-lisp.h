// The scanner for Common Lisp.
#ifndef X_LISP_H
#define X_LISP_H

#include <cstdio>

#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-context.h"

// Declares the entry points for Common Lisp input: the setup of keywords, extract-all mode and
// format flags, and extract_lisp, which reads one file.
void extract_lisp(FILE *fp, const char *real_filename, const char *logical_filename,
                  flag_context_list_table_ty *flag_table, msgdomain_list *mdlp);
void x_lisp_keyword(const char *name);
void x_lisp_extract_all();
void init_flag_table_lisp();

#endif
