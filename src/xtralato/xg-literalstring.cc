/*
 * Walks a raw literal once and collects its value in a mixed string buffer, which takes bytes and
 * Unicode characters through separate calls. The escape bits choose which backslash sequences are
 * decoded. Hex and Unicode sequences with too few digits are kept as written, while an unknown
 * escape loses just its backslash.
 */
#include "src/xtralato/xg-literalstring.h"

#include <error.h>

#include "lib/error-progname.h"
#include "libmoro/libmoro.h"
#include "src/xtralato/xg-mixed-string.h"

const literalstring_parser literalstring_c = {literalstring_parse};

std::string literalstring_parse(const char *string, const source_position *pos, int escape) {
  mixed_string_buffer *bp =
      mixed_string_buffer_alloc(lc_string, pos->file_name.c_str(), pos->line_number);
  const char *p = string;
  while (*p != '\0') {
    if (*p != '\\') {
      mixed_string_buffer_append_char(bp, (unsigned char)*p++);
      continue;
    }
    // A backslash at the very end is kept. Testing for it here also stops the p += 2 below from
    // stepping over the terminator.
    if (escape == LET_NONE || p[1] == '\0') {
      mixed_string_buffer_append_char(bp, '\\');
      p++;
      continue;
    }
    char c = p[1];
    p += 2;
    if (escape & LET_ANSI_C) {
      // Each continue in this switch resumes the outer while loop; break goes on to the Unicode
      // check.
      switch (c) {
        case '"':
        case '\'':
        case '?':
        case '\\':
          mixed_string_buffer_append_char(bp, c);
          continue;
        case 'a':
          mixed_string_buffer_append_char(bp, '\a');
          continue;
        case 'b':
          mixed_string_buffer_append_char(bp, '\b');
          continue;
        case 'f':
          mixed_string_buffer_append_char(bp, '\f');
          continue;
        case 'n':
          mixed_string_buffer_append_char(bp, '\n');
          continue;
        case 'r':
          mixed_string_buffer_append_char(bp, '\r');
          continue;
        case 't':
          mixed_string_buffer_append_char(bp, '\t');
          continue;
        case 'v':
          mixed_string_buffer_append_char(bp, '\v');
          continue;
        case 'x':
          // The mask at each step keeps the last two digits: "\x1234" runs through 0x1, 0x12 and
          // 0x23 to 0x34.
          if (hex_digit_value(*p) >= 0) {
            // Any number of digits; the value is reduced to one byte as C does.
            unsigned int value = 0;
            while (hex_digit_value(*p) >= 0) value = ((value << 4) | hex_digit_value(*p++)) & 0xff;
            mixed_string_buffer_append_char(bp, (unsigned char)value);
          } else {
            mixed_string_buffer_append_char(bp, '\\');
            mixed_string_buffer_append_char(bp, 'x');
            // The character after the x is copied as it is, so a backslash there does not start
            // another escape.
            if (*p != '\0') mixed_string_buffer_append_char(bp, (unsigned char)*p++);
          }
          continue;
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7': {
          // Takes at most three digits: "\1012" gives 1, 8, 65, and the 2 stays plain text. A
          // value above 255, such as 511 from "\777", is cut to its low byte.
          unsigned int value = c - '0';
          for (int i = 0; i < 2 && *p >= '0' && *p <= '7'; i++) value = value * 8 + (*p++ - '0');
          mixed_string_buffer_append_char(bp, (unsigned char)(value & 0xff));
          continue;
        }
        default:
          break;
      }
    }
    if ((escape & LET_UNICODE) && (c == 'u' || c == 'U')) {
      int want = c == 'u' ? 4 : 8;
      const char *digits = p;
      unsigned long value = 0;
      int got = 0;
      while (got < want && hex_digit_value(*p) >= 0) {
        value = (value << 4) | hex_digit_value(*p++);
        got++;
      }
      if (got == want) {
        // A value past 0x10FFFF adds nothing to the result; the scan goes on after its digits.
        if (value < 0x110000)
          mixed_string_buffer_append_unicode(bp, (int)value);
        else {
          error_with_progname = false;
          error_at_line(0, 0, pos->file_name.c_str(), pos->line_number, "%s",
                        _("warning: invalid Unicode character"));
          error_with_progname = true;
        }
      } else {
        mixed_string_buffer_append_char(bp, '\\');
        mixed_string_buffer_append_char(bp, c);
        // p has already moved over the digits that were there, so they are written back from the
        // saved start.
        for (const char *d = digits; d < p; d++) mixed_string_buffer_append_char(bp, *d);
      }
      continue;
    }
    mixed_string_buffer_append_char(bp, (unsigned char)c);
  }
  return mixed_string_buffer_done(bp);
}
