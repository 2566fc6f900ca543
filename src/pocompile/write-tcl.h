// Writing a domain's messages as a Tcl message file for msgcat.
#ifndef SRC_WRITE_TCL_H
#define SRC_WRITE_TCL_H

#include <cstdio>

#include "libtralatosrc/message.h"

// Writes MLP (in CANONICAL_ENCODING, or the header's charset when null) to
// DIRECTORY/<locale>.msg, where <locale> is LOCALE_NAME in lower case and
// cut at its first '.'.  Returns 0 on success (also for an empty list: no
// file), 1 for a catalog the format cannot hold or a file that cannot be
// created.
int msgdomain_write_tcl(message_list *mlp, const char *canonical_encoding, const char *locale_name,
                        const char *directory);

// The commands, one line per entry; MLP is in UTF-8.
void write_msg(FILE *output_file, message_list *mlp, const char *locale_name);
// STR (UTF-8) as a double-quoted Tcl word that substitutes nothing.
void write_tcl_string(FILE *stream, const char *str);

#endif
