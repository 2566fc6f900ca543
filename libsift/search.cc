// The pattern matchers: regular expressions through the C library's regex
// interface, tried line by line; fixed strings through the keyword set,
// over the whole buffer at once.
#include "libsift/search.h"

#include <error.h>
#include <regex.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include "lib/xalloc.h"
#include "libsift/kwset.h"
#include "libmoro/libmoro.h"

static void exit_failure_error(const char *text) {
  error(xmalloc_exit_failure != 0 ? xmalloc_exit_failure : EXIT_FAILURE, 0, "%s", text);
}

// Calls F with each pattern of the text: pieces between newlines, where a
// final newline has no empty pattern after it.
template <typename F>
static void for_each_pattern(const char *text, size_t size, F f) {
  size_t start = 0;
  for (;;) {
    const char *nl = (const char *)memchr(text + start, '\n', size - start);
    size_t end = nl ? (size_t)(nl - text) : size;
    f(text + start, end - start);
    if (nl == nullptr || end + 1 == size) break;
    start = end + 1;
  }
}

static bool is_word_byte(unsigned char c) { return isalnum(c) || c == '_'; }

// Whether the match [BEG, BEG+LEN) in the line [LINE, LINE+LINE_LEN)
// satisfies the whole-word and whole-line bounds.
static bool bounds_ok(const char *line, size_t line_len, size_t beg, size_t len, bool whole_words,
                      bool whole_lines) {
  if (whole_lines) return beg == 0 && len == line_len;
  if (whole_words) {
    if (beg > 0 && is_word_byte((unsigned char)line[beg - 1])) return false;
    if (beg + len < line_len && is_word_byte((unsigned char)line[beg + len])) return false;
  }
  return true;
}

// ---- Regular expressions ----

namespace {
struct regex_pattern {
  re_pattern_buffer buffer;
  re_registers regs;
};
struct compiled_regex {
  bool whole_words = false;
  bool whole_lines = false;
  char line_end = '\n';
  std::vector<regex_pattern *> patterns;
};
}  // namespace

// The C library's regex compiler descends once per group it enters, so a
// pattern nested some tens of thousands of groups deep overflows the stack.
// Real patterns nest a few groups at most.
enum { MAX_GROUP_NESTING = 1000 };

// Whether the groups of the pattern [P, P+LEN) nest deeper than the limit.
// Bracket expressions are skipped, so parentheses inside them do not count.
static bool nests_too_deep(const char *p, size_t len, reg_syntax_t syntax_bits) {
  bool bare_parens = (syntax_bits & RE_NO_BK_PARENS) != 0;
  size_t depth = 0;
  for (size_t i = 0; i < len; i++) {
    char c = p[i];
    bool open = false, close = false;
    if (c == '\\' && i + 1 < len) {
      i++;
      open = !bare_parens && p[i] == '(';
      close = !bare_parens && p[i] == ')';
    } else if (c == '[') {
      i++;
      if (i < len && p[i] == '^') i++;
      if (i < len && p[i] == ']') i++;
      while (i < len && p[i] != ']') {
        if (p[i] == '[' && i + 1 < len && (p[i + 1] == ':' || p[i + 1] == '.' || p[i + 1] == '=')) {
          char kind = p[i + 1];
          i += 2;
          while (i + 1 < len && !(p[i] == kind && p[i + 1] == ']')) i++;
          i += 2;
        } else {
          i++;
        }
      }
    } else {
      open = bare_parens && c == '(';
      close = bare_parens && c == ')';
    }
    if (open && ++depth > MAX_GROUP_NESTING) return true;
    if (close && depth > 0) depth--;
  }
  return false;
}

