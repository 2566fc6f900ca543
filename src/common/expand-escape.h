// The -e escapes of the shell runtime programs.
#ifndef SRC_EXPAND_ESCAPE_H
#define SRC_EXPAND_ESCAPE_H

// Expands \a \b \f \n \r \t \v, a double backslash and \NNN (octal); every
// other backslash stays with the character after it.  \c means "no newline
// at the end": with ADD_NEWLINE it is dropped and clears *ADD_NEWLINE;
// without, it stays as written.  Returns S itself when there is nothing to
// expand, otherwise a new string that lives until exit.
const char *expand_escape(const char *s, bool *add_newline);

#endif
