// Reading Java .properties files.
//
// Encoding: the file is taken as UTF-8 when it is valid UTF-8 throughout (a
// leading byte-order mark is dropped), else as ISO-8859-1, the encoding Java
// itself assumes; \uXXXX escapes (with surrogate pairs) give any character.
// The strings handed on are UTF-8.
//
// Besides KEY=VALUE, KEY: VALUE and KEY VALUE lines (with continuation lines
// and escapes), the comments the writer uses to keep a PO entry whole:
//   #!KEY=VALUE   an entry that the program using the file must not see:
//                 fuzzy or untranslated (its flags come from a "#," line)
//   #~KEY=VALUE   an obsolete entry
//   #| KEY        the previous msgid
// and the PO comment kinds of catalog-comment.h.  Comment text decodes only
// \uXXXX escapes; every other backslash in a comment is literal.
#include <algorithm>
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

struct properties_parser {
  catalog_reader *reader;
  std::string text;  // the whole file in UTF-8
  size_t pos = 0;
  size_t line = 0;          // number of the physical line last read
  interned_name file_name;  // for positions: the real name, as the PO reader does
  std::optional<std::string> prev_msgid;

  source_position at(size_t line_number) const { return {file_name, line_number}; }

  // The next physical line without its terminator; false at the end.
  bool next_line(std::string &out) {
    if (pos >= text.size()) return false;
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    out.assign(text, pos, end - pos);
    pos = end;
    if (pos < text.size()) {
      if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') pos++;
      pos++;
    }
    line++;
    return true;
  }

