#ifndef TRALATOLIB_LOCALENAME_H
#define TRALATOLIB_LOCALENAME_H
// The name of the locale that CATEGORY (e.g. LC_MESSAGES, named
// CATEGORYNAME) selects: the locale the program set for it, or, when the C
// library fell back to "C" because the named locale is not installed, the
// name from the environment (LC_ALL, then CATEGORYNAME, then LANG, the first
// that is set and not empty); "C" when none gives one.  A static string.
const char *kvl_locale_name(int category, const char *categoryname);
#endif
