// Character sets of catalogs.
#ifndef TRALATOSRC_PO_CHARSET_H
#define TRALATOSRC_PO_CHARSET_H

#include <cstddef>
#include <string>

#include "libtralatosrc/message.h"

// Canonical names are static strings: compare them by pointer.
extern const char *po_charset_ascii;
extern const char *po_charset_utf8;
// The canonical name of a charset (case-insensitive), or null if unknown.
const char *po_charset_canonicalize(const char *charset);
// Whether the charset is ASCII-compatible enough for the PO syntax.
bool po_is_charset_weird(const char *canon_charset);
bool po_is_charset_weird_cjk(const char *canon_charset);

// Returns the length of the character starting at s (at most end - s), for
// charsets in which an ASCII byte may be part of a multibyte character.
typedef size_t (*character_iterator_t)(const char *s);
character_iterator_t po_charset_character_iterator(const char *canon_charset);

// The charset named in a header text after "charset=", or "".
std::string header_charset(const std::string &header_msgstr);

// In-place conversion.  from == null takes the header's charset.  The header's
// charset is rewritten and the index kept valid.  An unconvertible string is
// fatal, naming the file and the entry's position.  Returns whether something
// changed.
bool iconv_message_list(message_list *mlp, const char *canon_from_code, const char *canon_to_code,
                        const char *from_filename);
// Fatal when a catalog cannot be written in the charset (the wide
// encodings, whose bytes do not keep ASCII).
void po_charset_check_target(const char *canon_to_code);
msgdomain_list *iconv_msgdomain_list(msgdomain_list *mdlp, const char *to_code, bool update_header,
                                     const char *from_filename);
bool is_message_list_iconvable(message_list *mlp, const char *canon_from_code,
                               const char *canon_to_code);
bool is_ascii_string(const char *s);
bool is_ascii_message_list(const message_list *mlp);
bool is_ascii_msgdomain_list(const msgdomain_list *mdlp);
// Warns when the catalog's charset differs from the locale's.
void compare_po_locale_charsets(const msgdomain_list *mdlp);
// Converts a string between two charsets; fatal on failure.
std::string convert_string_directly(const char *from_code, const char *to_code,
                                    const std::string &s);

#endif
