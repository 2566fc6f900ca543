// What the programs that hold a catalog of definitions against a reference
// catalog (poblend, pocheck) share.
#ifndef SRC_CATALOG_PAIR_H
#define SRC_CATALOG_PAIR_H

#include <optional>
#include <string>

#include "libtralatosrc/message.h"

// Exactly two operands, def.po and ref.pot, from OPTIND on: otherwise the
// program ends with a diagnostic and the usage hint.
void check_def_ref_operands(int argc, int optind);

// Exact lookups run once per reference message; a list read without its
// lookup table would make them linear.  MLP may be null.
void ensure_lookup_table(message_list *mlp);

// The value after the first "charset=" of a live header's translation, up
// to white space; none when there is no such header or text.
std::optional<std::string> header_charset_of(const message *header);
// The first header charset of a catalog, in domain and message order.
std::optional<std::string> first_header_charset(const msgdomain_list *mdlp);

// The canonical charset fuzzy matching reads the definitions in: the
// catalog's encoding when it is known, else that of its first header, else
// ASCII.
const char *fuzzy_matching_charset(const msgdomain_list *def);

#endif
