/*
 * Turns -k specifications into keyword table entries after trimming the name by the scanner's
 * rule. The defaults pass through the same keyword method, so they follow that rule too.
 */
#include "src/xtralato/xg-keywords.h"

#include <cstring>

void scanner_options::keyword(const char *spec) {
  if (spec == nullptr) {
    default_keywords = false;
    return;
  }
  const char *end;
  callshape shape;
  split_keywordspec(spec, &end, &shape);
  const char *name = spec;
  switch (rule) {
    case keyword_namespaced:
      if (end - name >= 2 && name[0] == ':' && name[1] == ':') name += 2;
      break;
    case keyword_package:
    case keyword_package_upcase: {
      // In "pkg::name" the first colon is found, the second is skipped and "name" remains. "a:b:c"
      // leaves "b:c", which the check for plain names below then ignores.
      const char *colon = static_cast<const char *>(memchr(name, ':', end - name));
      if (colon != nullptr) {
        name = colon + 1;
        if (name < end && *name == ':') name++;
      }
    }
      [[fallthrough]];
    case keyword_plain:
      if (memchr(name, ':', end - name) != nullptr) return;
      break;
  }
  std::string key(name, end - name);
  if (rule == keyword_package_upcase)
    for (char &c : key)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  insert_keyword_callshape(&keywords, key.data(), key.size(), &shape);
}

void scanner_options::init_keywords(std::initializer_list<const char *> defaults) {
  if (!default_keywords) return;
  for (const char *spec : defaults) keyword(spec);
  default_keywords = false;
}
