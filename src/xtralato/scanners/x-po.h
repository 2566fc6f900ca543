// Catalogs as extractor input: PO, Java .properties and .strings files.
#ifndef X_PO_H
#define X_PO_H

#include <cstdio>

#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-context.h"

// Parses a catalog in one of three syntaxes and merges its entries into the message list of the
// first domain in mdlp. Errors found while reading or merging end the program instead of returning
// to the caller.
void extract_po(FILE *fp, const char *real_filename, const char *logical_filename,
                flag_context_list_table_ty *flag_table, msgdomain_list *mdlp);
void extract_properties(FILE *fp, const char *real_filename, const char *logical_filename,
                        flag_context_list_table_ty *flag_table, msgdomain_list *mdlp);
void extract_stringtable(FILE *fp, const char *real_filename, const char *logical_filename,
                         flag_context_list_table_ty *flag_table, msgdomain_list *mdlp);

#endif
