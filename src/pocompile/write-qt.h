// Writing a domain's messages as a Qt .qm message file.
#ifndef SRC_WRITE_QT_H
#define SRC_WRITE_QT_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "libtralatosrc/message.h"

// Writes MLP (in CANONICAL_ENCODING, or the header's charset when null) to
// FILE_NAME, or standard output when DOMAIN_NAME is "-".  Returns 0 on
// success (also for an empty list: no file), 1 for a catalog the format
// cannot hold or a file that cannot be created.
int msgdomain_write_qt(message_list *mlp, const char *canonical_encoding, const char *domain_name,
                       const char *file_name);

// The whole file; MLP is in UTF-8, its originals and contexts within
// ISO-8859-1.
void write_qm(FILE *output_file, message_list *mlp);

// The hash of the file's sections: of the ISO-8859-1 bytes, never 0.
uint32_t string_hashcode(const std::string &iso_8859_1);

#endif
