#include "lib/trim.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "lib/mbiter.h"
#include "lib/xalloc.h"

char *trim2(const char *s, int how) {
  char *d = strdup(s);
  if (d == nullptr) xalloc_die();
  if (MB_CUR_MAX > 1) {
    if (how != TRIM_TRAILING) {
      mbiter it;
      for (mbiter_init(it, d, d + strlen(d)); mbiter_avail(it) && mb_isspace(mbiter_cur(it));
           mbiter_advance(it)) {}
      memmove(d, mbiter_cur_ptr(it), strlen(mbiter_cur_ptr(it)) + 1);
    }
    if (how != TRIM_LEADING) {
      // 1: in text, 2: in a run of white space that may end the string
      // (also one that makes up the whole string: nothing is left of it).
      int state = 1;
      char *run_start = nullptr;
      mbiter it;
      for (mbiter_init(it, d, d + strlen(d)); mbiter_avail(it); mbiter_advance(it)) {
        bool space = mb_isspace(mbiter_cur(it));
        if (!space) {
          state = 1;
        } else if (state == 1) {
          state = 2;
          run_start = const_cast<char *>(mbiter_cur_ptr(it));
        }
      }
      if (state == 2) *run_start = '\0';
    }
  } else {
    if (how != TRIM_TRAILING) {
      char *p = d;
      while (*p != '\0' && isspace((unsigned char)*p)) p++;
      memmove(d, p, strlen(p) + 1);
    }
    if (how != TRIM_LEADING) {
      for (char *p = d + strlen(d); p > d && isspace((unsigned char)p[-1]);) *--p = '\0';
    }
  }
  return d;
}
