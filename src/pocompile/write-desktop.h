// Merging translations into a desktop entry file.
#ifndef SRC_WRITE_DESKTOP_H
#define SRC_WRITE_DESKTOP_H

#include <cstddef>

#include "libtralatosrc/message.h"
#include "libtralatosrc/str-list.h"

struct hash_table;

// Writes the template TEMPLATE_FILE_NAME to FILE_NAME ("-": standard
// output) with a localized line for LOCALE_NAME for every key of KEYWORDS
// that MLP (in CANONICAL_ENCODING, or the header's charset when null)
// translates.  0 on success, 1 on failure.
int msgdomain_write_desktop(message_list *mlp, const char *canonical_encoding,
                            const char *locale_name, const char *template_file_name,
                            hash_table *keywords, const char *file_name);

// The same for several languages at once; each list is in UTF-8.
int msgdomain_write_desktop_bulk(const string_list *languages, message_list **message_lists,
                                 const char *template_file_name, hash_table *keywords,
                                 const char *file_name);

// Reads a language's catalog the way pocompile reads its inputs and checks
// it: the list, or null when the checks found fatal errors (reported).
typedef message_list *(*desktop_catalog_reader)(const char *file_name);

// Bulk mode: the languages of DIRECTORY/LINGUAS, each from its catalog
// DIRECTORY/<language>.po.  Returns the run's exit status.
int pocompile_desktop_bulk(const char *directory, const char *template_file_name,
                           hash_table *keywords, const char *file_name,
                           desktop_catalog_reader read_catalog);

// The languages named in DIRECTORY/LINGUAS (filtered by $LINGUAS when it is
// set), or null after a diagnostic when the file is missing or unreadable.
string_list *get_languages(const char *directory);
// Adds the blank-separated words of LINE[0..LENGTH) to LIST, each once,
// only those in FILTER when there is one.
void add_languages(string_list *list, const string_list *filter, char *line, size_t length);

#endif
