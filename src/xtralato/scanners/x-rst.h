// The scanner for resource string tables written by Pascal compilers.
#ifndef X_RST_H
#define X_RST_H

#include <cstdio>

#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-context.h"

void extract_rst(FILE *fp, const char *real_filename, const char *logical_filename,
                 flag_context_list_table_ty *flag_table, msgdomain_list *mdlp);

#endif