static void *compile(const char *pattern_text, size_t size, bool ignore_case, bool whole_words,
                     bool whole_lines, char line_end, reg_syntax_t syntax_bits) {
  compiled_regex *cr = new compiled_regex;
  cr->whole_words = whole_words;
  cr->whole_lines = whole_lines;
  cr->line_end = line_end;
  re_set_syntax(syntax_bits | (ignore_case ? RE_ICASE : 0));
  for_each_pattern(pattern_text, size, [&](const char *p, size_t len) {
    regex_pattern *rp = (regex_pattern *)xcalloc(1, sizeof(regex_pattern));
    // A fastmap lets the search skip positions where no match can start.
    rp->buffer.fastmap = (char *)xmalloc(256);
    cr->patterns.push_back(rp);
    // Refused with the text the regex compiler gives a pattern beyond its
    // limits.
    if (nests_too_deep(p, len, syntax_bits)) exit_failure_error("Regular expression too big");
    const char *err = re_compile_pattern(p, len, &rp->buffer);
    if (err != nullptr) exit_failure_error(err);
  });
  return cr;
}

static void *Gcompile(const char *p, size_t n, bool ic, bool ww, bool wl, char le) {
  return compile(
      p, n, ic, ww, wl, le,
      RE_BK_PLUS_QM | RE_CHAR_CLASSES | RE_HAT_LISTS_NOT_NEWLINE | RE_INTERVALS | RE_NEWLINE_ALT);
}

static void *Ecompile(const char *p, size_t n, bool ic, bool ww, bool wl, char le) {
  return compile(p, n, ic, ww, wl, le,
                 RE_CHAR_CLASSES | RE_CONTEXT_INDEP_ANCHORS | RE_CONTEXT_INDEP_OPS |
                     RE_HAT_LISTS_NOT_NEWLINE | RE_INTERVALS | RE_NEWLINE_ALT | RE_NO_BK_BRACES |
                     RE_NO_BK_PARENS | RE_NO_BK_VBAR | RE_INVALID_INTERVAL_ORD);
}

static void *AWKcompile(const char *p, size_t n, bool ic, bool ww, bool wl, char le) {
  return compile(p, n, ic, ww, wl, le, RE_SYNTAX_AWK);
}

static size_t EGexecute(void *compiled, const char *buffer, size_t size, size_t *match_length,
                        bool exact_match) {
  compiled_regex *cr = (compiled_regex *)compiled;
  size_t line = 0;
  while (line < size) {
    const char *nl = (const char *)memchr(buffer + line, cr->line_end, size - line);
    size_t line_len = (nl ? (size_t)(nl - buffer) : size) - line;
    // re_search takes int lengths: longer lines are not searched.
    if (line_len <= (size_t)INT_MAX)
      for (regex_pattern *rp : cr->patterns) {
        rp->buffer.not_eol = 0;
        int start = 0;
        while (start <= (int)line_len) {
          regoff_t pos = re_search(&rp->buffer, buffer + line, (int)line_len, start,
                                   (int)line_len - start, &rp->regs);
          if (pos < 0) break;
          size_t len = rp->regs.num_regs > 0 ? (size_t)(rp->regs.end[0] - rp->regs.start[0]) : 0;
          if (!cr->whole_words && !cr->whole_lines) {
            if (exact_match) {
              *match_length = len;
              return line + (size_t)pos;
            }
            *match_length = line_len;
            return line;
          }
          if (bounds_ok(buffer + line, line_len, (size_t)pos, len, cr->whole_words,
                        cr->whole_lines)) {
            *match_length = exact_match ? len : line_len;
            return exact_match ? line + (size_t)pos : line;
          }
          start = (int)pos + 1;
        }
      }
    if (nl == nullptr) break;
    line += line_len + 1;
  }
  return SIZE_MAX;
}

static void EGfree(void *compiled) {
  compiled_regex *cr = (compiled_regex *)compiled;
  for (regex_pattern *rp : cr->patterns) {
    regfree(&rp->buffer);
    if (rp->regs.num_regs > 0) {
      free(rp->regs.start);
      free(rp->regs.end);
    }
    free(rp);
  }
  delete cr;
}

// ---- Fixed strings ----

namespace {
struct compiled_fixed {
  kwset *kws = nullptr;
  unsigned char *fold_table = nullptr;
  bool whole_words = false;
  bool whole_lines = false;
  char line_end = '\n';
};
}  // namespace

