// The scanner for C, C++, Objective-C and ZORC-source.
#ifndef X_C_H
#define X_C_H

#include <cstdio>

#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-context.h"

void extract_c(FILE *fp, const char *real_filename, const char *logical_filename,
               flag_context_list_table_ty *flag_table, msgdomain_list *mdlp);
void extract_objc(FILE *fp, const char *real_filename, const char *logical_filename,
                  flag_context_list_table_ty *flag_table, msgdomain_list *mdlp);

// -k WORD, or -k alone (null: no default keywords).
void x_c_keyword(const char *name);
void x_objc_keyword(const char *name);
// -a
void x_c_extract_all();
// -T
void x_c_trigraphs();

void init_flag_table_c();
void init_flag_table_objc();
void init_flag_table_zorc_internal();

#endif
