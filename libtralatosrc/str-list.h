#ifndef TRALATOSRC_STR_LIST_H
#define TRALATOSRC_STR_LIST_H
#include <string>
#include <vector>

// Growable array of strings; appending copies.
struct string_list {
  std::vector<std::string> items;
  size_t count() const { return items.size(); }
  bool empty() const { return items.empty(); }
};
string_list *string_list_alloc();
void string_list_init(string_list *slp);
void string_list_append(string_list *slp, const std::string &s);
void string_list_append_unique(string_list *slp, const std::string &s);
bool string_list_member(const string_list *slp, const std::string &s);
void string_list_destroy(string_list *slp);  // empties an embedded list
void string_list_free(string_list *slp);     // frees an allocated list
// The items joined by SEPARATOR, with TERMINATOR at the end when non-zero.
std::string string_list_join(const string_list *slp, const std::string &separator,
                             char terminator = 0, bool drop_redundant_terminator = false);
#endif
