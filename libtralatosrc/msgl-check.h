// Checks of translated messages before they are compiled.
#ifndef TRALATOSRC_MSGL_CHECK_H
#define TRALATOSRC_MSGL_CHECK_H

#include "libtralatosrc/format.h"
#include "libtralatosrc/message.h"

// Checks one message (not the header entry) as check_message_list does;
// distribution may be null.  Returns the number of problems reported at the
// message's position.
int check_message(const message *mp, const plural_distribution *distribution, int check_newlines,
                  int check_format_strings, int check_compatibility, int check_accelerators,
                  char accelerator_char);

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
