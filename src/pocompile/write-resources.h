// Writing a domain's messages as a C# .resources file, through the suite's
// helper program pocompile.net.exe in a C# runtime.
#ifndef SRC_POCOMPILE_WRITE_RESOURCES_H
#define SRC_POCOMPILE_WRITE_RESOURCES_H

#include "libtralatosrc/message.h"

// Writes MLP to FILE_NAME ("-": standard output).  CANONICAL_ENCODING is
// the list's charset, or null to take the header's.  0 on success (an
// empty list writes nothing), 1 when the catalog has contexts or plurals,
// which the format cannot hold.  A helper that cannot be run or fails ends
// the program.
int msgdomain_write_csharp_resources(message_list *mlp, const char *canonical_encoding,
                                     const char *domain_name, const char *file_name, bool verbose);

#endif
