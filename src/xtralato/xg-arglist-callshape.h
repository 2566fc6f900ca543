// Keyword specifications: which arguments of a call carry the msgid, the
// plural and the context.
#ifndef XG_ARGLIST_CALLSHAPE_H
#define XG_ARGLIST_CALLSHAPE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "libtralatosrc/str-list.h"

// One way a keyword is called.
struct callshape {
  int32_t argnum1 = 1;         // msgid, from 1
  int32_t argnum2 = 0;         // plural, 0 = none
  int32_t argnum_context = 0;  // context, 0 = none
  bool argnum1_glib = false;   // "context|text" in the msgid argument
  bool argnum2_glib = false;   // the same in the plural argument
  int32_t argcount = 0;        // total number of arguments, 0 = any
  string_list extra_comments;  // extracted comments added to the messages
};

// All shapes of one keyword, in insertion order.
struct callshapes {
  std::string keyword;
  std::vector<callshape> shapes;
  size_t shape_count() const { return shapes.size(); }
};

// A scanner's keyword table: keyword bytes to its shapes.
typedef std::unordered_map<std::string, callshapes> keyword_table;

// Parses SPEC; *endp is set to the end of the keyword name within SPEC.  A
// spec whose item list does not parse is a keyword name as a whole, with
// the msgid in argument 1.
void split_keywordspec(const char *spec, const char **endp, callshape *shapep);

// Files SHAPE under KEYWORD; an equal shape only has its comments replaced.
void insert_keyword_callshape(keyword_table *table, const char *keyword, size_t keyword_len,
                              const callshape *shape);

// The shapes of KEYWORD, or null.
const callshapes *keyword_table_lookup(const keyword_table *table, const char *keyword,
                                       size_t keyword_len);

#endif
