// ASCII quotation marks to typographic ones in UTF-8 translations.
#ifndef SRC_POPIPE_FILTER_QUOTE_H
#define SRC_POPIPE_FILTER_QUOTE_H

#include <cstddef>

// LEN bytes at STR (NUL-terminated) to a new NUL-terminated heap buffer in
// *RESULTP of *LENGTHP bytes (the NUL not counted).  BOLD wraps each quoted
// passage in the terminal's bold-on and reset sequences.
void convert_ascii_quote_to_unicode(const char *str, size_t len, char **resultp, size_t *lengthp,
                                    bool bold);
void ascii_quote_to_unicode(const char *str, size_t len, char **resultp, size_t *lengthp);
void ascii_quote_to_unicode_bold(const char *str, size_t len, char **resultp, size_t *lengthp);

#endif
