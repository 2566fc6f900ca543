// The PO layout: one entry after the other, strings filled to the page width
// at the line-break opportunities of the Unicode algorithm.
#include "libtralatosrc/write-po.h"

#include <cstring>
#include <iconv.h>

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <unilbrk.h>
#include <unistr.h>
#include <uniwidth.h>

#include "lib/threads-for.h"
#include "libtralatosrc/po-charset.h"
#include "libtralatosrc/write-catalog.h"

bool po_style_escape = false;
bool po_style_indent = false;
bool po_style_uniforum = false;
int po_style_filepos = filepos_comment_full;
size_t po_page_width = 79;
bool po_wrap_strings = true;

// ----------------------------------------------------------------------------
// Strings.

namespace {

// Converts single characters to code points for widths in other charsets.
struct ucs4_decoder {
  const char *charset = nullptr;
  iconv_t cd = (iconv_t)(-1);
  ~ucs4_decoder() {
    if (cd != (iconv_t)(-1)) iconv_close(cd);
  }
  // The code point of the character, or -1.
  long decode(const char *s, size_t n, const char *cs) {
    if (cs != charset) {
      if (cd != (iconv_t)(-1)) iconv_close(cd);
      cd = iconv_open("UCS-4BE", cs);
      charset = cs;
    }
    if (cd == (iconv_t)(-1)) return -1;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    unsigned char buf[8];
    char *in = const_cast<char *>(s), *o = (char *)buf;
    size_t inleft = n, oleft = sizeof buf;
    if (iconv(cd, &in, &inleft, &o, &oleft) == (size_t)(-1) || oleft != 4) return -1;
    return ((long)buf[0] << 24) | (buf[1] << 16) | (buf[2] << 8) | buf[3];
  }
};
thread_local ucs4_decoder decoder;

const char *width_encoding(const char *charset) { return charset ? charset : "ASCII"; }

size_t char_width(long uc, const char *charset) {
  if (uc < 0) return 1;
  int w = uc_width((ucs4_t)uc, width_encoding(charset));
  return w < 0 ? 1 : (size_t)w;
}

void append_escape(std::string *out, unsigned char c) {
  switch (c) {
    case '\a':
      *out += "\\a";
      return;
    case '\b':
      *out += "\\b";
      return;
    case '\f':
      *out += "\\f";
      return;
    case '\n':
      *out += "\\n";
      return;
    case '\r':
      *out += "\\r";
      return;
    case '\t':
      *out += "\\t";
      return;
    case '\v':
      *out += "\\v";
      return;
    case '\\':
      *out += "\\\\";
      return;
    case '"':
      *out += "\\\"";
      return;
    default: {
      char buf[5];
      snprintf(buf, sizeof buf, "\\%03o", c);
      *out += buf;
    }
  }
}

bool needs_escape(unsigned char c) { return c < 0x20 || c == 0x7f || c == '\\' || c == '"'; }

// The characters of a string in the catalog's charset, one at a time, in
// their printed form.
struct char_printer {
  const char *charset;
  bool utf8;
  character_iterator_t iter;
  explicit char_printer(const char *cs)
      : charset(cs),
        utf8(cs == nullptr || cs == po_charset_utf8),
        iter(utf8 ? nullptr : po_charset_character_iterator(cs)) {}

  // The length in bytes of the character at s[i], as the break finder and
  // the printer both step.
  size_t length(const char *s, size_t n, size_t i) const {
    if ((unsigned char)s[i] < 0x80 || charset == po_charset_ascii) return 1;
    if (utf8) {
      ucs4_t code;
      int k = u8_mbtoucr(&code, (const uint8_t *)s + i, n - i);
      return k > 0 ? (size_t)k : 1;
    }
    size_t clen = iter(s + i);
    return clen == 0 || clen > n - i ? 1 : clen;
  }

