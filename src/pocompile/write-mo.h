// Writing a domain's messages as an MO file.
#ifndef SRC_WRITE_MO_H
#define SRC_WRITE_MO_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "libtralatosrc/message.h"

// Settings of the MO layout, set from pocompile's options.
extern size_t alignment;    // strings start at multiples of this (at least 1)
extern bool byteswap;       // write words in the other byte order
extern bool no_hash_table;  // leave the hash table out when possible

// Writes MLP to FILE_NAME (standard output when DOMAIN_NAME is "-").  The
// file is written beside its final name and renamed when complete.  Returns
// 0 on success (also when the list is empty and nothing is written), 1 when
// the file could not be created.
int msgdomain_write_mo(message_list *mlp, const char *domain_name, const char *file_name);

// A message as the layout reads it: views of strings that outlive the
// write, in the order of the catalog.
struct mo_message {
  std::string_view key;  // msgctxt, EOT, msgid; a NUL follows
  size_t msgid_offset;   // where the msgid starts in the key
  bool has_plural;
  std::string_view msgid_plural;  // a NUL follows
  std::string_view msgstr;        // the forms, each with its NUL
  bool c_family;                  // possibly a C or Objective-C format string
};

// Lays out MSGS as the file's image.
std::string build_mo_image(const std::vector<mo_message> &msgs);

// Writes MSGS as msgdomain_write_mo writes a list.
int msgdomain_write_mo_messages(const std::vector<mo_message> &msgs, const char *domain_name,
                                const char *file_name);

// Lays out and writes the whole file.  Every offset must fit in 32 bits: a
// larger catalog is a fatal error.
void write_table(FILE *output_file, message_list *mlp);

#endif