  void parse();
  void parse_entry(const std::string &logical, size_t line_number, bool obsolete);
  std::string decode(const std::string &s, size_t &i, bool key, size_t line_number);
};

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\f'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four hex digits at s[i]; -1 when they are not there.
long hex4(const std::string &s, size_t i) {
  if (i + 4 > s.size()) return -1;
  long v = 0;
  for (size_t k = 0; k < 4; k++) {
    int d = hex_value(s[i + k]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// Decodes a \u escape whose 'u' is at s[i]: appends the character and
// returns the index after the escape, or 0 when it is malformed.
size_t decode_u(const std::string &s, size_t i, std::string &out) {
  long v = hex4(s, i + 1);
  if (v < 0) return 0;
  size_t next = i + 5;
  if (v >= 0xD800 && v < 0xDC00) {
    long low =
        (next + 1 < s.size() && s[next] == '\\' && s[next + 1] == 'u') ? hex4(s, next + 2) : -1;
    if (low < 0xDC00 || low >= 0xE000) return 0;
    utf8_append(out, 0x10000 + (((uint32_t)v - 0xD800) << 10) + ((uint32_t)low - 0xDC00));
    return next + 6;
  }
  if ((v >= 0xDC00 && v < 0xE000) || v == 0) return 0;  // a NUL has no place in a catalog
  utf8_append(out, (uint32_t)v);
  return next;
}

// Decodes the key (stopping at an unescaped separator or blank) or the value
// (up to the end) that starts at s[i]; i ends after what was read.
std::string properties_parser::decode(const std::string &s, size_t &i, bool key,
                                      size_t line_number) {
  std::string out;
  while (i < s.size()) {
    char c = s[i];
    if (key && (c == '=' || c == ':' || is_ws(c))) break;
    if (c != '\\') {
      out.push_back(c);
      i++;
      continue;
    }
    if (i + 1 == s.size()) {  // a lone backslash at the very end of the input
      i++;
      break;
    }
    char e = s[i + 1];
    switch (e) {
      case 't':
        out.push_back('\t');
        i += 2;
        break;
      case 'n':
        out.push_back('\n');
        i += 2;
        break;
      case 'r':
        out.push_back('\r');
        i += 2;
        break;
      case 'f':
        out.push_back('\f');
        i += 2;
        break;
      case 'u': {
        size_t next = decode_u(s, i + 1, out);
        if (next == 0) {
          source_position p = at(line_number);
          gram_pos = p;
          po_gram_error_at_line(&p, "%s",
                                _("invalid Unicode escape sequence: \\u must be followed by four "
                                  "hexadecimal digits, surrogates in pairs, no NUL"));
          i += 2;
        } else {
          i = next;
        }
        break;
      }
      default:  // any other escaped character stands for itself
        out.push_back(e);
        i += 2;
        break;
    }
  }
  return out;
}

void properties_parser::parse_entry(const std::string &logical, size_t line_number, bool obsolete) {
  size_t i = 0;
  while (i < logical.size() && is_ws(logical[i])) i++;
  std::string key = decode(logical, i, true, line_number);
  while (i < logical.size() && is_ws(logical[i])) i++;
  if (i < logical.size() && (logical[i] == '=' || logical[i] == ':')) i++;
  while (i < logical.size() && is_ws(logical[i])) i++;
  std::string value = decode(logical, i, false, line_number);
  value.push_back('\0');
  source_position p = at(line_number);
  gram_pos = p;
  reader->directive_message(std::nullopt, std::move(key), p, std::nullopt, std::move(value), p,
                            std::nullopt, std::move(prev_msgid), std::nullopt, false, obsolete);
  prev_msgid.reset();
}

// Resolves the \uXXXX escapes of a comment; other backslashes stay.
std::string decode_comment(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'u' && s.compare(i + 2, 4, "0000") != 0) {
      size_t next = decode_u(s, i + 1, out);
      if (next != 0) {
        i = next;
        continue;
      }
    }
    out.push_back(s[i++]);
  }
  return out;
}

void properties_parser::parse() {
  std::string phys;
  while (!po_parse_aborted && next_line(phys)) {
    size_t line_number = line;
    size_t i = 0;
    while (i < phys.size() && is_ws(phys[i])) i++;
    if (i == phys.size()) continue;
    if (phys[i] == '#' || phys[i] == '!') {
      bool hash = phys[i] == '#';
      std::string rest = phys.substr(i + 1);
      if (hash && !rest.empty() && (rest[0] == '!' || rest[0] == '~')) {
        parse_entry(rest.substr(1), line_number, rest[0] == '~');
        continue;
      }
      if (hash && !rest.empty() && rest[0] == '|') {
        size_t k = 1;
        while (k < rest.size() && is_ws(rest[k])) k++;
        prev_msgid = decode(rest, k, false, line_number);
        continue;
      }
      source_position p = at(line_number);
      gram_pos = p;
      std::string text = decode_comment(rest);
      if (!catalog_comment_dispatch(reader, text, file_name.c_str())) reader->comment(text.c_str());
      continue;
    }
    // A logical line: a physical line ending in an odd number of
    // backslashes goes on, without its leading blanks, on the next one.
    std::string logical = phys.substr(i);
    for (;;) {
      size_t n = 0;
      while (n < logical.size() && logical[logical.size() - 1 - n] == '\\') n++;
      if (n % 2 == 0) break;
      logical.pop_back();
      std::string cont;
      if (!next_line(cont)) break;
      size_t k = 0;
      while (k < cont.size() && is_ws(cont[k])) k++;
      logical.append(cont, k, std::string::npos);
    }
    parse_entry(logical, line_number, false);
  }
}

std::string read_all(FILE *fp, const char *real_filename) {
  std::string data;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, fp)) > 0) data.append(buf, n);
  if (ferror(fp)) error(EXIT_FAILURE, errno, _("error while reading \"%s\""), real_filename);
  return data;
}

void properties_parse(catalog_reader *reader, FILE *fp, const char *real_filename,
                      const char *logical_filename) {
  properties_parser p;
  p.reader = reader;
  p.file_name = real_filename;
  std::string data = read_all(fp, real_filename);
  size_t nul = data.find('\0');
  if (nul != std::string::npos) {
    size_t line = 1 + std::count(data.begin(), data.begin() + nul, '\n');
    source_position pos{real_filename, line};
    gram_pos = pos;
    po_gram_error_at_line(&pos, "%s", _("invalid NUL byte"));
    return;
  }
  if (utf8_valid(data)) {
    if (data.compare(0, 3, "\xEF\xBB\xBF") == 0) data.erase(0, 3);
    p.text = std::move(data);
  } else {
    p.text.reserve(data.size() + data.size() / 8);
    for (unsigned char c : data) utf8_append(p.text, c);
  }
  p.parse();
}

}  // namespace

const catalog_input_format input_format_properties_obj = {properties_parse, true};
