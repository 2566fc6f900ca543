/*
 * Queries the locale in force without changing it, and turns to the environment only when the
 * answer is null, "C" or "POSIX".
 */
#include "lib/localename.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

static const char *from_environment(const char *categoryname) {
  for (const char *var : {"LC_ALL", categoryname, "LANG"}) {
    const char *value = getenv(var);
    if (value != nullptr && *value != '\0') return value;
  }
  return nullptr;
}

const char *kvl_locale_name(int category, const char *categoryname) {
  const char *name = setlocale(category, nullptr);
  // "C" may also be what was asked for; the environment then normally says so itself.
  if (name != nullptr && strcmp(name, "C") != 0 && strcmp(name, "POSIX") != 0) return name;
  const char *env = from_environment(categoryname);
  if (env != nullptr) return env;
  return "C";
}
