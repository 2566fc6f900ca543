// Decoding of raw string literals (escapes still in them) into UTF-8.
#ifndef XG_LITERALSTRING_H
#define XG_LITERALSTRING_H

#include <string>

#include "libtralatosrc/pos.h"

// Escape kinds of a collected string (bits).
enum { LET_NONE = 0, LET_ANSI_C = 1, LET_UNICODE = 2 };

struct literalstring_parser {
  std::string (*parse)(const char *string, const source_position *pos, int escape);
};

// C escapes and \u, \U; raw bytes go through the source-encoding conversion.
std::string literalstring_parse(const char *string, const source_position *pos, int escape);
extern const literalstring_parser literalstring_c;

#endif
