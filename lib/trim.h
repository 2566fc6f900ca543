#ifndef TRALATOLIB_TRIM_H
#define TRALATOLIB_TRIM_H
// A heap copy of S without its trailing white space (HOW = TRIM_TRAILING),
// leading white space (TRIM_LEADING) or both (TRIM_BOTH), white space as
// the locale classifies it; invalid bytes are never white space.  The
// caller frees the result; exhausted memory ends the program.
enum { TRIM_TRAILING = 0, TRIM_LEADING = 1, TRIM_BOTH = 2 };
char *trim2(const char *s, int how);
inline char *trim(const char *s) { return trim2(s, TRIM_BOTH); }
inline char *trim_leading(const char *s) { return trim2(s, TRIM_LEADING); }
inline char *trim_trailing(const char *s) { return trim2(s, TRIM_TRAILING); }
#endif
