// Reading desktop entry files line by line, and their value escapes.
#include "libtralatosrc/read-desktop.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <error.h>

#include "lib/hash.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/read-catalog.h"

// Splits a desktop entry file into lines and hands each to one handler of the reader, and converts
// values between their escaped and plain forms. desktop_parse strips line ends and a leading
// byte-order mark, then desktop_parse_line classifies the line; its false return makes
// desktop_parse report the line and pass it on as text. Values reach handle_pair still escaped, so
// a subclass calls desktop_unescape_string itself, and desktop_escape_string before writing one
// back. The keyword functions fill a caller's table and play no part in parsing.
void desktop_reader_free(desktop_reader_class *reader) { delete reader; }

static bool is_blank(char c) { return c == ' ' || c == '\t'; }

// One line, without its line end.  Returns false for a malformed line.
static bool desktop_parse_line(desktop_reader_class *reader, const std::string &line,
                               const source_position &pos) {
  size_t i = 0;
  while (i < line.size() && is_blank(line[i])) i++;
  if (i == line.size()) {
    reader->handle_text(line.c_str());
    return true;
  }
  if (line[i] == '#') {
    reader->handle_comment(line.c_str() + i + 1);
    return true;
  }
  if (line[i] == '[') {
    size_t end = line.size();
    while (end > i && is_blank(line[end - 1])) end--;
    if (end - i < 2 || line[end - 1] != ']') return false;
    std::string group = line.substr(i + 1, end - i - 2);
    // Brackets inside the name make the header malformed: "[a]]" yields "a]" and is rejected,
    // while "[]" passes as an empty group name.
    if (group.find_first_of("[]") != std::string::npos) return false;
    reader->handle_group(group.c_str());
    return true;
  }
  // KEY[LOCALE] = VALUE
  size_t key_start = i;
  while (i < line.size() && line[i] != '=' && line[i] != '[' && !is_blank(line[i])) i++;
  if (i == key_start) return false;
  std::string key = line.substr(key_start, i - key_start);
  std::string locale;
  bool has_locale = false;
  if (i < line.size() && line[i] == '[') {
    size_t close = line.find(']', i + 1);
    if (close == std::string::npos) return false;
    locale = line.substr(i + 1, close - i - 1);
    // "Name[]=x" is malformed; a null locale, not an empty one, marks a key without brackets.
    if (locale.empty() || locale.find('[') != std::string::npos) return false;
    has_locale = true;
    i = close + 1;
  }
  while (i < line.size() && is_blank(line[i])) i++;
  if (i == line.size() || line[i] != '=') return false;
  i++;
  while (i < line.size() && is_blank(line[i])) i++;
  // "Name[de] = Foo " arrives as key "Name", locale "de" and value "Foo ": blanks at the end
  // belong to the value.
  reader->handle_pair(&pos, key.c_str(), has_locale ? locale.c_str() : nullptr, line.c_str() + i);
  return true;
}

void desktop_parse(desktop_reader_class *reader, FILE *fp, const char *real_filename,
                   const char *logical_filename) {
  // Syntax errors are limited per file, as in the other catalog readers.
  po_gram_error_begin_parse();
  source_position pos;
  pos.file_name = logical_filename;
  pos.line_number = 0;
  std::string line;
  bool at_start = true;
  for (;;) {
    line.clear();
    int c;
    bool got_any = false;
    while ((c = getc(fp)) != EOF) {
      got_any = true;
      if (c == '\n') break;
      line.push_back((char)c);
    }
    // Tells the end of the file from an empty line, which has read its '\n'. "a\n" is therefore
    // one line, not two.
    if (!got_any) break;
    pos.line_number++;
    // The line ends at a NUL byte; carriage returns before the cut are then
    // line-end padding too, so that what is handed on reads back the same.
    size_t nul = line.find('\0');
    if (nul != std::string::npos) {
      po_gram_error_at_line(&pos, "%s", _("invalid NUL byte"));
      line.resize(nul);
    }
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (at_start) {
      at_start = false;
      // Left in place, the mark would be taken for the start of a key, and a group header on the
      // first line would be malformed.
      if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    }
    if (!desktop_parse_line(reader, line, pos)) {
      po_gram_error_at_line(&pos, "%s",
                            _("invalid line: not a group header, key=value pair or comment"));
      reader->handle_text(line.c_str());
    }
    // A last line without a newline has been handled by now.
    if (c == EOF) break;
  }
  // getc returns EOF for a read error too, so the two are told apart only here, after the handlers
  // have run for the lines already read.
  if (ferror(fp)) error(EXIT_FAILURE, errno, _("error while reading \"%s\""), real_filename);
}

void desktop_add_keyword(hash_table *table, const char *keyword, bool is_list) {
  // The value is a flag stored in a pointer: it may be tested for null but not dereferenced or
  // freed.
  hash_insert_entry(table, keyword, strlen(keyword), is_list ? (void *)1 : nullptr);
}

void desktop_add_default_keywords(hash_table *table) {
  desktop_add_keyword(table, "Name", false);
  desktop_add_keyword(table, "GenericName", false);
  desktop_add_keyword(table, "Comment", false);
  desktop_add_keyword(table, "Keywords", true);
}

std::string desktop_unescape_string(const char *s, bool is_list) {
  std::string out;
  out.reserve(strlen(s));
  for (; *s != '\0'; s++) {
    // A backslash at the very end is kept as it is; without this test the extra step below would
    // move past the NUL.
    if (*s != '\\' || s[1] == '\0') {
      out.push_back(*s);
      continue;
    }
    switch (s[1]) {
      case 's':
        out.push_back(' ');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case '\\':
        out.push_back('\\');
        break;
      case ';':
        if (is_list)
          out.append("\\;");
        else
          out.push_back(';');
        break;
      default:
        out.push_back('\\');
        out.push_back(s[1]);
        break;
    }
    s++;
  }
  return out;
}

std::string desktop_escape_string(const char *s, bool is_list) {
  std::string out;
  out.reserve(strlen(s) + 8);
  for (const char *p = s; *p != '\0'; p++) {
    switch (*p) {
      case ' ':
        // Only the first space needs it: "  a" becomes "\s a", and the reader stops skipping
        // blanks at the backslash.
        if (p == s)
          out.append("\\s");
        else
          out.push_back(' ');
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\t':
        out.append("\\t");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\\':
        // The pair is copied whole. Doubling its backslash would leave the ';' reading as a real
        // separator.
        if (is_list && p[1] == ';') {
          out.append("\\;");
          p++;
        } else {
          out.append("\\\\");
        }
        break;
      default:
        out.push_back(*p);
        break;
    }
  }
  return out;
}
