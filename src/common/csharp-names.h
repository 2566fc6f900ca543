// Names of C# satellite assemblies, shared by the writer in pocompile and
// the reader in podecompile: both must find the same directory.
#ifndef SRC_COMMON_CSHARP_NAMES_H
#define SRC_COMMON_CSHARP_NAMES_H

#include <string>

// The .NET culture name for a locale name (de_AT -> de-AT, sr_CS ->
// sr-SP-Latn, uz_UZ -> uz-UZ-Latn, xx@latin -> xx-Latn).
std::string csharp_culture_name(const char *locale_name);

// Whether CULTURE can name a culture directory and a class-name suffix:
// ASCII letters, digits and '-', not empty and not starting with '-'.
bool is_valid_csharp_culture_name(const std::string &culture);

#endif
