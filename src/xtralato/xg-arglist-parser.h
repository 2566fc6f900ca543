// Collects the string arguments of one keyword call and remembers the
// message of the best matching call shape.
#ifndef XG_ARGLIST_PARSER_H
#define XG_ARGLIST_PARSER_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-callshape.h"
#include "src/xtralato/xg-arglist-context.h"
#include "src/xtralato/xg-comment.h"

struct arglist_alternative {
  // Argument numbers still awaited (0 once stored).
  int32_t argnum_context = 0;
  int32_t argnum1 = 0;
  int32_t argnum2 = 0;
  bool argnum1_glib = false;
  bool argnum2_glib = false;
  int32_t argcount = 0;
  const string_list *extra_comments = nullptr;  // the shape's, not owned
  std::optional<std::string> msgctxt;
  int msgctxt_escape = 0;
  source_position msgctxt_pos{std::string(), NO_LINE};
  std::optional<std::string> msgid;
  int msgid_escape = 0;
  flag_context msgid_context;
  source_position msgid_pos{std::string(), NO_LINE};
  refcounted_comment_list *msgid_comments = nullptr;
  std::optional<std::string> msgid_plural;
  int msgid_plural_escape = 0;
  flag_context msgid_plural_context;
  source_position msgid_plural_pos{std::string(), NO_LINE};
  bool plural_is_msgid = false;  // one argument was both msgid and plural
};

struct arglist_parser {
  message_list *mlp;
  std::string keyword;
  std::vector<arglist_alternative> alternatives;
  size_t alternative_count() const { return alternatives.size(); }
};

arglist_parser *arglist_parser_alloc(message_list *mlp, const callshapes *shapes);
arglist_parser *arglist_parser_clone(const arglist_parser *ap);
// Offers argument ARGNUM (from 1); STRING is raw source bytes.
void arglist_parser_remember(arglist_parser *ap, int argnum, std::string string,
                             flag_context context, const char *file_name, size_t line_number,
                             refcounted_comment_list *comment);
// The same for a string whose escapes (ESCAPE bits) are still to be decoded.
void arglist_parser_remember_literal(arglist_parser *ap, int argnum, std::string string,
                                     flag_context context, const char *file_name,
                                     size_t line_number, refcounted_comment_list *comment,
                                     int escape);
bool arglist_parser_decidedp(const arglist_parser *ap, int argnum);
// Ends the call, which had ARGNUM arguments, and frees the parser.
void arglist_parser_done(arglist_parser *ap, int argnum);

#endif
