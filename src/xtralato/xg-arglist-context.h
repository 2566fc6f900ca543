// Flag contexts: the format decisions that the position of a string in a
// call (printf's first argument, ...) implies, per language.
#ifndef XG_ARGLIST_CONTEXT_H
#define XG_ARGLIST_CONTEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "libtralatosrc/message.h"

// One decision and one pass-through bit for each of the current language's
// three format-string parsers.
struct flag_context {
  format_flag is_format1 = format_undecided;
  bool pass_format1 = false;
  format_flag is_format2 = format_undecided;
  bool pass_format2 = false;
  format_flag is_format3 = format_undecided;
  bool pass_format3 = false;
};

extern const flag_context null_context;
extern const flag_context passthrough_context;

// The modifier, with each pass-through slot taking the outer decision.
flag_context inherited_context(flag_context outer_context, flag_context modifier_context);

// Per keyword: the contexts of its arguments, sorted by argnum.
struct flag_context_list {
  int32_t argnum;
  flag_context flags;
  flag_context_list *next;
};

extern flag_context_list passthrough_context_circular_list;

struct flag_context_list_iterator_ty {
  int32_t argnum;
  const flag_context_list *head;
};
extern const flag_context_list_iterator_ty null_context_list_iterator;
extern const flag_context_list_iterator_ty passthrough_context_list_iterator;

flag_context_list_iterator_ty flag_context_list_iterator(const flag_context_list *list);
flag_context flag_context_list_iterator_advance(flag_context_list_iterator_ty *iter);

// Keyword bytes to the head of its list.  An empty table is one that never
// got a specification.
struct flag_context_list_table_ty {
  std::unordered_map<std::string, flag_context_list *> table;
  ~flag_context_list_table_ty();
};

const flag_context_list *flag_context_list_table_lookup(const flag_context_list_table_ty *table,
                                                        const char *key, size_t keylen);
void flag_context_list_table_insert(flag_context_list_table_ty *table, unsigned int index,
                                    const char *name_start, const char *name_end, int32_t argnum,
                                    format_flag value, bool pass);

// The driver's tables, one per language variant.
extern flag_context_list_table_ty flag_table_c, flag_table_cxx_qt, flag_table_cxx_kde,
    flag_table_cxx_boost, flag_table_objc, flag_table_sh, flag_table_python, flag_table_lisp,
    flag_table_qlisp, flag_table_librep, flag_table_scheme, flag_table_java, flag_table_csharp,
    flag_table_awk, flag_table_ycp, flag_table_tcl, flag_table_perl, flag_table_php,
    flag_table_zorc_internal, flag_table_lua, flag_table_javascript, flag_table_vala;

// Parses WORD:ARG:[pass-]FLAG and records it; a bad one is fatal.
void xtralato_record_flag(const char *optionstring);

#endif
