// The scanner for user-interface description files (three XML dialects),
// and the XML layer it shares with the settings-schema scanner.
#ifndef X_GLADE_H
#define X_GLADE_H

#include <expat.h>

#include <cstdint>
#include <cstdio>

#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-context.h"

void extract_glade(FILE *fp, const char *real_filename, const char *logical_filename,
                   flag_context_list_table_ty *flag_table, msgdomain_list *mdlp);

// -k NAME, or -k alone (null: no default element names).
void x_glade_keyword(const char *name);
// -a
void x_glade_extract_all();

// Expat's current position as 64-bit counts, whatever its build's size type.
uint64_t rpl_XML_GetCurrentLineNumber(XML_Parser parser);
uint64_t rpl_XML_GetCurrentColumnNumber(XML_Parser parser);

// Parses the whole stream with the given element and character-data
// handlers (user data: the parser) and the shared comment handler.  Malformed
// XML, a read error and an entity that would expand without bound are fatal.
void xml_scan_stream(FILE *fp, const char *real_filename, const char *logical_filename,
                     XML_StartElementHandler start, XML_EndElementHandler end,
                     XML_CharacterDataHandler character_data);

#endif
