/*
 * Keeps, for each language variant, a table from keyword to a linked list of argument contexts,
 * and walks such a list in step with the arguments of a call. xtralato_record_flag parses one
 * option string and stores the decision in the tables concerned through
 * flag_context_list_table_insert. A scanner looks a keyword up, wraps the list in an iterator and
 * advances it once per argument. inherited_context then settles whatever an argument takes over
 * from the surrounding call. The lists belong to the tables, so an iterator is valid only while
 * its table lives.
 */
#include "src/xtralato/xg-arglist-context.h"

#include <error.h>

#include <cstdlib>
#include <cstring>

#include "libmoro/libmoro.h"

const flag_context null_context;
// Slots 1 and 2 pass the outer decision through. Slot 3 does not, so after inherited_context it is
// undecided whatever the outer context says.
const flag_context passthrough_context = {format_undecided, true, format_undecided, true,
                                          format_undecided, false};

// Each slot is settled on its own, and its pass bit is cleared once used. The result therefore
// holds plain decisions and can serve as the outer context of the next nesting level.
flag_context inherited_context(flag_context outer, flag_context modifier) {
  flag_context result = modifier;
  if (result.pass_format1) {
    result.is_format1 = outer.is_format1;
    result.pass_format1 = false;
  }
  if (result.pass_format2) {
    result.is_format2 = outer.is_format2;
    result.pass_format2 = false;
  }
  if (result.pass_format3) {
    result.is_format3 = outer.is_format3;
    result.pass_format3 = false;
  }
  return result;
}

// The node is its own successor, which is how the iterator recognizes it. It is static, so it must
// not be put in a table, whose destructor deletes nodes until it meets null.
flag_context_list passthrough_context_circular_list = {
    1,
    {format_undecided, true, format_undecided, true, format_undecided, false},
    &passthrough_context_circular_list};

const flag_context_list_iterator_ty null_context_list_iterator = {1, nullptr};
const flag_context_list_iterator_ty passthrough_context_list_iterator = {
    1, &passthrough_context_circular_list};

flag_context_list_iterator_ty flag_context_list_iterator(const flag_context_list *list) {
  return {1, list};
}

// Call exactly once per argument, since the counter moves by one each time. With entries for
// arguments 1 and 3, the first call returns the flags of 1, the second returns null_context
// because 2 has no entry, and the third returns the flags of 3. After that the head is null and
// further calls return null_context. An entry below the counter would never match, so the list
// must ascend.
flag_context flag_context_list_iterator_advance(flag_context_list_iterator_ty *iter) {
  if (iter->head == nullptr) return null_context;
  if (iter->argnum == iter->head->argnum) {
    flag_context result = iter->head->flags;
    // The circular list stands for "every argument".
    if (iter->head->next != iter->head) {
      iter->head = iter->head->next;
      iter->argnum++;
    }
    return result;
  }
  iter->argnum++;
  return null_context;
}

flag_context_list_table_ty::~flag_context_list_table_ty() {
  for (auto &entry : table) {
    flag_context_list *p = entry.second;
    while (p != nullptr) {
      flag_context_list *next = p->next;
      delete p;
      p = next;
    }
  }
}

// Null means that no argument of the keyword has a decision. The key is compared byte for byte,
// without the rewriting done on insertion, so the caller passes the name in its stored form.
const flag_context_list *flag_context_list_table_lookup(const flag_context_list_table_ty *table,
                                                        const char *key, size_t keylen) {
  if (table == nullptr || table->table.empty()) return nullptr;
  auto it = table->table.find(std::string(key, keylen));
  return it == table->table.end() ? nullptr : it->second;
}

// Only the chosen slot is written, so decisions for other parsers on the same argument survive. An
// index above 2 is a programming error and aborts.
static void set_slot(flag_context *flags, unsigned int index, format_flag value, bool pass) {
  switch (index) {
    case 0:
      flags->is_format1 = value;
      flags->pass_format1 = pass;
      break;
    case 1:
      flags->is_format2 = value;
      flags->pass_format2 = pass;
      break;
    case 2:
      flags->is_format3 = value;
      flags->pass_format3 = pass;
      break;
    default:
      abort();
  }
}