static void kwsinit(compiled_fixed *cf, bool ignore_case, bool whole_words, bool whole_lines,
                    char line_end) {
  if (ignore_case) {
    cf->fold_table = (unsigned char *)xmalloc(256);
    for (int c = 0; c < 256; c++) cf->fold_table[c] = (unsigned char)(isupper(c) ? tolower(c) : c);
  }
  cf->kws = kwsalloc(cf->fold_table);
  if (cf->kws == nullptr) exit_failure_error(_("memory exhausted"));
  cf->whole_words = whole_words;
  cf->whole_lines = whole_lines;
  cf->line_end = line_end;
}

static void *Fcompile(const char *pattern_text, size_t size, bool ignore_case, bool whole_words,
                      bool whole_lines, char line_end) {
  compiled_fixed *cf = new compiled_fixed;
  kwsinit(cf, ignore_case, whole_words, whole_lines, line_end);
  for_each_pattern(pattern_text, size, [&](const char *p, size_t len) {
    const char *err = kwsincr(cf->kws, p, len);
    if (err != nullptr) exit_failure_error(err);
  });
  const char *err = kwsprep(cf->kws);
  if (err != nullptr) exit_failure_error(err);
  return cf;
}

// Character starts of a buffer, found by walking it with mbrlen from its
// start: only as far as the matches that need the answer, so a buffer
// without a match costs nothing.  Queries come in increasing order.
namespace {
struct char_start_walk {
  const char *buffer;
  size_t size;
  size_t pos = 0;  // a character start
  mbstate_t state{};

  bool is_char_start(size_t offset) {
    while (pos < offset) {
      size_t len = mbrlen(buffer + pos, size - pos, &state);
      if (len == 0 || len == (size_t)-1 || len == (size_t)-2) {
        len = 1;  // a NUL or an invalid byte counts as one character
        memset(&state, 0, sizeof state);
      }
      pos += len;
    }
    return pos == offset;
  }
};
}  // namespace

static size_t Fexecute(void *compiled, const char *buffer, size_t size, size_t *match_length,
                       bool exact_match) {
  compiled_fixed *cf = (compiled_fixed *)compiled;
  bool multibyte = MB_CUR_MAX > 1;
  char_start_walk walk{buffer, size};
  size_t result = SIZE_MAX;
  size_t start = 0;
  while (start <= size) {
    kwset_match m;
    size_t off = kwsexec(cf->kws, buffer + start, size - start, &m);
    if (off == SIZE_MAX) break;
    size_t beg = start + off;
    if (multibyte && beg < size && !walk.is_char_start(beg)) {
      start = beg + 1;
      continue;
    }
    const char *e =
        (const char *)memchr(buffer + beg + m.length, cf->line_end, size - beg - m.length);
    size_t line_end = e ? (size_t)(e - buffer) + 1 : size;
    size_t line_start = beg;
    while (line_start > 0 && buffer[line_start - 1] != cf->line_end) line_start--;
    if (cf->whole_words || cf->whole_lines) {
      size_t content_end = e ? line_end - 1 : line_end;
      if (!bounds_ok(buffer + line_start, content_end - line_start, beg - line_start, m.length,
                     cf->whole_words, cf->whole_lines)) {
        start = beg + 1;
        continue;
      }
    }
    if (exact_match) {
      result = beg;
      *match_length = m.length;
    } else {
      result = line_start;
      *match_length = line_end - line_start;
    }
    break;
  }
  return result;
}

static void Ffree(void *compiled) {
  compiled_fixed *cf = (compiled_fixed *)compiled;
  kwsfree(cf->kws);
  free(cf->fold_table);
  delete cf;
}

const matcher matcher_grep = {Gcompile, EGexecute, EGfree};
const matcher matcher_egrep = {Ecompile, EGexecute, EGfree};
const matcher matcher_awk = {AWKcompile, EGexecute, EGfree};
const matcher matcher_fgrep = {Fcompile, Fexecute, Ffree};