  // Appends the printed form of the character at s[i] to *out; returns its
  // length in bytes of s and sets *width to its display columns.
  size_t print(const char *s, size_t n, size_t i, std::string *out, size_t *width) const {
    unsigned char c = s[i];
    size_t before = out->size();
    if (c < 0x80) {
      if (needs_escape(c)) {
        append_escape(out, c);
        *width = out->size() - before;
      } else {
        *out += (char)c;
        *width = 1;
      }
      return 1;
    }
    size_t clen;
    long uc = -1;
    bool valid;
    if (utf8) {
      ucs4_t code;
      int k = u8_mbtoucr(&code, (const uint8_t *)s + i, n - i);
      valid = k > 0;
      if (valid) {
        clen = k;
        uc = code;
      } else
        clen = 1;
    } else if (charset == po_charset_ascii) {
      clen = 1;
      valid = false;
    } else {
      clen = iter(s + i);
      if (clen == 0 || clen > n - i) clen = 1;
      uc = decoder.decode(s + i, clen, charset);
      valid = uc >= 0;
      if (!valid) clen = 1;
    }
    // Bytes that are no character of the declared charset are written as
    // escapes, which read back as the same bytes in any charset.
    if (po_style_escape || (!valid && charset != nullptr)) {
      for (size_t k = 0; k < clen; k++) append_escape(out, (unsigned char)s[i + k]);
      *width = out->size() - before;
    } else {
      out->append(s + i, clen);
      *width = char_width(uc, charset);
    }
    return clen;
  }
};

// The printed form of S (of N bytes) in *OUT.
void print_text(const char *s, size_t n, const char *charset, std::string *out) {
  out->clear();
  char_printer p(charset);
  size_t width;
  for (size_t i = 0; i < n;) i += p.print(s, n, i, out, &width);
}

// Since Unicode 15.1 a quotation mark holds a following opening bracket
// across spaces only when it is initial or final punctuation; the older
// rule, which the installed libunistring may still follow, held it after
// the ASCII marks ' and " too, so that "'sectors' (default)" could not
// break before the bracket.  Where such a mark, spaces and a character
// follow and no break is allowed before that character, the character is
// tried after a letter and spaces instead: only the quotation rule can
// tell the two apart.  A library that follows the newer rules leaves
// nothing to change.
void apply_current_quotation_rule(const uint8_t *s, size_t n, char *lb) {
  for (size_t j = 0; j < n; j++) {
    if (s[j] != '\'' && s[j] != '"') continue;
    size_t k = j + 1;
    while (k < n && s[k] == ' ') k++;
    if (k == j + 1 || k == n || lb[k] != UC_BREAK_PROHIBITED) continue;
    ucs4_t code;
    int len = u8_mbtoucr(&code, s + k, n - k);
    if (len <= 0) len = 1;
    uint8_t probe[2 + 6] = {'a', ' '};
    memcpy(probe + 2, s + k, len);
    char probe_lb[sizeof probe];
    u8_possible_linebreaks(probe, 2 + len, "UTF-8", probe_lb);
    if (probe_lb[2] == UC_BREAK_POSSIBLE) lb[k] = UC_BREAK_POSSIBLE;
    j = k - 1;
  }
}

// The line-break opportunities of a piece, asked for character by character
// in increasing order.  They are computed in windows of about
// break_window bytes, so that a long string needs memory for one window
// only.  A window ends where the algorithm carries no state across: between
// two ASCII letters, two CJK ideographs or two Hangul syllables (in such a
// pair no rule looks further back than the character before, and the
// opportunity there is known without it), and each window looks a little
// ahead of its end for the rules that look at what follows.
class break_finder {
 public:
  break_finder(const char *s, size_t n, const char_printer &p) : s_(s), n_(n), p_(p) {}

  // Whether a line may end before the character at I, the one after the
  // character asked about last.  After a mandatory break (CR, VT, FF, ...)
  // a line may end too; a CR stays with the LF after it.
  bool before(size_t i) {
    char here = at(i);
    bool r = here == UC_BREAK_POSSIBLE || (prev_value_ == UC_BREAK_MANDATORY && s_[i] != '\n');
    prev_value_ = here;
    return r;
  }
  // The first character, which no line ends before.
  void first() { prev_value_ = at(0); }

