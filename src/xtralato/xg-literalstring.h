// Decoding of raw string literals (escapes still in them) into UTF-8.
#ifndef XG_LITERALSTRING_H
#define XG_LITERALSTRING_H

#include <string>

#include "libtralatosrc/pos.h"

// The value of a hexadecimal digit, or -1 for any other character.
inline int hex_digit_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Escape kinds of a collected string (bits).
enum { LET_NONE = 0, LET_ANSI_C = 1, LET_UNICODE = 2 };

struct literalstring_parser {
  std::string (*parse)(const char *string, const source_position *pos, int escape);
};

// C escapes and \u, \U; raw bytes go through the source-encoding conversion.
std::string literalstring_parse(const char *string, const source_position *pos, int escape);
extern const literalstring_parser literalstring_c;

#endif
