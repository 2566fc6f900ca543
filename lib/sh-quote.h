#ifndef TRALATOLIB_SH_QUOTE_H
#define TRALATOLIB_SH_QUOTE_H
#include <cstddef>
// ARG quoted for a POSIX shell, so that the shell reads it back as one word
// with exactly these bytes.
char *shell_quote(const char *arg);
// The null-terminated argument vector ARGV quoted for the shell and
// separated by spaces: a new string, for messages and verbose output.
char *shell_quote_argv(const char *const *argv);
// Prints ARGV so quoted, and a newline, on standard error: the command a
// verbose run shows before it runs it.
void print_quoted_command(const char *const *argv);
#endif