 private:
  static constexpr size_t break_window = 1 << 16;
  static constexpr size_t lookahead = 64;
  const char *s_;
  size_t n_;
  const char_printer &p_;
  size_t start_ = 0, valid_end_ = 0;  // lb_ holds [start_, valid_end_]
  bool have_ = false;
  std::vector<char> lb_;
  char prev_value_ = UC_BREAK_PROHIBITED;

  char at(size_t i) {
    while (!have_ || i > valid_end_) compute(have_ ? valid_end_ : 0);
    return lb_[i - start_];
  }

  static bool ascii_letter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
  // A CJK ideograph or a Hangul syllable.
  bool ideograph(size_t i, size_t len) const {
    if (!p_.utf8 || len != 3) return false;
    ucs4_t code;
    if (u8_mbtoucr(&code, (const uint8_t *)s_ + i, 3) != 3) return false;
    return (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0xAC00 && code <= 0xD7A3);
  }

  // Computes the window that starts at FROM, a character start where no
  // state is carried (or 0).
  void compute(size_t from) {
    size_t end = n_;  // where the next window starts
    size_t ahead = n_;
    if (n_ - from > break_window + lookahead) {
      // Walk characters from FROM to find a place past the window's size.
      size_t i = from, prev = SIZE_MAX, prev_len = 0;
      bool found = false;
      while (i < n_) {
        size_t len = p_.length(s_, n_, i);
        if (i >= from + break_window && prev != SIZE_MAX) {
          bool letters = len == 1 && prev_len == 1 && ascii_letter(s_[i]) && ascii_letter(s_[prev]);
          if (letters || (ideograph(i, len) && ideograph(prev, prev_len))) {
            found = true;
            break;
          }
        }
        prev = i;
        prev_len = len;
        i += len;
      }
      if (found) {
        end = i;
        ahead = end;
        for (size_t k = 0; k < lookahead && ahead < n_; k++) ahead += p_.length(s_, n_, ahead);
      }
    }
    compute_range(from, ahead);
    start_ = from;
    valid_end_ = end < n_ ? end : n_ - 1;
    have_ = true;
  }

