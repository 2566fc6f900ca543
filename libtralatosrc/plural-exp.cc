// The plural expression of a catalog's header, with the default that every
// program falls back to.
#include "libtralatosrc/plural-exp.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

// The Plural-Forms value of a header text, or null when there is none.
static bool find_plural_forms(const char *header, std::string *value) {
  static const char field[] = "Plural-Forms:";
  for (const char *line = header; line != nullptr && *line != '\0';) {
    if (strncmp(line, field, sizeof field - 1) == 0) {
      const char *v = line + sizeof field - 1;
      const char *end = strchr(v, '\n');
      value->assign(v, end != nullptr ? end : v + strlen(v));
      return true;
    }
    line = strchr(line, '\n');
    if (line != nullptr) line++;
  }
  return false;
}

void extract_plural_expression(const char *header_msgstr, const plural_expression **exprp,
                               unsigned long *npluralsp) {
  *exprp = &germanic_plural;
  *npluralsp = 2;
  std::string value;
  if (header_msgstr == nullptr || !find_plural_forms(header_msgstr, &value)) return;
  // Parsed expressions are kept for the whole run, one per distinct value:
  // callers hold on to the pointer and never free it.  Catalogs of a run
  // have few distinct values.
  // The cache is never destroyed, so the expressions stay valid to the end.
  static std::mutex lock;
  static auto *cache = new std::map<std::string, std::pair<plural_expression *, unsigned long>>;
  std::lock_guard<std::mutex> guard(lock);
  auto it = cache->find(value);
  if (it == cache->end()) {
    plural_expression *e = nullptr;
    unsigned long n = 0;
    if (!parse_plural_forms(value.c_str(), &e, &n)) {
      e = nullptr;
      n = 0;
    }
    it = cache->emplace(value, std::make_pair(e, n)).first;
  }
  if (it->second.first != nullptr) {
    *exprp = it->second.first;
    *npluralsp = it->second.second;
  }
}
