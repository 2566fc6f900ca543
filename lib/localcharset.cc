/*
 * Takes the codeset name from the C library and translates it through an alias table. The table is
 * loaded from a file on first use and then kept in charset_aliases, which locale_charset walks on
 * each call.
 */
#include "lib/localcharset.h"

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config.h"

static const char *charset_aliases;

static bool is_separator(int c) { return c == ' ' || c == '\t' || c == '\n'; }

// Reads one word of at most 50 bytes, skipping white space before it.
static bool read_word(FILE *fp, std::string &word) {
  int c;
  do c = getc(fp);
  while (c != EOF && (is_separator(c) || c == '\r' || c == '\f' || c == '\v'));
  if (c == EOF) return false;
  word.clear();
  while (c != EOF && !(is_separator(c) || c == '\r' || c == '\f' || c == '\v')) {
    word += (char)c;
    // The rest of a longer word stays in the stream and is read as the next word.
    if (word.size() == 50) return true;
    c = getc(fp);
  }
  if (c != EOF) ungetc(c, fp);
  return true;
}

static std::string read_alias_file(const char *file_name) {
  std::string table;
  // O_NOFOLLOW makes the open fail when the file itself is a symbolic link, which gives the empty
  // table.
  int fd = open(file_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return table;
  FILE *fp = fdopen(fd, "r");
  if (fp == nullptr) {
    close(fd);
    return table;
  }
  for (;;) {
    int c = getc(fp);
    if (c == EOF) break;
    if (is_separator(c)) continue;
    // A comment is recognised wherever an alias could start, so also after a complete pair on the
    // same line.
    if (c == '#') {
      do c = getc(fp);
      while (c != EOF && c != '\n');
      if (c == EOF) break;
      continue;
    }
    ungetc(c, fp);
    std::string alias, canonical;
    // An alias at the end of the file with no canonical name after it is dropped.
    if (!read_word(fp, alias) || !read_word(fp, canonical)) break;
    table += alias;
    table += '\0';
    table += canonical;
    table += '\0';
  }
  fclose(fp);
  return table;
}

const char *get_charset_aliases() {
  if (charset_aliases != nullptr) return charset_aliases;
  const char *dir = getenv("CHARSETALIASDIR");
  if (dir == nullptr || *dir == '\0') dir = LIBDIR;
  std::string file_name = dir;
  if (!file_name.empty() && file_name.back() != '/') file_name += '/';
  file_name += "charset.alias";
  std::string table = read_alias_file(file_name.c_str());
  // Kept for the whole run.
  char *copy = static_cast<char *>(malloc(table.size() + 1));
  if (copy == nullptr) {
    // The empty table is remembered too, so a failed allocation is not tried again.
    charset_aliases = "";
  } else {
    memcpy(copy, table.data(), table.size());
    // This extra NUL is the empty name that ends the walk: "646 ASCII" is stored as 646, NUL,
    // ASCII, NUL, NUL.
    copy[table.size()] = '\0';
    charset_aliases = copy;
  }
  return charset_aliases;
}

extern "C" const char *locale_charset(void) {
  const char *codeset = nl_langinfo(CODESET);
  if (codeset == nullptr) codeset = "";
  for (const char *aliases = get_charset_aliases(); *aliases != '\0';) {
    const char *canonical = aliases + strlen(aliases) + 1;
    // The first match wins and "*" matches any codeset, so entries after a "*" line have no
    // effect.
    if (strcmp(codeset, aliases) == 0 || (aliases[0] == '*' && aliases[1] == '\0')) {
      codeset = canonical;
      break;
    }
    aliases = canonical + strlen(canonical) + 1;
  }
  if (*codeset == '\0') codeset = "ASCII";
  return codeset;
}