  // Break opportunities of s_[from, to) into lb_, indexed from FROM.
  void compute_range(size_t from, size_t to) {
    const char *s = s_ + from;
    size_t n = to - from;
    lb_.assign(n, (char)UC_BREAK_PROHIBITED);
    if (p_.utf8 || p_.charset == po_charset_ascii) {
      u8_possible_linebreaks((const uint8_t *)s, n, "UTF-8", lb_.data());
      apply_current_quotation_rule((const uint8_t *)s, n, lb_.data());
      return;
    }
    // Through UTF-8, character by character, so that bytes that do not
    // convert only lose their own break opportunities.
    std::string u8;
    std::vector<size_t> u8_start(n, (size_t)-1);  // per source byte
    for (size_t i = 0; i < n;) {
      size_t clen = p_.length(s, n, i);
      u8_start[i] = u8.size();
      long uc = (unsigned char)s[i] < 0x80 ? (unsigned char)s[i]
                                           : decoder.decode(s + i, clen, p_.charset);
      uint8_t buf[6];
      int k = uc >= 0 ? u8_uctomb(buf, (ucs4_t)uc, sizeof buf) : -1;
      if (k > 0)
        u8.append((const char *)buf, k);
      else
        u8 += '?';
      i += clen;
    }
    std::vector<char> u8_lb(u8.size() + 1);
    u8_possible_linebreaks((const uint8_t *)u8.data(), u8.size(), "UTF-8", u8_lb.data());
    apply_current_quotation_rule((const uint8_t *)u8.data(), u8.size(), u8_lb.data());
    for (size_t i = 0; i < n; i++)
      if (u8_start[i] != (size_t)-1) lb_[i] = u8_lb[u8_start[i]];
  }
};

// Whether S is printable ASCII that needs no escape at all.
bool plain_ascii(const char *s, size_t n) {
  for (size_t i = 0; i < n; i++) {
    unsigned char c = s[i];
    if (c < 0x20 || c >= 0x7f || c == '\\' || c == '"') return false;
  }
  return true;
}

// Whether the bytes above ASCII in S are all known to be characters that
// the writer prints as they are: when no charset is declared, or when S is
// valid UTF-8 in a UTF-8 catalog.  Other charsets go the slow way.
bool text_known_valid(const char *s, size_t n, const char *charset) {
  if (charset == nullptr) return true;
  bool ascii = true;
  for (size_t i = 0; i < n; i++)
    if ((unsigned char)s[i] >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return true;
  return charset == po_charset_utf8 && u8_check((const uint8_t *)s, n) == nullptr;
}

// The printed length of an escape for C.
inline size_t escape_length(unsigned char c) {
  if (c == '\\' || c == '"') return 2;
  if (c < 0x20) return strchr("\a\b\f\n\r\t\v", c) != nullptr && c != 0 ? 2 : 4;
  if (c == 0x7f) return 4;
  return 1;
}

// The printed width of a whole string on one line, or SIZE_MAX when it has
// a newline before its last character.  Only widths up to LIMIT matter:
// anything wider may come back as any value above LIMIT.
size_t one_line_width(const char *s, size_t n, const char *charset, size_t limit) {
  const char *nl = static_cast<const char *>(memchr(s, '\n', n));
  if (nl != nullptr && nl + 1 < s + n) return SIZE_MAX;
  // The byte count bounds the width from above, when every byte above
  // ASCII belongs to a character that is written as it is.
  bool high_as_is = !po_style_escape && text_known_valid(s, n, charset);
  size_t bytes = 0;
  bool ascii = true;
  for (size_t i = 0; i < n; i++) {
    unsigned char c = s[i];
    if (c >= 0x80) {
      ascii = false;
      bytes += high_as_is ? 1 : 4;
    } else
      bytes += escape_length(c);
  }
  if (ascii || bytes <= limit || po_style_escape) return bytes;
  char_printer p(charset);
  thread_local std::string scratch;
  size_t w = 0;
  for (size_t i = 0; i < n && w <= limit;) {
    scratch.clear();
    size_t cw;
    i += p.print(s, n, i, &scratch, &cw);
    w += cw;
  }
  return w;
}
size_t one_line_width(const std::string &s, const char *charset, size_t limit) {
  return one_line_width(s.data(), s.size(), charset, limit);
}

// The escaped form of S when no character can hide an ASCII byte and every
// byte above ASCII belongs to a valid character.
bool escape_directly(const char *s, size_t n, const char *charset, std::string *out) {
  if (po_style_escape || po_is_charset_weird_cjk(charset) || !text_known_valid(s, n, charset))
    return false;
  out->clear();
  for (size_t i = 0; i < n; i++) {
    unsigned char c = s[i];
    if (c < 0x80 && needs_escape(c))
      append_escape(out, c);
    else
      *out += (char)c;
  }
  return true;
}

void write_string_line(po_sink *sink, const char *content, size_t n) {
  sink->begin("string");
  sink->ch('"');
  sink->begin("text");
  // Escape sequences get their own class when colouring.
  if (sink->mode == po_color_none)
    sink->text(content, n);
  else {
    size_t i = 0;
    while (i < n) {
      if (content[i] == '\\') {
        size_t e = i + 2;
        if (e <= n && content[i + 1] >= '0' && content[i + 1] <= '7') e = i + 4;
        if (e > n) e = n;
        sink->begin("escape-sequence");
        sink->text(content + i, e - i);
        sink->end();
        i = e;
      } else {
        size_t j = i;
        while (j < n && content[j] != '\\') j++;
        sink->text(content + i, j - i);
        i = j;
      }
    }
  }
  sink->end();
  sink->ch('"');
  sink->end();
}

// Prints KEYWORD and the string VALUE with the line prefix PREFIX ("", "#~ ",
// "#| ", "#~| "), laid out as the PO layout asks.  Memory beyond VALUE is
// what one output line and one window of break opportunities need.
void write_keyword_string(po_sink *sink, const std::string &prefix, const char *keyword,
                          const std::string &value, const char *charset, size_t page_width,
                          bool wrap, bool own_lines = false) {
  std::string kw = keyword;
  std::string pad = " ";
  std::string cont_indent;
  if (po_style_indent) {
    // Keywords padded to a tab stop; continuation lines start there too.
    pad = kw.size() < 8 ? std::string(8 - kw.size(), ' ') : " ";
    cont_indent = std::string(8, ' ');
  }
  auto start_line = [&](bool first) {
    if (!prefix.empty()) sink->text(prefix);
    if (first) {
      sink->begin("keyword");
      sink->text(kw);
      sink->end();
      sink->text(pad);
    } else
      sink->text(cont_indent);
  };
  // One whole line holding S, N bytes, as it is (no break opportunities).
  auto write_whole = [&](const char *s, size_t n, bool first) {
    start_line(first);
    thread_local std::string escaped;
    if (plain_ascii(s, n))
      write_string_line(sink, s, n);
    else {
      if (!escape_directly(s, n, charset, &escaped)) print_text(s, n, charset, &escaped);
      write_string_line(sink, escaped.data(), escaped.size());
      if (escaped.capacity() > (1 << 20)) std::string().swap(escaped);
    }
    sink->ch('\n');
    sink->flush_if_large();
  };
  size_t keyword_line = prefix.size() + kw.size() + pad.size() + 2;
  size_t room = page_width > keyword_line ? page_width - keyword_line : 0;
  size_t w = one_line_width(value, charset, room);
  bool has_inner_newline = w == SIZE_MAX;
  if (!has_inner_newline && (!wrap || w <= room) && !(own_lines && !value.empty())) {
    write_whole(value.data(), value.size(), true);
    return;
  }
  // The keyword line holds an empty string; the pieces follow.
  start_line(true);
  write_string_line(sink, "", 0);
  sink->ch('\n');
  size_t line_start_width = prefix.size() + cont_indent.size() + 2;
  room = page_width > line_start_width ? page_width - line_start_width : 0;
  char_printer printer(charset);
  size_t i = 0;
  while (i < value.size()) {
    size_t nl = value.find('\n', i);
    size_t end = nl == std::string::npos ? value.size() : nl + 1;
    const char *piece = value.data() + i;
    size_t piece_len = end - i;
    i = end;
    // A piece that fits on one line as it is needs no break opportunities.
    if (!wrap || one_line_width(piece, piece_len, charset, room) <= room) {
      write_whole(piece, piece_len, false);
      continue;
    }
    // Greedy filling, segment by segment between break opportunities: the
    // segments that fit join the current line, which is written out when
    // the next one does not fit.
    break_finder breaks(piece, piece_len, printer);
    std::string line, segment;
    size_t line_w = line_start_width, segment_w = 0;
    bool line_empty = true;
    auto end_segment = [&]() {
      if (!line_empty && line_w + segment_w > page_width) {
        start_line(false);
        write_string_line(sink, line.data(), line.size());
        sink->ch('\n');
        sink->flush_if_large();
        line.swap(segment);
        line_w = line_start_width;
      } else
        line += segment;
      segment.clear();
      line_w += segment_w;
      segment_w = 0;
      line_empty = false;
    };
    breaks.first();
    for (size_t k = 0; k < piece_len;) {
      if (k > 0 && breaks.before(k)) end_segment();
      size_t cw;
      k += printer.print(piece, piece_len, k, &segment, &cw);
      segment_w += cw;
    }
    end_segment();
    start_line(false);
    write_string_line(sink, line.data(), line.size());
    sink->ch('\n');
    sink->flush_if_large();
  }
}

void write_comment_lines(po_sink *sink, const string_list &list, const char *mark,
                         const char *cls) {
  for (const std::string &c : list.items) {
    size_t i = 0;
    for (;;) {
      size_t nl = c.find('\n', i);
      std::string line = c.substr(i, nl == std::string::npos ? std::string::npos : nl - i);
      sink->begin(cls);
      sink->text(mark);
      if (!line.empty()) {
        sink->ch(' ');
        sink->text(line);
      }
      sink->end();
      sink->ch('\n');
      if (nl == std::string::npos || nl + 1 == c.size()) break;
      i = nl + 1;
    }
  }
}

}  // namespace

// Whether a file name written bare would read back as something else: as
// no reference, as several, or with a line number it does not have.  A name
// holding U+2069 cannot be enclosed: it would end where that stands.
static bool reference_needs_isolation(const std::string &name, bool line_follows) {
  if (name.find("\xe2\x81\xa9") != std::string::npos) return false;
  if (name.empty() || name.find_first_of(" \t\f\r") != std::string::npos ||
      name.compare(0, 3, "\xe2\x81\xa8") == 0)
    return true;
  if (line_follows) return false;
  size_t colon = name.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == name.size()) return false;
  size_t digits = name.size() - colon - 1;
  return digits <= 18 && name.find_first_not_of("0123456789", colon + 1) == std::string::npos;
}

