// Placeholder lookup: no catalogs are read yet, so nothing is translated.
#include "libmoro/libmoro.h"

#include <cstdlib>
#include <string>

static std::string current_domain = "messages";

const char *libmoro_bindtextdomain(const char *domain, const char *dirname) { return dirname; }
const char *libmoro_textdomain(const char *domain) {
  if (domain != nullptr && *domain != '\0') current_domain = domain;
  return current_domain.c_str();
}
const char *libmoro_tralato(const char *msgid) { return msgid; }
const char *libmoro_ntralato(const char *msgid, const char *msgid_plural, unsigned long n) {
  return n == 1 ? msgid : msgid_plural;
}
const char *libmoro_dtralato(const char *domain, const char *msgid) { return msgid; }
const char *libmoro_dntralato(const char *domain, const char *msgid, const char *msgid_plural,
                              unsigned long n) {
  return n == 1 ? msgid : msgid_plural;
}
bool libmoro_thread_in_use() { return false; }
