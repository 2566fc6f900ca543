// The scanner for Smalltalk.
#ifndef X_SMALLTALK_H
#define X_SMALLTALK_H

#include <cstdio>

#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-context.h"

// extract_smalltalk reads one open file and adds its NLS texts to the first domain in mdlp.
void extract_smalltalk(FILE *fp, const char *real_filename, const char *logical_filename,
                       flag_context_list_table_ty *flag_table, msgdomain_list *mdlp);

#endif
