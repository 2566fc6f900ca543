// Writing a domain's messages as a C# satellite assembly: a class deriving
// from the suite's TralatoResourceSet, compiled by the C# compiler.
#ifndef SRC_POCOMPILE_WRITE_CSHARP_H
#define SRC_POCOMPILE_WRITE_CSHARP_H

#include <cstdio>
#include <string>

#include "libtralatosrc/message.h"

// The class-name form of a resource name: a C# identifier stays as it
// is, anything else is escaped character by character.
std::string construct_class_name(const char *name);

// The whole source of the class CLASS_NAME for the culture CULTURE_NAME;
// the strings of MLP are UTF-8.
void write_csharp_code(FILE *stream, const char *culture_name, const char *class_name,
                       message_list *mlp);

// Writes MLP as DIRECTORY/<culture>/<resource>.resources.dll, the resource
// RESOURCE_NAME defaulting to "Messages".  CANONICAL_ENCODING is the
// list's charset, or null to take the header's.  0 on success (an empty
// list writes nothing), 1 after reporting a failure.
int msgdomain_write_csharp(message_list *mlp, const char *canonical_encoding,
                           const char *resource_name, const char *locale_name,
                           const char *directory, bool verbose);

#endif
