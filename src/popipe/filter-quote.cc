// "quoted" to “quoted”, `quoted' and 'quoted' to ‘quoted’, but apostrophes
// inside words stay.  Every test of a neighbouring byte stays inside the
// text.
#include "src/popipe/filter-quote.h"

#include <cstdlib>
#include <cstring>

#include "lib/xalloc.h"

// Each of these four marks is three bytes in UTF-8. convert writes them with that fixed length,
// and the buffer size relies on it.
static const char left_double[] = "\xE2\x80\x9C";
static const char right_double[] = "\xE2\x80\x9D";
static const char left_single[] = "\xE2\x80\x98";
static const char right_single[] = "\xE2\x80\x99";
// Both terminal sequences are four bytes long, another length that is fixed in convert and in the
// size calculation.
static const char bold_on[] = "\x1B[1m";
static const char bold_off[] = "\x1B[0m";
static const char quotes[] = "`'\"";

void convert_ascii_quote_to_unicode(const char *str, size_t len, char **resultp, size_t *lengthp,
                                    bool bold) {
  // Each quotation byte can become a three-byte mark, plus one four-byte
  // marker per mark in bold mode.
  size_t n = 0;
  // The NUL test is needed because strchr also finds the terminator of quotes and would count NUL
  // bytes as quotation marks.
  for (size_t i = 0; i < len; i++)
    if (str[i] != '\0' && strchr(quotes, str[i]) != nullptr) n++;
  // For "ab" with its quotes, len is 4 and n is 2: 2 + 3 * 2 + 1 = 9 bytes, just enough for 8
  // bytes of output and the NUL. In bold mode it is 2 + 7 * 2 + 1 = 17.
  size_t allocated = len - n + (bold ? 7 : 3) * n + 1;
  char *out = (char *)xmalloc(allocated);
  size_t o = 0;
  auto put = [&](const char *p, size_t l) {
    memcpy(out + o, p, l);
    o += l;
  };
  size_t pending = 0;      // first byte not yet copied
  size_t open = SIZE_MAX;  // position of the opening quotation character
  auto copy_pending = [&](size_t upto) {
    put(str + pending, upto - pending);
    pending = upto;
  };
  // Relies on pending being equal to open, which holds because text is copied up to each opening
  // mark before open is set. The ASCII marks themselves are skipped.
  auto convert = [&](size_t close, const char *left, const char *right) {
    put(left, 3);
    if (bold) put(bold_on, 4);
    put(str + open + 1, close - open - 1);
    if (bold) put(bold_off, 4);
    put(right, 3);
    pending = close + 1;
    open = SIZE_MAX;
  };
  for (size_t i = 0; i < len; i++) {
    char c = str[i];
    if (c == '"') {
      if (open == SIZE_MAX) {
        copy_pending(i);
        open = i;
      } else if (str[open] == '"') {
        // An empty pair "" is no quotation and is copied as it stands.
        if (i - open > 1) {
          convert(i, left_double, right_double);
        } else {
          copy_pending(i + 1);
          open = SIZE_MAX;
        }
      }
    } else if (c == '`') {
      if (open == SIZE_MAX) {
        copy_pending(i);
        open = i;
      } else if (str[open] == '`') {
        // A second backquote takes over as the opening mark, and the first one goes out as plain
        // text.
        copy_pending(i);
        open = i;
      }
    } else if (c == '\'') {
      if (open == SIZE_MAX) {
        if (i == 0 || str[i - 1] == '\n' || str[i - 1] == ' ') {
          copy_pending(i);
          open = i;
        }
      } else if (str[open] == '`') {
        convert(i, left_single, right_single);
      } else if (str[open] == '\'') {
        // Guards the reads of str[i + 1] below.
        bool last = i + 1 == len;
        bool after_space =
            open > 0 && str[open - 1] == ' ' && (last || str[i + 1] == '\n' || str[i + 1] == ' ');
        bool at_line_start = (open == 0 || str[open - 1] == '\n') && !last && str[i + 1] == ' ';
        if (after_space || at_line_start) {
          convert(i, left_single, right_single);
        } else {
          copy_pending(i);
          open = SIZE_MAX;
        }
      } else {  // inside a double-quoted passage
        copy_pending(i);
        open = SIZE_MAX;
      }
    }
  }
  // Also brings out an opening mark that never found its partner, unchanged.
  copy_pending(len);
  if (o >= allocated) abort();
  out[o] = '\0';
  *resultp = out;
  *lengthp = o;
}

void ascii_quote_to_unicode(const char *str, size_t len, char **resultp, size_t *lengthp) {
  convert_ascii_quote_to_unicode(str, len, resultp, lengthp, false);
}

void ascii_quote_to_unicode_bold(const char *str, size_t len, char **resultp, size_t *lengthp) {
  convert_ascii_quote_to_unicode(str, len, resultp, lengthp, true);
}
