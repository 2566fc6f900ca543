// The extractor's state shared between the driver and the scanners.
#ifndef XTRALATO_H
#define XTRALATO_H

#include <cstdio>

#include "libtralatosrc/format.h"
#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-context.h"
#include "src/xtralato/xg-literalstring.h"

// A scanner's entry: scans the whole stream into the first domain's list.
typedef void (*extract_from_stream_func)(FILE *fp, const char *real_filename,
                                         const char *logical_filename,
                                         flag_context_list_table_ty *flag_table,
                                         msgdomain_list *mdlp);

// Set by the driver from the options; read by the collection and scanners.
extern message_list *exclude;        // -x: messages not to extract, or null
extern const char *msgstr_prefix;    // -m, or null
extern const char *msgstr_suffix;    // -M, or null
extern int xtralato_omit_header;     // --omit-header
extern bool recognize_format_qt;     // --qt
extern bool recognize_format_kde;    // --kde
extern bool recognize_format_boost;  // --boost

// The format-string parsers and literal parser of the file being scanned.
extern formatstring_parser *current_formatstring_parser1;
extern formatstring_parser *current_formatstring_parser2;
extern formatstring_parser *current_formatstring_parser3;
extern const literalstring_parser *current_literalstring_parser;

#endif
