/*
 * Parses keyword specifications such as name:1c,2 into a call shape and keeps the shapes of each
 * keyword in a table. split_keywordspec works from the right end, and whatever does not parse as
 * an argument list makes the whole text a keyword with its message in argument 1. The table
 * functions then work on the name and the shape: inserting adds a shape or updates an equal one,
 * and looking up returns all shapes of a name.
 */
#include "src/xtralato/xg-arglist-callshape.h"

#include <cstdlib>
#include <cstring>
#include <vector>

static inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

void split_keywordspec(const char *spec, const char **endp, callshape *shapep) {
  const char *p = spec + strlen(spec);
  int32_t argnum1 = 0, argnum2 = 0, argnumc = 0, argtotal = 0;
  bool argnum1_glib = false, argnum2_glib = false;
  std::vector<std::string> comments;  // right to left

  while (p > spec) {
    char last = p[-1];
    if (is_digit(last) ||
        ((last == 'c' || last == 'g' || last == 't') && p - 1 > spec && is_digit(p[-2]))) {
      char suffix = is_digit(last) ? 0 : last;
      const char *digits_end = suffix ? p - 1 : p;
      const char *q = digits_end;
      while (q > spec && is_digit(q[-1])) q--;
      // Each part needs a separator before it, so a name that merely ends in digits, such as f2,
      // is not split.
      if (q == spec || (q[-1] != ',' && q[-1] != ':')) goto fail;
      // Argument numbers beyond 32 bits are not argument numbers.
      long n = 0;
      for (const char *d = q; d < digits_end; d++) {
        n = n * 10 + (*d - '0');
        if (n > INT32_MAX) goto fail;
      }
      if (suffix == 'c') {
        if (argnumc != 0) goto fail;
        argnumc = (int32_t)n;
      } else if (suffix == 't') {
        if (argtotal != 0) goto fail;
        argtotal = (int32_t)n;
      } else {
        if (argnum2 != 0) goto fail;
        // Numbers arrive from right to left, so the earlier one moves to second place. For f:1,2
        // the 2 is stored first, then the 1 pushes it into argnum2. A third plain number fails.
        argnum2 = argnum1;
        argnum2_glib = argnum1_glib;
        argnum1 = (int32_t)n;
        argnum1_glib = (suffix == 'g');
      }
      p = q;
    } else if (last == '"') {
      const char *close = p - 1;
      const char *q = close;
      while (q > spec && q[-1] != '"') q--;
      if (q == spec) goto fail;
      const char *open = q - 1;
      if (open == spec || (open[-1] != ',' && open[-1] != ':')) goto fail;
      comments.emplace_back(open + 1, close - (open + 1));
      p = open;
    } else
      goto fail;

    // p is now after the separator.
    p--;
    if (*p == ':') {
      // A lone context or total is not enough, and a separate context excludes the g form.
      if (argnum1 == 0 && argnum2 == 0) goto fail;
      if (argnumc != 0 && (argnum1_glib || argnum2_glib)) goto fail;
      *endp = p;
      shapep->argnum1 = argnum1 > 0 ? argnum1 : 1;
      shapep->argnum2 = argnum2;
      shapep->argnum_context = argnumc;
      shapep->argnum1_glib = argnum1_glib;
      shapep->argnum2_glib = argnum2_glib;
      shapep->argcount = argtotal;
      shapep->extra_comments.items.clear();
      for (auto it = comments.rbegin(); it != comments.rend(); ++it)
        shapep->extra_comments.items.push_back(*it);
      return;
    }
  }

// Also reached when no colon is found. Values parsed so far are discarded.
fail:
  *endp = spec + strlen(spec);
  shapep->argnum1 = 1;
  shapep->argnum2 = 0;
  shapep->argnum_context = 0;
  shapep->argnum1_glib = false;
  shapep->argnum2_glib = false;
  shapep->argcount = 0;
  shapep->extra_comments.items.clear();
}

static bool same_numbers(const callshape &a, const callshape &b) {
  return a.argnum1 == b.argnum1 && a.argnum2 == b.argnum2 && a.argnum_context == b.argnum_context &&
         a.argnum1_glib == b.argnum1_glib && a.argnum2_glib == b.argnum2_glib &&
         a.argcount == b.argcount;
}

void insert_keyword_callshape(keyword_table *table, const char *keyword, size_t keyword_len,
                              const callshape *shape) {
  std::string key(keyword, keyword_len);
  auto it = table->find(key);
  if (it == table->end()) {
    callshapes shapes;
    shapes.keyword = key;
    shapes.shapes.push_back(*shape);
    table->emplace(std::move(key), std::move(shapes));
    return;
  }
  for (callshape &old : it->second.shapes)
    if (same_numbers(old, *shape)) {
      old.extra_comments = shape->extra_comments;
      return;
    }
  it->second.shapes.push_back(*shape);
}

// The result points into the table, or is null for an unknown keyword.
const callshapes *keyword_table_lookup(const keyword_table *table, const char *keyword,
                                       size_t keyword_len) {
  auto it = table->find(std::string(keyword, keyword_len));
  return it == table->end() ? nullptr : &it->second;
}
