// Reading NeXTstep/Veltana .strings files.
//
// Encoding: UTF-16 (big or little endian) when the file starts with its
// byte-order mark or, without one, when one of its first two bytes is NUL;
// otherwise UTF-8 (a byte-order mark is dropped).  The strings handed on are
// UTF-8.
//
// Syntax: "KEY" = "VALUE"; pairs, where a string is quoted with C escapes
// (\a \b \f \n \r \t \v \\ \" \' \?, octal \NNN, \UXXXX or \uXXXX with
// surrogate pairs) or an unquoted word of letters, digits and _$+/:.-.  A
// pair "KEY"; without a value is an untranslated entry.  Comments are
// /* ... */ and // to the end of the line; they carry the PO comment kinds
// of catalog-comment.h (a block comment line by line, trimmed), and the
// writer's own lines:
//   //! "KEY" = "VALUE";   an entry the program must not see (fuzzy or
//                          untranslated)
//   //~ "KEY" = "VALUE";   an obsolete entry
//   //| "KEY"              the previous msgid
// (a comment with one of these marks that is not followed by a quoted
// string is an ordinary comment).
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <error.h>

#include "libmoro/libmoro.h"
#include "libtralatosrc/catalog-comment.h"
#include "libtralatosrc/read-catalog.h"

// Set when the diagnostics handler returned after too many errors.
extern thread_local bool po_parse_aborted;

namespace {

struct stringtable_parser {
  catalog_reader *reader;
  const std::string *text;  // UTF-8
  size_t pos = 0;
  size_t end = 0;
  size_t line = 1;
  interned_name file_name;  // for positions: the real name, as the PO reader does
  std::optional<std::string> *prev_msgid;
  bool obsolete = false;
  bool nested = false;  // inside one of the writer's comment lines

  source_position at(size_t l) const { return {file_name, l}; }
  int peek(size_t k = 0) const { return pos + k < end ? (unsigned char)(*text)[pos + k] : -1; }
  int get() {
    if (pos >= end) return -1;
    unsigned char c = (*text)[pos++];
    if (c == '\n') line++;
    return c;
  }
  void error_at(size_t l, const char *msg) {
    source_position p = at(l);
    gram_pos = p;
    po_gram_error_at_line(&p, "%s", msg);
  }

  void parse();
  void skip_blanks_and_comments();
  enum read_result { no_string, bad_string, good_string };
  read_result read_string(std::string &out);
  void handle_comment(const std::string &text, size_t l, bool line_comment);
  void skip_to_semicolon();
};

bool is_word_char(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
}

int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string trim(const std::string &s) {
  size_t a = s.find_first_not_of(" \t\r\f\v");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\f\v");
  return s.substr(a, b - a + 1);
}

// Reads a quoted string or a word at the current position into OUT.  A
// malformed string is reported and read to its end.
stringtable_parser::read_result stringtable_parser::read_string(std::string &out) {
  out.clear();
  size_t start_line = line;
  int c = peek();
  if (c != '"') {
    if (!is_word_char(c)) return no_string;
    while (is_word_char(peek())) out.push_back((char)get());
    return good_string;
  }
  get();
  bool ok = true;
  for (;;) {
    c = get();
    if (c < 0) {
      error_at(start_line, _("unterminated string"));
      return bad_string;
    }
    if (c == '"') break;
    if (c != '\\') {
      out.push_back((char)c);
      continue;
    }
    c = get();
    switch (c) {
      case -1:
        error_at(start_line, _("unterminated string"));
        return bad_string;
      case 'a':
        out.push_back('\a');
        break;
      case 'b':
        out.push_back('\b');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'v':
        out.push_back('\v');
        break;
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7': {
        uint32_t v = c - '0';
        for (int k = 0; k < 2 && peek() >= '0' && peek() <= '7'; k++) v = v * 8 + (get() - '0');
        if (v == 0) {
          error_at(line, _("invalid escape sequence: a string cannot hold a NUL character"));
          ok = false;
        } else {
          utf8_append(out, v);
        }
        break;
      }
      case 'U':
      case 'u': {
        uint32_t units[2];
        int nunits = 0;
        bool bad = false;
        for (;;) {
          uint32_t v = 0;
          for (int k = 0; k < 4; k++) {
            int d = hex_value(peek());
            if (d < 0) {
              bad = true;
              break;
            }
            get();
            v = v * 16 + d;
          }
          if (bad) break;
          units[nunits++] = v;
          if (nunits == 1 && v >= 0xD800 && v < 0xDC00 && peek() == '\\' &&
              (peek(1) == 'U' || peek(1) == 'u')) {
            get();
            get();
            continue;
          }
          break;
        }
        uint32_t uc = 0;
        if (!bad) {
          if (nunits == 2 && units[1] >= 0xDC00 && units[1] < 0xE000)
            uc = 0x10000 + ((units[0] - 0xD800) << 10) + (units[1] - 0xDC00);
          else if (nunits == 1 && (units[0] < 0xD800 || units[0] >= 0xE000) && units[0] != 0)
            uc = units[0];
          else
            bad = true;
        }
        if (bad) {
          error_at(line, _("invalid Unicode escape sequence: \\U must be followed by four "
                           "hexadecimal digits, surrogates in pairs"));
          ok = false;
        } else {
          utf8_append(out, uc);
        }
        break;
      }
      default:  // \\ \" \' \? and any other character stand for themselves
        out.push_back((char)c);
        break;
    }
  }
  return ok ? good_string : bad_string;
}

