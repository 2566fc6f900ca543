// Collecting found strings into the catalog: exclusion, merging, comments,
// positions and format detection.
#ifndef XG_MESSAGE_H
#define XG_MESSAGE_H

#include <optional>
#include <string>

#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-context.h"
#include "src/xtralato/xg-comment.h"

// Takes MSGCTXT and MSGID (in the source encoding).  EXTRACTED_COMMENT
// (lines separated by '\n') and COMMENT are not taken over.  Returns the
// message, or null when the pair is excluded.
message *remember_a_message(message_list *mlp, std::optional<std::string> msgctxt,
                            std::string msgid, flag_context context, const source_position *pos,
                            const char *extracted_comment, const refcounted_comment_list *comment);

void remember_a_message_plural(message *mp, std::string msgid_plural, flag_context context,
                               const source_position *pos, const refcounted_comment_list *comment);

// Applies CONTEXT to IS_FORMAT and checks STRING against the decisions it
// made; PRETTY_MSGSTR is "msgid" or "msgid_plural".
format_flag *set_format_flags_from_context(format_flag is_format[NFORMATS], flag_context context,
                                           const char *string, const source_position *pos,
                                           const char *pretty_msgstr);

void warn_format_string(const format_flag is_format[NFORMATS], const char *string,
                        const source_position *pos, const char *pretty_msgstr);

// A scanner's warning about the source: MSGID takes the file name and the
// line, and the text starts with them rather than the program name.
void source_warning(const char *msgid, const std::string &logical_file_name, int line);

#endif
