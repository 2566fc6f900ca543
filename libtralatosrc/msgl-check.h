// Checks of translated messages before they are compiled.
#ifndef TRALATOSRC_MSGL_CHECK_H
#define TRALATOSRC_MSGL_CHECK_H

#include <cstddef>
#include <string_view>

#include "libtralatosrc/format.h"
#include "libtralatosrc/message.h"

// Checks one message (not the header entry) as check_message_list does;
// distribution may be null.  Returns the number of problems reported at the
// message's position.
int check_message(const message *mp, const plural_distribution *distribution, int check_newlines,
                  int check_format_strings, int check_compatibility, int check_accelerators,
                  char accelerator_char);

// A message as the checks read it: views of its strings, each followed by a
// NUL, and the position its diagnostics stand at.
struct message_check_view {
  const message *mp = nullptr;  // handed to the diagnostic handler; may be null
  std::string_view msgid;
  bool has_msgctxt = false;
  const char *msgid_plural = nullptr;  // null when there is none
  std::string_view msgstr;             // the forms, each with its NUL
  const format_flag *is_format = nullptr;
  argument_range range;
  const char *file_name = nullptr;
  size_t line_number = 0;
};
message_check_view message_check_view_of(const message *mp);

// As check_message, for a message that is not the header entry.
int check_message_view(const message_check_view &mp, const plural_distribution *distribution,
                       int check_newlines, int check_format_strings, int check_compatibility,
                       int check_accelerators, char accelerator_char);

// The messages of a domain that check_message_list would check, in order,
// without the header entry.
struct message_check_source {
  virtual ~message_check_source() = default;
  virtual size_t count() const = 0;
  virtual message_check_view at(size_t i) const = 0;
};

// As check_message_list, over messages given as views; HEADER may be null.
int check_message_views(const message *header, const message_check_source &checked,
                        int check_newlines, int check_format_strings, int check_header,
                        int check_compatibility, int check_accelerators, char accelerator_char);

// The Language-Team value of a template that nobody has filled in: the one
// xtralato writes, and the one that templates made by other extractors
// carry.  The header check reports either as still the initial value.
extern const char language_team_placeholder[];
extern const char foreign_language_team_placeholder[];

// Checks the header entry's required fields; problems are reported at its
// position.  Returns the number of errors (a missing Language field is only
// a warning).
int check_header_entry(const message *header);

#endif
