// Names for backup copies of a file that is about to be replaced.
#ifndef TRALATOLIB_BACKUPFILE_H
#define TRALATOLIB_BACKUPFILE_H

enum backup_type {
  no_backups = 0,             // none, off
  simple_backups,             // simple, never: FILE + suffix
  numbered_existing_backups,  // existing, nil: numbered if numbered ones exist
  numbered_backups            // numbered, t: FILE.~N~
};

// The suffix of simple backups, "~" unless a program sets it.  A suffix
// containing '/' would name another directory and is not used ("~" then).
extern const char *simple_backup_suffix;

// The backup type that VERSION names (an unambiguous abbreviation is
// accepted); null or empty: VERSION_CONTROL from the environment, and the
// default "existing" when that is unset or empty too.  An invalid name is
// reported naming CONTEXT (e.g. "backup type"), with the valid names, and
// ends the program with status 1.
backup_type xget_version(const char *context, const char *version);
// The same without ending the program: -1 for an invalid name.
int get_version(const char *version);

// A new string: the name for the backup of FILE under BACKUP_TYPE (not
// no_backups).  Numbered names are one above the highest FILE.~N~ found.
char *find_backup_file_name(const char *file, backup_type type);

#endif
