// The checks of the mode options (--java, --csharp, --tcl, ...) that the
// compiler and the decompiler make alike.  Each ends the program with a
// diagnostic when the check fails.
#ifndef SRC_MODE_OPTIONS_H
#define SRC_MODE_OPTIONS_H

#include <cstddef>

// At most one of the COUNT modes NAMES may be CHOSEN; the diagnostic names
// the first two chosen.
void check_exclusive_modes(const char *const names[], const bool chosen[], size_t count);

// MODE (an option such as "--csharp") needs -l and -d: LOCALE and DIRECTORY
// are the values given, null when absent.
void require_locale_and_directory(const char *mode, const char *locale, const char *directory);

// Outside the Java, C# and Tcl modes there is no resource (-r) nor locale
// (-l); RESOURCE and LOCALE are the values given, null when absent.
void refuse_resource_and_locale(const char *resource, const char *locale);

#endif
