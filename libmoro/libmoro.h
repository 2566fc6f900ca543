// The runtime message library: looks up the programs' messages in MO files.
#ifndef LIBMORO_H
#define LIBMORO_H

const char *libmoro_bindtextdomain(const char *domain, const char *dirname);
const char *libmoro_textdomain(const char *domain);
// Each returns its msgid argument itself (the same pointer) when there is no
// translation.
const char *libmoro_tralato(const char *msgid);
const char *libmoro_ntralato(const char *msgid, const char *msgid_plural, unsigned long n);
const char *libmoro_dtralato(const char *domain, const char *msgid);
const char *libmoro_dntralato(const char *domain, const char *msgid, const char *msgid_plural,
                              unsigned long n);
// Whether the program runs several threads, so that callers must lock.
bool libmoro_thread_in_use();

#ifndef TRALATO_NO_UNDERSCORE
#define _(msgid) libmoro_tralato(msgid)
#define N_(msgid) msgid
#endif

#endif
