// Reading a source file as Unicode characters whatever its encoding: a
// byte layer with line counting, a decoding layer driven by the current
// source encoding, a small UTF-8 buffer and the comment-line routines.
// Each scanner that reads characters instantiates its own copy, with its
// own texts, decoding pushback and byte source; no state is shared.
#ifndef XG_SOURCE_READER_H
#define XG_SOURCE_READER_H

#include <errno.h>
#include <error.h>
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/error-progname.h"
#include "lib/unistr-aux.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/po-charset.h"
#include "src/xtralato/xg-comment.h"
#include "src/xtralato/xg-encoding.h"

// A growable UTF-8 text.
struct unicode_string_buffer {
  std::string utf8;

  void clear() { utf8.clear(); }
  bool empty() const { return utf8.empty(); }
  // A value that is no character (a surrogate from an escape, or beyond
  // U+10FFFF) is stored as U+FFFD, so the text always stays valid UTF-8.
  void append_unicode(unsigned int uc) {
    uint8_t bytes[6];
    int n = u8_uctomb(bytes, uc, 6);
    if (n < 0) n = u8_uctomb(bytes, 0xFFFD, 6);
    utf8.append((const char *)bytes, n);
  }
  const char *result() const { return utf8.c_str(); }
};

// The diagnostics of a scanner's decoding layer: msgids, translated when
// they are used.  The file-position texts take the file name and the line.
struct source_reader_texts {
  const char *please_specify;  // second line after a non-ASCII byte in ASCII mode
  const char *invalid_sequence;
  const char *long_incomplete;  // 16 bytes and still incomplete
  const char *incomplete_at_eof;
  const char *incomplete_at_eol;
  const char *not_one_character;  // the conversion gave something else than one character
};

// Bytes of a stream; a read error is fatal.
struct file_byte_source {
  FILE *fp = nullptr;
  const char *real_file_name = "";

  int get() {
    int c = getc_unlocked(fp);
    if (c == EOF && ferror(fp))
      error(EXIT_FAILURE, errno, _("error while reading \"%s\""), real_file_name);
    return c;
  }
};

// BYTES has `int get()` giving 0..255 or EOF.  PHASE2_CAPACITY is the
// number of characters the scanner's upper layers may give back.
template <typename ByteSource, int PHASE2_CAPACITY>
struct source_reader {
  ByteSource *bytes = nullptr;
  const source_reader_texts *texts = nullptr;
  std::string real_file_name;
  int line_number = 1;
  lexical_context_ty lexical_context = lc_outside;
  unsigned char phase1_pushback[16];
  int phase1_pushback_length = 0;
  int phase2_pushback[PHASE2_CAPACITY];
  int phase2_pushback_length = 0;
  unicode_string_buffer comment_buffer;

  void start(ByteSource *source, const source_reader_texts *t, const char *file_name) {
    bytes = source;
    texts = t;
    real_file_name = file_name;
    line_number = 1;
    lexical_context = lc_outside;
    phase1_pushback_length = 0;
    phase2_pushback_length = 0;
    comment_buffer.clear();
  }

  // ---- Bytes ----

  int phase1_getc() {
    int c;
    if (phase1_pushback_length > 0)
      c = phase1_pushback[--phase1_pushback_length];
    else
      c = bytes->get();
    if (c == '\n') line_number++;
    return c;
  }

  void phase1_ungetc(int c) {
    if (c == EOF) return;
    if (phase1_pushback_length >= 16) abort();
    if (c == '\n') line_number--;
    phase1_pushback[phase1_pushback_length++] = (unsigned char)c;
  }

  // ---- Characters ----

  [[noreturn]] void fatal_at(const char *msgid, int line) {
    char *text = xasprintf(_(msgid), real_file_name.c_str(), line);
    multiline_error(xstrdup(""), text);
    exit(EXIT_FAILURE);
  }