flag_context_list_table_ty flag_table_c, flag_table_cxx_qt, flag_table_cxx_kde,
    flag_table_cxx_boost, flag_table_objc, flag_table_sh, flag_table_python, flag_table_lisp,
    flag_table_qlisp, flag_table_librep, flag_table_scheme, flag_table_java, flag_table_csharp,
    flag_table_awk, flag_table_ycp, flag_table_tcl, flag_table_perl, flag_table_php,
    flag_table_zorc_internal, flag_table_lua, flag_table_javascript, flag_table_vala;

// Recording the same keyword, argument and slot again replaces the earlier decision. The address
// of the table selects the name rewriting, so a copy of the Lisp or Tcl table would not get it.
void flag_context_list_table_insert(flag_context_list_table_ty *table, unsigned int index,
                                    const char *name_start, const char *name_end, int32_t argnum,
                                    format_flag value, bool pass) {
  std::string key(name_start, name_end - name_start);
  // Lisp symbols are read in upper case; Tcl's global namespace prefix is
  // dropped by the scanner.
  if (table == &flag_table_lisp) {
    // Only ASCII letters change, independent of the locale. For Tcl, "::foo" is stored as "foo",
    // while a bare "::" is kept because the length must exceed 2.
    for (char &c : key)
      if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
  } else if (table == &flag_table_tcl && key.size() > 2 && key[0] == ':' && key[1] == ':')
    key.erase(0, 2);

  auto it = table->table.find(key);
  if (it == table->table.end()) {
    flag_context_list *node = new flag_context_list{argnum, null_context, nullptr};
    set_slot(&node->flags, index, value, pass);
    table->table.emplace(std::move(key), node);
    return;
  }
  // lastp points at the link to be changed, be it the head or some node's next. Inserting 2 into
  // the list 1, 3 stops at the next link of node 1, and the new node takes 3 as its successor.
  flag_context_list **lastp = &it->second;
  while (*lastp != nullptr && (*lastp)->argnum < argnum) lastp = &(*lastp)->next;
  if (*lastp != nullptr && (*lastp)->argnum == argnum)
    set_slot(&(*lastp)->flags, index, value, pass);
  else {
    // Linking in through the pointer keeps the table's stored head valid,
    // since the table holds the head pointer itself.
    flag_context_list *node = new flag_context_list{argnum, null_context, *lastp};
    set_slot(&node->flags, index, value, pass);
    *lastp = node;
  }
}

[[noreturn]] static void bad_flag(const char *spec) {
  // A nonzero status makes error exit the process, so callers may treat a failed check as final.
  error(EXIT_FAILURE, 0,
        _("A --flag argument doesn't have the <keyword>:<argnum>:[pass-]<flag> syntax: %s"), spec);
  abort();
}

