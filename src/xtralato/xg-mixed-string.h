// Building a string literal in UTF-8 from raw source bytes and Unicode
// escapes, and the small Unicode helpers the extractor and writers share.
#ifndef XG_MIXED_STRING_H
#define XG_MIXED_STRING_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/unistr-aux.h"
#include "lib/xalloc.h"  // xsum
#include "src/xtralato/xg-encoding.h"

// u8_mbtouc, u16_mbtouc and u8_uctomb come with the Unicode helpers.

struct mixed_string_buffer {
  std::string utf8_buffer;  // the result so far
  uint16_t pending_high_surrogate = 0;
  std::string source_buffer;  // raw bytes not yet converted
  lexical_context_ty lcontext = lc_string;
  const char *file_name = nullptr;  // not owned
  size_t line_number = 0;
};

mixed_string_buffer *mixed_string_buffer_alloc(lexical_context_ty lcontext, const char *file_name,
                                               size_t line_number);
void mixed_string_buffer_append_char(mixed_string_buffer *bp, int c);
// A code point below 0x110000, or one half of a UTF-16 surrogate pair.
void mixed_string_buffer_append_unicode(mixed_string_buffer *bp, int c);
// The UTF-8 string; the buffer is freed.
std::string mixed_string_buffer_done(mixed_string_buffer *bp);

#endif
