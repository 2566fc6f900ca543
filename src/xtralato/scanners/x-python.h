// The scanner for Python.
#ifndef X_PYTHON_H
#define X_PYTHON_H

#include <cstdio>

#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-context.h"

// Declares one extraction call, taking an open stream, its two names, a flag table and a domain
// list, beside three set-up calls.
void extract_python(FILE *fp, const char *real_filename, const char *logical_filename,
                    flag_context_list_table_ty *flag_table, msgdomain_list *mdlp);
void x_python_keyword(const char *name);
void x_python_extract_all();
void init_flag_table_python();

#endif
