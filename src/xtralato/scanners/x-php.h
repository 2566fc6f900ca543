// The scanner for PHP pages.
#ifndef X_PHP_H
#define X_PHP_H

#include <cstdio>

#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-context.h"

void extract_php(FILE *fp, const char *real_filename, const char *logical_filename,
                 flag_context_list_table_ty *flag_table, msgdomain_list *mdlp);

// -k WORD, or -k alone (null: no default keywords).
void x_php_keyword(const char *name);
// -a
void x_php_extract_all();

void init_flag_table_php();

#endif