std::string reference_text(const source_position &p, bool with_line, const char *charset) {
  std::string name(p.file_name.data(), p.file_name.size());
  bool line_follows = with_line && p.line_number != NO_LINE;
  if ((charset == nullptr || charset == po_charset_utf8) &&
      reference_needs_isolation(name, line_follows))
    name = "\xe2\x81\xa8" + name + "\xe2\x81\xa9";
  if (line_follows) name += ":" + std::to_string(p.line_number);
  return name;
}

namespace {

// The columns a reference takes: its display width where it is UTF-8 text,
// its byte count otherwise.
size_t reference_width(const std::string &r, const char *charset) {
  bool ascii = true;
  for (unsigned char c : r)
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii || !(charset == nullptr || charset == po_charset_utf8) ||
      u8_check((const uint8_t *)r.data(), r.size()) != nullptr)
    return r.size();
  return u8_width((const uint8_t *)r.data(), r.size(), "UTF-8");
}

void write_filepos(po_sink *sink, const message *mp, const char *charset, size_t page_width) {
  if (po_style_filepos == filepos_comment_none || mp->filepos.empty()) return;
  // A file name that only reads back enclosed (an empty one, say) has a
  // written form only where the charset can hold the enclosing marks;
  // elsewhere it is left out rather than written as another reference.
  bool can_enclose = charset == nullptr || charset == po_charset_utf8;
  auto unwritable = [&](const source_position &p, bool with_line) {
    return !can_enclose &&
           reference_needs_isolation(p.file_name, with_line && p.line_number != NO_LINE);
  };
  std::vector<std::string> refs;
  if (po_style_filepos == filepos_comment_file) {
    std::unordered_set<std::string_view> seen;
    for (const source_position &p : mp->filepos) {
      if (unwritable(p, false)) continue;
      if (!seen.insert(p.file_name.view()).second) continue;
      refs.push_back(reference_text(p, false, charset));
    }
  } else
    for (const source_position &p : mp->filepos)
      if (!unwritable(p, true)) refs.push_back(reference_text(p, true, charset));
  if (po_style_uniforum && po_style_filepos == filepos_comment_full) {
    // The Solaris form, one reference per line; it has no form for a
    // reference without a line or name, which keep the usual one after them.
    refs.clear();
    for (const source_position &p : mp->filepos) {
      if (p.line_number == NO_LINE || p.file_name.empty()) {
        if (!unwritable(p, true)) refs.push_back(reference_text(p, true, charset));
        continue;
      }
      sink->begin("reference-comment");
      sink->text("# File: ");
      sink->begin("reference");
      sink->text(p.file_name);
      sink->end();
      sink->text(", line: " + std::to_string(p.line_number));
      sink->end();
      sink->ch('\n');
    }
  }
  size_t column = 0;
  bool open = false;
  for (const std::string &r : refs) {
    size_t width = reference_width(r, charset);
    if (open && column + 1 + width > page_width) {
      sink->end();
      sink->ch('\n');
      open = false;
    }
    if (!open) {
      sink->begin("reference-comment");
      sink->text("#:");
      column = 2;
      open = true;
    }
    sink->ch(' ');
    sink->begin("reference");
    sink->text(r);
    sink->end();
    column += 1 + width;
  }
  if (open) {
    sink->end();
    sink->ch('\n');
  }
}

