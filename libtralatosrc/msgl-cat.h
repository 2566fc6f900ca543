// Joining catalogs: concatenation, common messages, duplicate unification.
#ifndef TRALATOSRC_MSGL_CAT_H
#define TRALATOSRC_MSGL_CAT_H

#include "libtralatosrc/message.h"
#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/str-list.h"

// Selection settings, set before catenate_msgdomain_list is called.
// A message defined n times over all inputs (same domain, msgctxt and
// msgid) is kept when more_than < n < less_than; the header entry is kept
// whatever its count.
extern int more_than;  // default 0
extern int less_than;  // default INT_MAX
// Translations, comments, extracted comments and file positions come from
// the first definition that has a translation (or the first definition when
// none has) instead of from all definitions.
extern bool use_first;
// A message defined more than once within one input is accepted, each
// definition counting.
extern bool allow_duplicates;
// Translations, comments and extracted comments as with use_first, file
// positions from all definitions.
extern bool poshared_mode;
// The result has no header entry.
extern bool omit_header;

// Whether some count n >= 1 satisfies more_than < n < less_than.
bool catenate_selection_possible(int more_than, int less_than);

// Reads the files in order in INPUT_SYNTAX and returns the merged catalog.
// With TO_CODE the result is in that encoding; otherwise inputs whose
// charsets differ are all converted to UTF-8.  A selection no count can
// satisfy is fatal.
//
// Definitions that disagree in their translations are kept together: the
// result is fuzzy and each of its translations (each plural form by itself)
// holds, in input order, for every definition with a translation a block
//   #-#-#-#-#  FILE (PROJECT)  #-#-#-#-#
//   TRANSLATION
// where FILE is the name of the input as listed and PROJECT the
// Project-Id-Version of that input's header ("FILE" alone when it has
// none); a block starts on a new line.  Agreeing definitions give their
// translation once, fuzzy only when all of them are fuzzy.  Untranslated
// definitions count but give no block.  An entry is obsolete only when all
// its definitions are; otherwise the obsolete ones only count.
msgdomain_list *catenate_msgdomain_list(string_list *file_list,
                                        catalog_input_format_ty input_syntax, const char *to_code);

#endif
