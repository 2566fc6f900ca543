#include "src/common/expand-escape.h"

#include <cstring>
#include <vector>

#include "lib/xalloc.h"

// The expansions, reachable until exit: a caller may hand one to the lookup
// and print what comes back, which can be the expansion itself.
static std::vector<char *> *expansions = new std::vector<char *>;

const char *expand_escape(const char *s, bool *add_newline) {
  const char *cp = s;
  for (;;) {
    cp = strchr(cp, '\\');
    if (cp == nullptr) return s;
    if (cp[1] != '\0' && strchr("abcfnrtv\\01234567", cp[1]) != nullptr) break;
    cp++;
    if (*cp == '\0') return s;
  }
  // Every escape shrinks or keeps its length (a kept \c keeps it), so the
  // buffer needs room for all of S and the NUL.
  char *result = static_cast<char *>(xmalloc(strlen(s) + 1));
  char *rp = result;
  memcpy(rp, s, cp - s);
  rp += cp - s;
  while (*cp != '\0') {
    if (*cp != '\\') {
      *rp++ = *cp++;
      continue;
    }
    char c = cp[1];
    if (c == 'c' && add_newline != nullptr) {
      *add_newline = false;
      cp += 2;
      continue;
    }
    switch (c) {
      case 'a':
        *rp++ = '\a';
        cp += 2;
        break;
      case 'b':
        *rp++ = '\b';
        cp += 2;
        break;
      case 'f':
        *rp++ = '\f';
        cp += 2;
        break;
      case 'n':
        *rp++ = '\n';
        cp += 2;
        break;
      case 'r':
        *rp++ = '\r';
        cp += 2;
        break;
      case 't':
        *rp++ = '\t';
        cp += 2;
        break;
      case 'v':
        *rp++ = '\v';
        cp += 2;
        break;
      case '\\':
        *rp++ = '\\';
        cp += 2;
        break;
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7': {
        unsigned int n = 0;
        cp++;
        for (int i = 0; i < 3 && *cp >= '0' && *cp <= '7'; i++, cp++) n = n * 8 + (*cp - '0');
        *rp++ = char(n & 0xff);
        break;
      }
      case '\0':
        *rp++ = '\\';
        cp++;
        break;
      default:
        *rp++ = '\\';
        *rp++ = c;
        cp += 2;
        break;
    }
  }
  *rp = '\0';
  expansions->push_back(result);
  return result;
}