  int phase2_getc() {
    if (phase2_pushback_length > 0) return phase2_pushback[--phase2_pushback_length];
    if (xtralato_current_source_encoding == po_charset_ascii) return getc_ascii();
    if (xtralato_current_source_encoding == po_charset_utf8) return getc_utf8();
    return getc_converted();
  }

  void phase2_ungetc(int c) {
    if (c == EOF) return;
    if (phase2_pushback_length >= PHASE2_CAPACITY) abort();
    phase2_pushback[phase2_pushback_length++] = c;
  }

  int getc_ascii() {
    int c = phase1_getc();
    if (c != EOF && c >= 0x80) {
      std::string first =
          non_ascii_error_message(lexical_context, real_file_name.c_str(), line_number);
      char *text = xasprintf("%s\n%s\n", first.c_str(), _(texts->please_specify));
      multiline_error(xstrdup(""), text);
      exit(EXIT_FAILURE);
    }
    return c;
  }

  int getc_utf8() {
    unsigned char buf[6];
    int c = phase1_getc();
    if (c == EOF) return EOF;
    buf[0] = (unsigned char)c;
    int count = 1;
    // Bytes are read only while they can still belong to the sequence.
    static const unsigned char thresholds[] = {0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    for (int i = 0; i < 5 && buf[0] >= thresholds[i]; i++) {
      if (i > 0 && (buf[i] & 0xC0) != 0x80) break;
      c = phase1_getc();
      if (c == EOF) return EOF;
      buf[count++] = (unsigned char)c;
    }
    ucs4_t uc;
    int used = u8_mbtouc(&uc, buf, count);
    // Bytes that are not part of the decoded character start the next one.
    for (int i = count - 1; i >= used; i--) phase1_ungetc(buf[i]);
    return (int)uc;
  }

  int getc_converted() {
    char buf[16];
    size_t count = 0;
    int c = phase1_getc();
    if (c == EOF) return EOF;
    buf[count++] = (char)c;
    for (;;) {
      char out[6];
      char *inptr = buf;
      size_t inleft = count;
      char *outptr = out;
      size_t outleft = sizeof out;
      size_t r = iconv(xtralato_current_source_iconv, &inptr, &inleft, &outptr, &outleft);
      size_t produced = outptr - out;
      if (produced > 0) {
        for (size_t i = count; i > count - inleft; i--) phase1_ungetc((unsigned char)buf[i - 1]);
        ucs4_t uc;
        if (u8_mbtoucr(&uc, (const uint8_t *)out, produced) != (int)produced)
          fatal_at(texts->not_one_character, line_number);
        return (int)uc;
      }
      if (r != (size_t)-1) {
        // A shift sequence of a stateful encoding: consumed, nothing to
        // deliver; the character follows.
        count = 0;
        c = phase1_getc();
        if (c == EOF) return EOF;
        buf[count++] = (char)c;
        continue;
      }
      if (errno == EILSEQ) fatal_at(texts->invalid_sequence, line_number);
      if (errno == EINVAL) {
        if (count == sizeof buf) fatal_at(texts->long_incomplete, line_number);
        c = phase1_getc();
        if (c == EOF) fatal_at(texts->incomplete_at_eof, line_number);
        if (c == '\n') fatal_at(texts->incomplete_at_eol, line_number - 1);
        buf[count++] = (char)c;
        continue;
      }
      error(EXIT_FAILURE, errno, _("%s:%d: iconv failure"), real_file_name.c_str(), line_number);
    }
  }

  // ---- Comment lines ----

  void comment_start() {
    lexical_context = lc_comment;
    comment_buffer.clear();
  }
  bool comment_at_start() const { return comment_buffer.empty(); }
  void comment_add(int uc) { comment_buffer.append_unicode((unsigned int)uc); }
  // CHARS_TO_REMOVE: the bytes of the terminator already added.
  void comment_line_end(size_t chars_to_remove = 0) {
    std::string &s = comment_buffer.utf8;
    s.resize(s.size() >= chars_to_remove ? s.size() - chars_to_remove : 0);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    savable_comment_add(s.c_str());
    lexical_context = lc_outside;
  }
};

#endif
