/*
 * Keeps two stores of comment lines: a reference-counted list that tokens can share, and a pending
 * list that is read by index while a message is built. savable_comment_to_xtralato_comment
 * replaces the pending lines with copies from a shared list. The variable savable_comment holds a
 * reference of its own.
 */
#include "src/xtralato/xg-comment.h"

#include <memory>

#include "src/xtralato/xg-encoding.h"

bool add_all_comments = false;
const char *comment_tag = nullptr;

refcounted_comment_list *savable_comment = nullptr;

static std::unique_ptr<string_list> pending_comments;

refcounted_comment_list *add_reference(refcounted_comment_list *rclp) {
  if (rclp != nullptr) rclp->refcount++;
  return rclp;
}

// The last holder frees the list, so the count of a live list stays at 1 or more.
void drop_reference(refcounted_comment_list *rclp) {
  if (rclp == nullptr) return;
  if (rclp->refcount > 1)
    rclp->refcount--;
  else
    delete rclp;
}

void savable_comment_add(const char *str) {
  if (savable_comment == nullptr)
    savable_comment = new refcounted_comment_list;
  else if (savable_comment->refcount > 1) {
    // Tokens keep the lines they saw; the store goes on with a copy.
    savable_comment->refcount--;
    // The copy starts at refcount 1, the store's own reference. An old list at 3 is left at 2 for
    // its other holders.
    refcounted_comment_list *copy = new refcounted_comment_list;
    copy->contents = savable_comment->contents;
    savable_comment = copy;
  }
  savable_comment->contents.items.emplace_back(str);
}

// Gives up only the store's reference; whoever called add_reference keeps the lines.
void savable_comment_reset() {
  drop_reference(savable_comment);
  savable_comment = nullptr;
}

void savable_comment_to_xtralato_comment(const refcounted_comment_list *rclp) {
  xtralato_comment_reset();
  if (rclp != nullptr)
    for (const std::string &line : rclp->contents.items) xtralato_comment_add(line.c_str());
}

// RCLP must not be null. The caller owns the one reference of the result.
refcounted_comment_list *savable_comment_convert_encoding(const refcounted_comment_list *rclp,
                                                          const source_position *pos) {
  refcounted_comment_list *result = new refcounted_comment_list;
  result->contents.items.reserve(rclp->contents.items.size());
  for (const std::string &line : rclp->contents.items)
    result->contents.items.push_back(
        from_current_source_encoding(line, lc_comment, pos->file_name.c_str(), pos->line_number));
  return result;
}

void xtralato_comment_add(const char *str) {
  if (!pending_comments) pending_comments = std::make_unique<string_list>();
  pending_comments->items.emplace_back(str);
}

// The pointer may go stale with the next add or reset.
const char *xtralato_comment(size_t n) {
  if (!pending_comments || n >= pending_comments->items.size()) return nullptr;
  return pending_comments->items[n].c_str();
}

void xtralato_comment_reset() { pending_comments.reset(); }
