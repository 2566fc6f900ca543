#ifndef TRALATOLIB_FINDPROG_H
#define TRALATOLIB_FINDPROG_H
// The file that runs PROGNAME: when PROGNAME contains no '/', the first
// executable regular file of that name in the directories of PATH (a new
// string; a caller may free a result that differs from PROGNAME);
// otherwise, or when none is found, PROGNAME itself (starting it will then
// report the failure).
const char *find_in_path(const char *progname);
#endif
