// The scanner for YCP.
#ifndef X_YCP_H
#define X_YCP_H

#include <cstdio>

#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-context.h"

// Messages go to the first domain of mdlp. Scanner state is shared, so calls must not overlap.
void extract_ycp(FILE *fp, const char *real_filename, const char *logical_filename,
                 flag_context_list_table_ty *flag_table, msgdomain_list *mdlp);
void init_flag_table_ycp();

#endif