void write_flags(po_sink *sink, const message *mp, bool debug) {
  std::vector<std::pair<std::string, const char *>> words;
  if (mp->is_fuzzy) words.emplace_back("fuzzy", "fuzzy-flag");
  for (int i = 0; i < NFORMATS; i++) {
    format_flag f = mp->is_format[i];
    std::string kind = format_language[i];
    switch (f) {
      case format_yes:
      case format_yes_according_to_context:
        words.emplace_back(kind + "-format", "flag");
        break;
      case format_possible:
        words.emplace_back(debug ? "possible-" + kind + "-format" : kind + "-format", "flag");
        break;
      case format_no:
        words.emplace_back("no-" + kind + "-format", "flag");
        break;
      case format_impossible:
        if (debug) words.emplace_back("impossible-" + kind + "-format", "flag");
        break;
      default:
        break;
    }
  }
  if (has_range_p(mp->range))
    words.emplace_back(
        "range: " + std::to_string(mp->range.min) + ".." + std::to_string(mp->range.max), "flag");
  if (mp->do_wrap == wrap_no) words.emplace_back("no-wrap", "flag");
  if (words.empty()) return;
  sink->begin("flag-comment");
  sink->text("#, ");
  for (size_t i = 0; i < words.size(); i++) {
    if (i > 0) sink->text(", ");
    sink->begin(words[i].second);
    sink->text(words[i].first);
    sink->end();
  }
  sink->end();
  sink->ch('\n');
}

