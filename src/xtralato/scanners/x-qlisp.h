// The scanner for QuilloLisp, the editor's Lisp dialect.
#ifndef X_QLISP_H
#define X_QLISP_H

#include <cstdio>

#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-context.h"

// Keywords and extract-all change settings shared by later extractions, so make those calls before
// extract_qlisp scans the files they are for.
void extract_qlisp(FILE *fp, const char *real_filename, const char *logical_filename,
                   flag_context_list_table_ty *flag_table, msgdomain_list *mdlp);
void x_qlisp_keyword(const char *name);
void x_qlisp_extract_all();
void init_flag_table_qlisp();

#endif
