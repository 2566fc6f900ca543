// One interface over several pattern syntaxes: a matcher compiles a set of
// newline-separated patterns once and then searches buffers with it.
#ifndef LIBSIFT_SEARCH_H
#define LIBSIFT_SEARCH_H

#include <cstddef>

struct matcher {
  // PATTERN_TEXT holds SIZE bytes: one or more patterns separated by
  // newlines.  An invalid pattern is a fatal error.
  void *(*compile)(const char *pattern_text, size_t size, bool ignore_case, bool whole_words,
                   bool whole_lines, char line_end);
  // The offset of the start of the line (lines end at LINE_END) holding the
  // first match, that line's length in *MATCH_LENGTH; SIZE_MAX when nothing
  // matches.  With EXACT_MATCH the match itself is reported instead.
  size_t (*execute)(void *compiled, const char *buffer, size_t size, size_t *match_length,
                    bool exact_match);
  void (*free)(void *compiled);
};

extern const matcher matcher_grep;   // basic regular expressions
extern const matcher matcher_egrep;  // extended regular expressions
extern const matcher matcher_awk;    // awk regular expressions
extern const matcher matcher_fgrep;  // fixed strings, one per line

#endif