const char *message_class(const message *mp) {
  if (mp->obsolete) return "obsolete";
  if (mp->is_header()) return "header";
  if (mp->is_fuzzy) return "fuzzy";
  for (char c : mp->msgstr)
    if (c != '\0') return "translated";
  return "untranslated";
}

}  // namespace

void po_write_message(po_sink *sink, const message *mp, const char *charset, size_t page_width,
                      bool debug) {
  bool wrap = po_wrap_strings && mp->do_wrap != wrap_no;
  sink->begin(message_class(mp));
  sink->begin("comment");
  sink->begin("translator-comment");
  write_comment_lines(sink, mp->comment, "#", "translator-comment");
  sink->end();
  if (!mp->obsolete) {
    write_comment_lines(sink, mp->comment_dot, "#.", "extracted-comment");
    write_filepos(sink, mp, charset, page_width);
  }
  write_flags(sink, mp, debug);
  sink->end();
  std::string prev_prefix = mp->obsolete ? "#~| " : "#| ";
  if (mp->prev_msgctxt || mp->prev_msgid || mp->prev_msgid_plural) {
    sink->begin("previous-comment");
    sink->begin("previous");
    if (mp->prev_msgctxt)
      write_keyword_string(sink, prev_prefix, "msgctxt", *mp->prev_msgctxt, charset, page_width,
                           wrap);
    if (mp->prev_msgid)
      write_keyword_string(sink, prev_prefix, "msgid", *mp->prev_msgid, charset, page_width, wrap);
    if (mp->prev_msgid_plural)
      write_keyword_string(sink, prev_prefix, "msgid_plural", *mp->prev_msgid_plural, charset,
                           page_width, wrap);
    sink->end();
    sink->end();
  }
  std::string prefix = mp->obsolete ? "#~ " : "";
  if (mp->msgctxt)
    write_keyword_string(sink, prefix, "msgctxt", *mp->msgctxt, charset, page_width, wrap);
  sink->begin("msgid");
  write_keyword_string(sink, prefix, "msgid", mp->msgid, charset, page_width, wrap);
  if (mp->msgid_plural)
    write_keyword_string(sink, prefix, "msgid_plural", *mp->msgid_plural, charset, page_width,
                         wrap);
  sink->end();
  sink->begin("msgstr");
  std::vector<std::string> forms = message_msgstr_forms(mp);
  if (mp->msgid_plural) {
    if (forms.empty()) forms.emplace_back();
    for (size_t i = 0; i < forms.size(); i++) {
      std::string kw = "msgstr[" + std::to_string(i) + "]";
      write_keyword_string(sink, prefix, kw.c_str(), forms[i], charset, page_width, wrap);
    }
  } else
    // The header's fields read best one per line, even when there is one.
    write_keyword_string(sink, prefix, "msgstr", forms.empty() ? std::string() : forms[0], charset,
                         page_width, wrap, mp->is_header());
  sink->end();
  sink->end();
}

