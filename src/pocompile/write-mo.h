// Writing a domain's messages as an MO file.
#ifndef SRC_WRITE_MO_H
#define SRC_WRITE_MO_H

#include <cstddef>
#include <cstdio>
#include <string>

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

// Lays out and writes the whole file.  Every offset must fit in 32 bits: a
// larger catalog is a fatal error.
void write_table(FILE *output_file, message_list *mlp);

#endif
