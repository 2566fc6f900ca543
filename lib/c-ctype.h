// Character classes and case mapping by the ASCII code alone, the same in
// every locale: for program sources and catalog headers.  Each classifier
// takes a byte value or EOF; values outside 0..127 are in no class.
#ifndef TRALATOLIB_C_CTYPE_H
#define TRALATOLIB_C_CTYPE_H

inline bool c_isascii(int c) { return c >= 0 && c <= 127; }
inline bool c_isdigit(int c) { return c >= '0' && c <= '9'; }
inline bool c_islower(int c) { return c >= 'a' && c <= 'z'; }
inline bool c_isupper(int c) { return c >= 'A' && c <= 'Z'; }
inline bool c_isalpha(int c) { return c_islower(c) || c_isupper(c); }
inline bool c_isalnum(int c) { return c_isalpha(c) || c_isdigit(c); }
inline bool c_isblank(int c) { return c == ' ' || c == '\t'; }
inline bool c_iscntrl(int c) { return (c >= 0 && c <= 31) || c == 127; }
inline bool c_isgraph(int c) { return c >= 33 && c <= 126; }
inline bool c_isprint(int c) { return c >= 32 && c <= 126; }
inline bool c_ispunct(int c) { return c_isgraph(c) && !c_isalnum(c); }
inline bool c_isspace(int c) { return (c >= 9 && c <= 13) || c == ' '; }
inline bool c_isxdigit(int c) {
  return c_isdigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
inline int c_tolower(int c) { return c_isupper(c) ? c - 'A' + 'a' : c; }
inline int c_toupper(int c) { return c_islower(c) ? c - 'a' + 'A' : c; }

#endif
