// The header entry of a new translation catalog, filled from the user's
// environment, the header scripts and the plural-form table.
#ifndef SRC_POCREATE_FILL_HEADER_H
#define SRC_POCREATE_FILL_HEADER_H

#include <optional>
#include <string>

#include "libtralatosrc/message.h"

// What the command line decided about the target.
struct header_target {
  std::string locale;       // the target locale, aliases expanded
  std::string catalogname;  // the locale without codeset, or the bare language
  std::string language;     // the locale up to the first '_', '.' or '@'
  bool no_translator = false;
};

msgdomain_list *fill_header(msgdomain_list *mdlp, const header_target &target);

// Header text fields: the value of the first line "NAME: value".
std::optional<std::string> get_field(const std::string &header, const char *name);
// The text with NAME's value replaced, or a line "NAME: VALUE" appended.
std::string put_field(const std::string &header, const char *name, const std::string &value);

// TEXT with every occurrence of the patterns replaced; at each position the
// first pattern of the list that matches wins, and a replacement is never
// scanned again.  Patterns must not be empty.
struct subst_pair {
  const char *pattern;
  std::string replacement;
};
std::string subst_string(const std::string &text, const subst_pair *pairs, size_t count);

#endif
