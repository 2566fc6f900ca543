// Reading an MO file back into catalog entries.
#ifndef SRC_READ_MO_H
#define SRC_READ_MO_H

#include <cstddef>
#include <string>

#include "libtralatosrc/message.h"

// Appends one entry per string of the file (static strings in table order,
// then system-dependent ones) to MLP.  "-" and "/dev/stdin" are standard
// input.  Every problem of the file is a fatal error naming it.
void read_mo_file(message_list *mlp, const char *file_name);

// The same over an image in memory, without exiting: false with the
// diagnostic in *error_message when the image is not a sound MO file (MLP
// is then unchanged).
bool read_mo_image(message_list *mlp, const char *file_name, const char *data, size_t size,
                   std::string *error_message);

#endif
