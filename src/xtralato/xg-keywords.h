// The -k and -a options of a scanner: its keyword table, whether the
// default keywords still apply, and --extract-all.  Each scanner keeps its
// own instance for the whole run.
#ifndef XG_KEYWORDS_H
#define XG_KEYWORDS_H

#include <initializer_list>
#include <string>

#include "src/xtralato/xg-arglist-callshape.h"

// How a scanner turns the name part of a -k specification into a keyword.
enum keyword_name_rule {
  keyword_plain,           // a ':' in the name makes the keyword ignored
  keyword_package,         // a package prefix ("pkg:" or "pkg::") is skipped
  keyword_package_upcase,  // the same, and the name is upper-cased
  keyword_namespaced       // a leading "::" is dropped, other colons belong to the name
};

struct scanner_options {
  keyword_table keywords;
  bool default_keywords = true;
  bool extract_all = false;
  keyword_name_rule rule = keyword_plain;

  explicit scanner_options(keyword_name_rule r = keyword_plain) : rule(r) {}

  // A null SPEC (-k alone) drops the default keywords.
  void keyword(const char *spec);
  // Enters the defaults once, after every -k, unless -k alone was given.
  void init_keywords(std::initializer_list<const char *> defaults);
  const callshapes *lookup(const std::string &name) const {
    return keyword_table_lookup(&keywords, name.data(), name.size());
  }
};

#endif