static const char *domain_charset(const message_list *mlp) {
  for (const message *mp : mlp->items)
    if (mp->is_header() && !mp->obsolete) {
      std::string cs = header_charset(std::string(mp->msgstr.c_str()));
      if (!cs.empty()) return po_charset_canonicalize(cs.c_str());
    }
  return nullptr;
}

// Entries are laid out one by one, each from its own fields and the style
// settings alone, so a large catalog's are laid out on several threads, a
// window of blocks at a time (the memory stays that of one window), and
// written in their order: the same bytes as one thread writes.
static void write_entries(po_sink *sink, const std::vector<const message *> &entries,
                          bool first_block, const char *charset, size_t page_width, bool debug) {
  // A thread pays for itself from some 25,000 entries on: with fewer, the
  // threads cost more processor time than they spare.
  constexpr size_t block = 1024, per_thread = 25000;
  const size_t n = entries.size();
  int threads = sink->mode == po_color_none ? threads_for(n, per_thread) : 1;
  if (threads <= 1) {
    for (size_t i = 0; i < n; i++) {
      if (i > 0 || !first_block) sink->ch('\n');
      po_write_message(sink, entries[i], charset, page_width, debug);
      sink->flush_if_large();
    }
    return;
  }
  const size_t blocks = (n + block - 1) / block;
  const size_t window = 4 * (size_t)threads;
  std::vector<std::string> texts(std::min(window, blocks));
  for (size_t first = 0; first < blocks; first += window) {
    const size_t count = std::min(window, blocks - first);
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
    for (size_t b = 0; b < count; b++) {
      po_sink part;
      part.out.swap(texts[b]);
      part.out.clear();
      const size_t lo = (first + b) * block, hi = std::min(n, lo + block);
      for (size_t i = lo; i < hi; i++) {
        if (i > 0 || !first_block) part.ch('\n');
        po_write_message(&part, entries[i], charset, page_width, debug);
      }
      part.out.swap(texts[b]);
    }
    for (size_t b = 0; b < count; b++)
      if (sink->fp != nullptr && sink->out.empty())
        fwrite(texts[b].data(), 1, texts[b].size(), sink->fp);
      else {
        sink->out += texts[b];
        sink->flush_if_large();
      }
  }
}

void po_write_catalog(po_sink *sink, msgdomain_list *mdlp, size_t page_width, bool debug) {
  bool first_block = true;
  for (size_t k = 0; k < mdlp->items.size(); k++) {
    msgdomain *mdp = mdlp->items[k];
    const message_list *mlp = mdp->messages;
    const char *charset = domain_charset(mlp);
    if (charset == nullptr && mdlp->encoding != nullptr) charset = mdlp->encoding;
    // The empty default domain that a reader makes before the first domain
    // directive is not a domain of the file.
    if (k == 0 && mlp->items.empty() && mdp->domain_name == MESSAGE_DOMAIN_DEFAULT &&
        mdlp->items.size() > 1)
      continue;
    if (!(mdlp->items.size() == 1 && mdp->domain_name == MESSAGE_DOMAIN_DEFAULT)) {
      if (!first_block) sink->ch('\n');
      first_block = false;
      sink->begin("keyword");
      sink->text("domain");
      sink->end();
      sink->ch(' ');
      std::string name;
      print_text(mdp->domain_name.data(), mdp->domain_name.size(), charset, &name);
      write_string_line(sink, name.data(), name.size());
      sink->ch('\n');
    }
    std::vector<const message *> entries;
    entries.reserve(mlp->items.size());
    for (int pass = 0; pass < 2; pass++)
      for (const message *mp : mlp->items) {
        if (mp->obsolete != (pass == 1)) continue;
        // An obsolete entry without a translation (its first form empty)
        // carries nothing worth keeping for a later merge.
        if (mp->obsolete && (mp->msgstr.empty() || mp->msgstr[0] == '\0')) continue;
        entries.push_back(mp);
      }
    write_entries(sink, entries, first_block, charset, page_width, debug);
    if (!entries.empty()) first_block = false;
  }
}
