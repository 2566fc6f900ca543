#include "src/xtralato/xg-mixed-string.h"

#include <cstdlib>
#include <cstring>

mixed_string_buffer *mixed_string_buffer_alloc(lexical_context_ty lcontext, const char *file_name,
                                               size_t line_number) {
  mixed_string_buffer *bp = new mixed_string_buffer;
  bp->lcontext = lcontext;
  bp->file_name = file_name;
  bp->line_number = line_number;
  return bp;
}

static void flush_source(mixed_string_buffer *bp, size_t line_number) {
  if (bp->source_buffer.empty()) return;
  // The run is converted as a NUL-terminated string, as the scanners hand
  // over C strings: bytes after an embedded NUL do not survive.
  std::string run(bp->source_buffer.c_str());
  bp->utf8_buffer += from_current_source_encoding(run, bp->lcontext, bp->file_name, line_number);
  bp->source_buffer.clear();
}

static void emit_code_point(mixed_string_buffer *bp, uint32_t uc) {
  uint8_t scratch[6];
  int n = u8_uctomb(scratch, uc, sizeof scratch);
  if (n < 0) abort();
  bp->utf8_buffer.append((const char *)scratch, n);
}

static void flush_surrogate(mixed_string_buffer *bp) {
  if (bp->pending_high_surrogate != 0) {
    emit_code_point(bp, 0xfffd);
    bp->pending_high_surrogate = 0;
  }
}

void mixed_string_buffer_append_char(mixed_string_buffer *bp, int c) {
  flush_surrogate(bp);
  if (c == '\n') flush_source(bp, bp->line_number - 1);
  bp->source_buffer.push_back((char)c);
}

void mixed_string_buffer_append_unicode(mixed_string_buffer *bp, int c) {
  if (c == 0) {
    // U+0000 ends a string like the \0 escape does; a NUL inside a msgid
    // could not be stored in a catalog.
    mixed_string_buffer_append_char(bp, '\0');
    return;
  }
  flush_source(bp, bp->line_number);
  if (bp->pending_high_surrogate != 0 && c >= 0xdc00 && c < 0xe000) {
    uint16_t units[2] = {bp->pending_high_surrogate, (uint16_t)c};
    ucs4_t uc;
    if (u16_mbtouc(&uc, units, 2) != 2) abort();
    emit_code_point(bp, uc);
    bp->pending_high_surrogate = 0;
    return;
  }
  flush_surrogate(bp);
  if (c >= 0xd800 && c < 0xdc00)
    bp->pending_high_surrogate = (uint16_t)c;
  else if (c >= 0xdc00 && c < 0xe000)
    emit_code_point(bp, 0xfffd);
  else
    emit_code_point(bp, (uint32_t)c);
}

std::string mixed_string_buffer_done(mixed_string_buffer *bp) {
  flush_surrogate(bp);
  flush_source(bp, bp->line_number);
  std::string result = std::move(bp->utf8_buffer);
  delete bp;
  return result;
}
