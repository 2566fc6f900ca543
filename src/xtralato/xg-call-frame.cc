/*
 * Sends a string that is already decoded either straight to the message list or to the current
 * argument of the open call, with the same position and flag context in both cases.
 */
#include "src/xtralato/xg-call-frame.h"

#include <optional>

#include "src/xtralato/xg-encoding.h"
#include "src/xtralato/xg-message.h"

void remember_utf8_string(message_list *mlp, bool extract_all, const call_frame &f,
                          std::string &&text, const std::string &logical_file_name, int line_number,
                          refcounted_comment_list *comment) {
  source_position pos{logical_file_name, (size_t)line_number};
  // Without it, remember_a_message would convert these bytes from the file's own encoding a second
  // time.
  source_encoding_utf8_scope utf8;
  if (extract_all)
    remember_a_message(mlp, std::nullopt, std::move(text), f.inner_context, &pos, nullptr, comment);
  else
    arglist_parser_remember(f.parser, f.argnum, std::move(text), f.inner_context,
                            logical_file_name.c_str(), (size_t)line_number, comment);
}
