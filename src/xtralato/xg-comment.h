// The comment store: comment lines seen before a token, shared between the
// tokens and argument lists that may turn into messages.
#ifndef XG_COMMENT_H
#define XG_COMMENT_H

#include <string>

#include "libtralatosrc/pos.h"
#include "libtralatosrc/str-list.h"

struct refcounted_comment_list {
  int refcount = 1;
  string_list contents;
};

refcounted_comment_list *add_reference(refcounted_comment_list *rclp);
void drop_reference(refcounted_comment_list *rclp);

// The comment lines collected since the last reset, or null.
extern refcounted_comment_list *savable_comment;

void savable_comment_add(const char *str);
void savable_comment_reset();
// The pending lines of the message being remembered become copies of RCLP's.
void savable_comment_to_xtralato_comment(const refcounted_comment_list *rclp);
// A new list with RCLP's lines converted from the current source encoding.
refcounted_comment_list *savable_comment_convert_encoding(const refcounted_comment_list *rclp,
                                                          const source_position *pos);

void xtralato_comment_add(const char *str);
// The N-th pending line, or null.
const char *xtralato_comment(size_t n);
void xtralato_comment_reset();

// From -c: take all comment lines, or those from the one holding the tag.
extern bool add_all_comments;
extern const char *comment_tag;

#endif