// The string is split from its right end, so the keyword may itself contain colons:
// "a::b:2:c-format" gives the name "a::b", argument 2 and the flag "c-format".
void xtralato_record_flag(const char *optionstring) {
  const char *colon2 = strrchr(optionstring, ':');
  if (colon2 == nullptr) bad_flag(optionstring);
  // The loop stops just behind the previous colon. If it reaches the start instead, there was only
  // one colon.
  const char *colon1 = colon2;
  while (colon1 > optionstring && colon1[-1] != ':') colon1--;
  if (colon1 == optionstring) bad_flag(optionstring);
  colon1--;  // at the second-to-last colon
  const char *name_start = optionstring;
  const char *name_end = colon1;
  if (name_end == name_start) bad_flag(optionstring);
  const char *argnum_start = colon1 + 1;
  if (argnum_start == colon2) bad_flag(optionstring);
  long argnum = 0;
  for (const char *d = argnum_start; d < colon2; d++) {
    if (*d < '0' || *d > '9') bad_flag(optionstring);
    argnum = argnum * 10 + (*d - '0');
    if (argnum > INT32_MAX) bad_flag(optionstring);
  }
  // Arguments count from 1, so a string of zeros passes the digit check and is refused here.
  if (argnum <= 0) bad_flag(optionstring);

  const char *flag = colon2 + 1;
  size_t flag_len = strlen(flag);
  bool pass = false;
  if (flag_len > 4 && strncmp(flag, "pass-", 5) == 0) {
    pass = true;
    flag += 5;
    flag_len -= 5;
  }
  // From here on n is the length of the part before "-format", which has no terminator of its own,
  // hence the comparisons by length. For "pass-no-c-format" the pass prefix is already gone, n is
  // 4, and removing "no-" leaves "c" with n equal to 1.
  if (!(flag_len > 6 && memcmp(flag + flag_len - 7, "-format", 7) == 0)) bad_flag(optionstring);
  size_t n = flag_len - 7;
  format_flag value;
  if (n >= 3 && memcmp(flag, "no-", 3) == 0) {
    value = format_no;
    flag += 3;
    n -= 3;
  } else if (n >= 9 && memcmp(flag, "possible-", 9) == 0) {
    value = format_possible;
    flag += 9;
    n -= 9;
  } else if (n >= 11 && memcmp(flag, "impossible-", 11) == 0) {
    value = format_impossible;
    flag += 11;
    n -= 11;
  } else
    value = format_yes_according_to_context;

  int type;
  // The index found is also the format_index value used in the switch below, so the order of
  // format_language must match that enumeration.
  for (type = 0; type < NFORMATS; type++)
    if (strlen(format_language[type]) == n && memcmp(format_language[type], flag, n) == 0) break;
  if (type == NFORMATS) bad_flag(optionstring);

  struct target {
    flag_context_list_table_ty *table;
    unsigned int slot;
  };
  auto record = [&](std::initializer_list<target> targets) {
    for (const target &t : targets)
      flag_context_list_table_insert(t.table, t.slot, name_start, name_end, (int32_t)argnum, value,
                                     pass);
  };
  switch ((format_index)type) {
    case format_c:
      // C formats take slot 0 in the tables of the related languages too. Their own formats use
      // slots 1 and 2 there, so one argument can carry both kinds of decision.
      record({{&flag_table_c, 0},
              {&flag_table_cxx_qt, 0},
              {&flag_table_cxx_kde, 0},
              {&flag_table_cxx_boost, 0},
              {&flag_table_objc, 0},
              {&flag_table_vala, 0}});
      break;
    case format_objc:
      record({{&flag_table_objc, 1}});
      break;
    case format_sh:
      record({{&flag_table_sh, 0}});
      break;
    case format_python:
      record({{&flag_table_python, 0}});
      break;
    case format_python_brace:
      record({{&flag_table_python, 1}});
      break;
    case format_lisp:
      record({{&flag_table_lisp, 0}});
      break;
    case format_qlisp:
      record({{&flag_table_qlisp, 0}});
      break;
    case format_librep:
      record({{&flag_table_librep, 0}});
      break;
    case format_scheme:
      record({{&flag_table_scheme, 0}});
      break;
    // The flag is accepted as valid, but nothing is recorded for it.
    case format_smalltalk:
      break;
    case format_java:
      record({{&flag_table_java, 0}});
      break;
    case format_csharp:
      record({{&flag_table_csharp, 0}});
      break;
    case format_awk:
      record({{&flag_table_awk, 0}});
      break;
    case format_pascal:
      break;
    case format_ycp:
      record({{&flag_table_ycp, 0}});
      break;
    case format_tcl:
      record({{&flag_table_tcl, 0}});
      break;
    case format_perl:
      record({{&flag_table_perl, 0}});
      break;
    case format_perl_brace:
      record({{&flag_table_perl, 1}});
      break;
    case format_php:
      record({{&flag_table_php, 0}});
      break;
    case format_zorc_internal:
      record({{&flag_table_zorc_internal, 0}});
      break;
    case format_zorf_internal:
      record({{&flag_table_zorc_internal, 1}});
      break;
    case format_qt:
      record({{&flag_table_cxx_qt, 1}});
      break;
    case format_qt_plural:
      record({{&flag_table_cxx_qt, 2}});
      break;
    case format_kde:
      record({{&flag_table_cxx_kde, 1}});
      break;
    case format_boost:
      record({{&flag_table_cxx_boost, 1}});
      break;
    case format_lua:
      record({{&flag_table_lua, 0}});
      break;
    case format_javascript:
      record({{&flag_table_javascript, 0}});
      break;
  }
}
