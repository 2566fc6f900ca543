// The scanner for desktop entry files.
#ifndef X_DESKTOP_H
#define X_DESKTOP_H

#include <cstdio>

#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-context.h"

void extract_desktop(FILE *fp, const char *real_filename, const char *logical_filename,
                     flag_context_list_table_ty *flag_table, msgdomain_list *mdlp);

// -k KEY, or -k alone (null: no standard keys).
void x_desktop_keyword(const char *key);

#endif
