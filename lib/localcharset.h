// The character set of the current locale under a canonical name.
#ifndef TRALATOLIB_LOCALCHARSET_H
#define TRALATOLIB_LOCALCHARSET_H
// The declaration matches the one libunistring's headers carry, so both can
// be included together; this definition is the one the programs use.
extern "C" const char *locale_charset(void);
// The alias table from the file charset.alias in $CHARSETALIASDIR (unless
// unset or empty) or in the library directory: pairs of NUL-terminated
// names (alias, canonical), ended by an empty name.  Read once per run; no
// file or an unreadable one gives the empty table.
const char *get_charset_aliases();
#endif
