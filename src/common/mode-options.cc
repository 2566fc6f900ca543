/*
 * Checks option combinations after parsing: each function returns silently when its rule holds and
 * otherwise reports the first violation it meets and ends the program.
 */
#include "src/common/mode-options.h"

#include <cstdlib>
#include <error.h>

#include "lib/progstart.h"
#include "libmoro/libmoro.h"

void check_exclusive_modes(const char *const names[], const bool chosen[], size_t count) {
  const char *first = nullptr;
  for (size_t i = 0; i < count; i++)
    if (chosen[i]) {
      // The second chosen mode already exits through error(), so with three chosen the third goes
      // unreported.
      if (first == nullptr)
        first = names[i];
      else
        error(EXIT_FAILURE, 0, _("%s and %s are mutually exclusive"), first, names[i]);
    }
}

void require_locale_and_directory(const char *mode, const char *locale, const char *directory) {
  // Checked before the directory: with both absent, only the missing locale is reported.
  if (locale == nullptr) {
    error(0, 0, _("%s requires a \"-l locale\" specification"), mode);
    usage_hint(EXIT_FAILURE);
  }
  if (directory == nullptr) {
    error(0, 0, _("%s requires a \"-d directory\" specification"), mode);
    usage_hint(EXIT_FAILURE);
  }
}

void refuse_resource_and_locale(const char *resource, const char *locale) {
  if (resource != nullptr) {
    // Option names are passed as arguments, which keeps them out of the translated string.
    error(0, 0, _("%s is only valid with %s or %s"), "--resource", "--java", "--csharp");
    usage_hint(EXIT_FAILURE);
  }
  if (locale != nullptr) {
    error(0, 0, _("%s is only valid with %s, %s or %s"), "--locale", "--java", "--csharp", "--tcl");
    usage_hint(EXIT_FAILURE);
  }
}
