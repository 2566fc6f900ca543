// What the per-translation programs (popipe, porun) tell each run of their
// filter or command: the message in PREFIX_MSGID, PREFIX_MSGCTXT,
// PREFIX_MSGID_PLURAL, PREFIX_LOCATION, PREFIX_PREV_*, and the form at hand
// in PREFIX_PLURAL_FORM.  What a message lacks is unset, so that nothing
// inherited from the caller passes for it.
#ifndef SRC_TRANSLATION_ENV_H
#define SRC_TRANSLATION_ENV_H

#include <cstddef>
#include <functional>
#include <string>

#include "libtralatosrc/message.h"

// Sets the variables of the message MP.
void set_message_environment(const std::string &prefix, const message *mp);

// Calls PROCESS with every form of MP's msgstr (its text and length; the
// text is followed by its NUL), PREFIX_PLURAL_FORM holding the form's index
// for a plural message and unset otherwise.
void for_each_translation_form(const std::string &prefix, const message *mp,
                               const std::function<void(const char *, size_t)> &process);

#endif
