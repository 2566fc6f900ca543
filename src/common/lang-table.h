// English names of languages: ISO 639 codes and locale names to names.
#ifndef SRC_LANG_TABLE_H
#define SRC_LANG_TABLE_H

#include <cstddef>

struct language_type {
  const char *code;     // ISO 639 code, or a locale name in the variant table
  const char *english;  // plain ASCII
};

extern const language_type language_table[];
extern const size_t language_table_size;
extern const language_type language_variant_table[];
extern const size_t language_variant_table_size;

// The code (or locale name) of the first row, variants first, whose English
// name is exactly the LENGTH bytes at NAME; null when none matches.
const char *language_code_of_english_name(const char *name, size_t length);

// The English name of CATALOGNAME (looked up in the variant table) or else
// of LANGUAGE (in the main table); either may be null.  Null when neither
// matches.
const char *language_english_name(const char *catalogname, const char *language);

#endif
