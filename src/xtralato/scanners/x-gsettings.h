// The scanner for settings schema files.
#ifndef X_GSETTINGS_H
#define X_GSETTINGS_H

#include <cstdio>

#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-context.h"

// Messages go to the first domain in mdlp; the flag table is accepted but not used.
void extract_gsettings(FILE *fp, const char *real_filename, const char *logical_filename,
                       flag_context_list_table_ty *flag_table, msgdomain_list *mdlp);

#endif
