// Reading desktop entry files line by line, and their value escapes.
#ifndef TRALATOSRC_READ_DESKTOP_H
#define TRALATOSRC_READ_DESKTOP_H

#include <cstdio>
#include <string>
#include <utility>

#include "libtralatosrc/pos.h"

struct hash_table;

// A reader of desktop entry files.  desktop_parse calls exactly one handler
// per line of the file, in file order, so that a subclass that writes what it
// is handed copies the file line by line:
//   "[GROUP]"            handle_group (GROUP without the brackets)
//   "KEY[LOCALE]=VALUE"  handle_pair (locale null when the key has none; VALUE
//                        is raw: escapes unresolved, the blanks around '='
//                        dropped)
//   "#TEXT"              handle_comment (TEXT verbatim, everything after '#')
//   anything else        handle_text (the line without its newline): blank
//                        lines, and malformed lines after they were reported
// Strings are valid during the call only.
struct desktop_reader_class {
  desktop_reader_class() = default;
  virtual ~desktop_reader_class() = default;
  desktop_reader_class(const desktop_reader_class &) = delete;
  desktop_reader_class &operator=(const desktop_reader_class &) = delete;

  virtual void handle_group(const char *group) {}
  virtual void handle_pair(const source_position *key_pos, const char *key, const char *locale,
                           const char *value) {}
  virtual void handle_comment(const char *s) {}
  virtual void handle_text(const char *s) {}
};

// Makes a reader of the subclass T (the subclass's handlers take effect).
template <typename T = desktop_reader_class, typename... Args>
T *desktop_reader_alloc(Args &&...args) {
  return new T(std::forward<Args>(args)...);
}
void desktop_reader_free(desktop_reader_class *reader);

// Reads the whole stream.  Positions handed to handle_pair carry
// LOGICAL_FILENAME; a malformed line is reported through po_gram_error_at_line
// and then passed to handle_text; a read error is fatal and names
// REAL_FILENAME.
void desktop_parse(desktop_reader_class *reader, FILE *fp, const char *real_filename,
                   const char *logical_filename);

// Translatable keys.  A key is entered with its length without the NUL; its
// value is non-null when the key's value is a list.  The first entry of a key
// wins.
void desktop_add_keyword(hash_table *table, const char *keyword, bool is_list);
// Name, GenericName, Comment, and the list Keywords.
void desktop_add_default_keywords(hash_table *table);

// The escapes of a value: \s \n \t \r \\.  In a list, "\;" is an escaped
// separator and stays as it is in both directions, so that the list
// structure survives a trip through a translation; outside a list "\;" is
// read as ';'.  Unknown escapes are kept.  desktop_escape_string also
// writes a leading space as "\s", since the reader drops blanks after '='.
std::string desktop_unescape_string(const char *s, bool is_list);
std::string desktop_escape_string(const char *s, bool is_list);

#endif