void stringtable_parser::handle_comment(const std::string &text, size_t l, bool line_comment) {
  gram_pos = at(l);
  if (line_comment && !nested && !text.empty() &&
      (text[0] == '!' || text[0] == '~' || text[0] == '|')) {
    // One of the writer's own lines: parse its rest like the file itself.
    std::string sub = text.substr(1);
    stringtable_parser p;
    p.reader = reader;
    p.text = &sub;
    p.end = sub.size();
    p.line = l;
    p.file_name = file_name;
    p.prev_msgid = prev_msgid;
    p.nested = true;
    size_t k = sub.find_first_not_of(" \t");
    if (k == std::string::npos || sub[k] != '"') {
      // Not what the writer writes: an ordinary comment that happens to
      // start with one of its marks.
      if (!catalog_comment_dispatch(reader, text, file_name.c_str())) reader->comment(text.c_str());
      return;
    }
    if (text[0] == '|') {
      p.skip_blanks_and_comments();
      std::string prev;
      if (p.read_string(prev) == good_string) *prev_msgid = prev;
      return;
    }
    p.obsolete = text[0] == '~';
    p.parse();
    return;
  }
  if (line_comment) {
    if (!catalog_comment_dispatch(reader, text, file_name.c_str())) reader->comment(text.c_str());
    return;
  }
  std::string body = trim(text);
  size_t start = 0;
  for (;;) {
    size_t nl = body.find('\n', start);
    std::string line =
        trim(body.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (!catalog_comment_dispatch(reader, line, file_name.c_str())) reader->comment(line.c_str());
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
}

void stringtable_parser::skip_blanks_and_comments() {
  for (;;) {
    int c = peek();
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      get();
    } else if (c == '/' && peek(1) == '/') {
      size_t l = line;
      get();
      get();
      std::string body;
      while (peek() >= 0 && peek() != '\n') body.push_back((char)get());
      // All carriage returns before the newline go, as a comment written
      // with one left would lose it when read again.
      while (!body.empty() && body.back() == '\r') body.pop_back();
      handle_comment(body, l, true);
    } else if (c == '/' && peek(1) == '*') {
      size_t l = line;
      get();
      get();
      std::string body;
      for (;;) {
        if (peek() < 0) {
          error_at(l, _("unterminated comment"));
          return;
        }
        if (peek() == '*' && peek(1) == '/') {
          get();
          get();
          break;
        }
        body.push_back((char)get());
      }
      handle_comment(body, l, false);
    } else {
      return;
    }
  }
}

void stringtable_parser::skip_to_semicolon() {
  for (;;) {
    skip_blanks_and_comments();
    int c = peek();
    if (c < 0) return;
    if (c == '"') {
      std::string ignored;
      read_string(ignored);
      continue;
    }
    get();
    if (c == ';') return;
  }
}

void stringtable_parser::parse() {
  while (!po_parse_aborted) {
    skip_blanks_and_comments();
    if (peek() < 0) return;
    size_t key_line = line;
    std::string key;
    read_result r = read_string(key);
    if (r != good_string) {
      if (r == no_string) error_at(line, _("syntax error: a string was expected"));
      skip_to_semicolon();
      continue;
    }
    size_t end_line = line;  // where the entry so far ends
    skip_blanks_and_comments();
    std::string value;
    size_t value_line = key_line;
    if (peek() == '=') {
      get();
      skip_blanks_and_comments();
      value_line = line;
      r = read_string(value);
      if (r != good_string) {
        if (r == no_string) error_at(line, _("syntax error: a string was expected after '='"));
        skip_to_semicolon();
        continue;
      }
      end_line = line;
      skip_blanks_and_comments();
    }
    if (peek() != ';') {
      // At the end of the file the entry's own line is the useful one.
      error_at(peek() < 0 ? end_line : line, _("syntax error: ';' expected"));
      skip_to_semicolon();
      continue;
    }
    get();
    value.push_back('\0');
    source_position kp = at(key_line), vp = at(value_line);
    gram_pos = kp;
    std::optional<std::string> prev = std::move(*prev_msgid);
    prev_msgid->reset();
    reader->directive_message(std::nullopt, std::move(key), kp, std::nullopt, std::move(value), vp,
                              std::nullopt, std::move(prev), std::nullopt, false, obsolete);
  }
}

size_t line_of_offset(const std::string &data, size_t offset, size_t unit, bool big_endian) {
  size_t l = 1;
  for (size_t i = 0; i + unit <= offset; i += unit) {
    bool nl = unit == 1 ? data[i] == '\n'
                        : (big_endian ? data[i] == 0 && data[i + 1] == '\n'
                                      : data[i] == '\n' && data[i + 1] == 0);
    if (nl) l++;
  }
  return l;
}

// The file's bytes as UTF-8; false after reporting a decoding error.
bool decode_file(const std::string &data, std::string &out, const char *file_name) {
  auto report = [&](size_t l, const char *msg) {
    source_position p{file_name, l};
    gram_pos = p;
    po_gram_error_at_line(&p, "%s", msg);
  };
  const unsigned char *d = (const unsigned char *)data.data();
  size_t n = data.size();
  size_t start = 0;
  int utf16 = 0;  // 1 big endian, 2 little endian
  if (n >= 2 && d[0] == 0xFE && d[1] == 0xFF) {
    utf16 = 1;
    start = 2;
  } else if (n >= 2 && d[0] == 0xFF && d[1] == 0xFE) {
    utf16 = 2;
    start = 2;
  } else if (n >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF)
    start = 3;
  else if (n >= 2 && d[0] == 0 && d[1] != 0)
    utf16 = 1;
  else if (n >= 2 && d[0] != 0 && d[1] == 0)
    utf16 = 2;
  if (utf16 == 0) {
    for (size_t i = start; i < n;) {
      uint32_t uc;
      size_t len = utf8_decode(d + i, n - i, &uc);
      if (len == 0 || uc == 0) {
        report(line_of_offset(data, i, 1, false), _("invalid UTF-8 byte sequence"));
        return false;
      }
      i += len;
    }
    out.assign(data, start, std::string::npos);
    return true;
  }
  bool be = utf16 == 1;
  if ((n - start) % 2 != 0) {
    report(line_of_offset(data, n - 1, 2, be),
           _("UTF-16 input of odd length: the last byte is incomplete"));
    return false;
  }
  out.reserve(n);
  for (size_t i = start; i < n; i += 2) {
    uint32_t u = be ? (d[i] << 8) | d[i + 1] : (d[i + 1] << 8) | d[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < n) {
      uint32_t lo = be ? (d[i + 2] << 8) | d[i + 3] : (d[i + 3] << 8) | d[i + 2];
      if (lo >= 0xDC00 && lo < 0xE000) {
        utf8_append(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        i += 2;
        continue;
      }
    }
    if ((u >= 0xD800 && u < 0xE000) || u == 0) {
      report(line_of_offset(data, i, 2, be),
             _("invalid UTF-16 sequence: NUL or unpaired surrogate"));
      return false;
    }
    utf8_append(out, u);
  }
  return true;
}

void stringtable_parse(catalog_reader *reader, FILE *fp, const char *real_filename,
                       const char *logical_filename) {
  std::string data;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, fp)) > 0) data.append(buf, n);
  if (ferror(fp)) error(EXIT_FAILURE, errno, _("error while reading \"%s\""), real_filename);
  std::string text;
  if (!decode_file(data, text, real_filename)) return;
  std::optional<std::string> prev_msgid;
  stringtable_parser p;
  p.reader = reader;
  p.text = &text;
  p.end = text.size();
  p.file_name = real_filename;
  p.prev_msgid = &prev_msgid;
  p.parse();
}

}  // namespace

const catalog_input_format input_format_stringtable_obj = {stringtable_parse, true};
