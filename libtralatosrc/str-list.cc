/*
 * Implements the operations on string_list, a vector of strings behind free functions. Lists from
 * string_list_alloc are released with string_list_free, while embedded ones are emptied with
 * string_list_destroy. Membership tests and joining accept a null list; appending needs a real
 * one.
 */
#include "libtralatosrc/str-list.h"

#include <algorithm>

string_list *string_list_alloc() { return new string_list; }

void string_list_init(string_list *slp) { slp->items.clear(); }

void string_list_append(string_list *slp, const std::string &s) { slp->items.push_back(s); }

void string_list_append_unique(string_list *slp, const std::string &s) {
  if (!string_list_member(slp, s)) slp->items.push_back(s);
}

bool string_list_member(const string_list *slp, const std::string &s) {
  return slp != nullptr && std::find(slp->items.begin(), slp->items.end(), s) != slp->items.end();
}

void string_list_destroy(string_list *slp) {
  if (slp != nullptr) {
    slp->items.clear();
    slp->items.shrink_to_fit();
  }
}

void string_list_free(string_list *slp) { delete slp; }

std::string string_list_join(const string_list *slp, const std::string &separator, char terminator,
                             bool drop_redundant_terminator) {
  std::string result;
  if (slp == nullptr) return result;
  for (size_t i = 0; i < slp->items.size(); i++) {
    if (i > 0) result += separator;
    result += slp->items[i];
  }
  // An empty list still gets the terminator. With the drop flag, "a" and "b;" joined by a space
  // with terminator ';' give "a b;" and not "a b;;".
  if (terminator != 0) {
    if (!(drop_redundant_terminator && !slp->items.empty() && !slp->items.back().empty() &&
          slp->items.back().back() == terminator))
      result += terminator;
  }
  return result;
}
