/*
 * Rewrites a locale name in place, step by step, into a culture name; the character check is
 * separate and is not applied to the result here.
 */
#include "src/common/csharp-names.h"

std::string csharp_culture_name(const char *locale_name) {
  std::string name = locale_name;
  for (char &c : name)
    if (c == '_') c = '-';
  // Only the prefix changes, so a modifier survives: sr_CS@cyrillic is sr-SP@cyrillic here and
  // ends as sr-SP-Cyrl.
  if (name.compare(0, 5, "sr-CS") == 0) name.replace(0, 5, "sr-SP");
  size_t at = name.find('@');
  if (at != std::string::npos) {
    if (name.compare(at, std::string::npos, "@latin") == 0)
      name.replace(at, std::string::npos, "-Latn");
    else if (name.compare(at, std::string::npos, "@cyrillic") == 0)
      name.replace(at, std::string::npos, "-Cyrl");
  }
  // Compares the whole name, so one that already has a script suffix gets no second.
  if (name == "sr-SP")
    name = "sr-SP-Latn";
  else if (name == "uz-UZ")
    name = "uz-UZ-Latn";
  return name;
}

bool is_valid_csharp_culture_name(const std::string &culture) {
  if (culture.empty() || culture[0] == '-') return false;
  for (char c : culture)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
      return false;
  return true;
}
