// Locale alias lookup: a common name such as a language's name to the
// locale it stands for, from the locale.alias files of the alias path.
#ifndef SRC_POCREATE_LOCALEALIAS_H
#define SRC_POCREATE_LOCALEALIAS_H

// The value of the alias NAME (letter case ignored), or null.  The alias
// files are read one directory at a time, only as far as a lookup needs;
// a directory once read is never read again.  The result lives until the
// program ends.
const char *_nl_expand_alias(const char *name);

// Starts over with PATH (directories separated by ':') and an empty table.
// The program itself keeps the built-in path; tests use this.
void locale_alias_path_reset(const char *path);

#endif
