/*
 * Describes one message to child processes through environment variables: the message's own fields
 * are set in one call, the form index anew before each callback. Both functions change this
 * process's environment, which commands started later inherit.
 */
#include "src/common/translation-env.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "lib/xsetenv.h"

// A value that is present but empty is still set, so an empty context differs from none.
static void set_or_unset(const std::string &name, const std::optional<std::string> &value) {
  if (value)
    xsetenv(name.c_str(), value->c_str(), 1);
  else
    rpl_unsetenv(name.c_str());
}

void set_message_environment(const std::string &prefix, const message *mp) {
  set_or_unset(prefix + "_MSGCTXT", mp->msgctxt);
  xsetenv((prefix + "_MSGID").c_str(), mp->msgid.c_str(), 1);
  set_or_unset(prefix + "_MSGID_PLURAL", mp->msgid_plural);
  char line[32];
  snprintf(line, sizeof line, ":%ld", (long)mp->pos.line_number);
  xsetenv((prefix + "_LOCATION").c_str(), (mp->pos.file_name + line).c_str(), 1);
  set_or_unset(prefix + "_PREV_MSGCTXT", mp->prev_msgctxt);
  set_or_unset(prefix + "_PREV_MSGID", mp->prev_msgid);
  set_or_unset(prefix + "_PREV_MSGID_PLURAL", mp->prev_msgid_plural);
}

void for_each_translation_form(const std::string &prefix, const message *mp,
                               const std::function<void(const char *, size_t)> &process) {
  std::string form_variable = prefix + "_PLURAL_FORM";
  const char *p = mp->msgstr.data();
  const char *end = p + mp->msgstr.size();
  // Forms are separated by NULs: the four bytes a, NUL, b, c give "a" as form 0 and "bc" as form
  // 1. An empty msgstr gives no call at all.
  for (unsigned long j = 0; p < end; j++) {
    size_t len = strnlen(p, (size_t)(end - p));
    if (mp->msgid_plural) {
      char form[32];
      snprintf(form, sizeof form, "%lu", j);
      xsetenv(form_variable.c_str(), form, 1);
    } else {
      rpl_unsetenv(form_variable.c_str());
    }
    process(p, len);
    p += len + 1;
  }
}
