// Author names for the version notice, looked up in the program's text
// domain so that translators can give their spelling in another script.
#ifndef TRALATOLIB_PROPERNAME_H
#define TRALATOLIB_PROPERNAME_H
// NAME (ASCII) is also the message looked up.  The result is NAME itself
// when there is no translation, the translation when it contains NAME as a
// whole word, else "TRANSLATION (NAME)".  Never freed.
const char *proper_name(const char *name);
// NAME_ASCII is the lookup key and fallback spelling, NAME_UTF8 the proper
// spelling, shown wherever the locale's character set can represent it.
const char *proper_name_utf8(const char *name_ascii, const char *name_utf8);
// Whether SUB, trimmed of white space at both ends, occurs in STRING as a
// whole word (no alphanumeric character right before or after it).
bool mbsstr_trimmed_wordbounded(const char *string, const char *sub);
#endif
