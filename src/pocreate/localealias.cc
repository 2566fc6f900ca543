#include "src/pocreate/localealias.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "lib/c-strcase.h"
#include "libmoro/libmoro.h"

#ifndef LOCALE_ALIAS_PATH
#define LOCALE_ALIAS_PATH "/usr/local/share/locale"
#endif

namespace {

// The pairs refer to the string pool by offset: the pool moves when it
// grows, so no pointer into it is kept.
struct alias_map {
  size_t alias;
  size_t value;
};

std::string locale_alias_path = LOCALE_ALIAS_PATH;
size_t path_position = 0;  // past every directory already tried
std::vector<alias_map> map;
std::vector<char> string_space;
std::mutex lock;
std::deque<std::string> returned_values;

const char *pool(size_t offset) { return string_space.data() + offset; }

bool is_space(char c) { return isspace((unsigned char)c) != 0; }

// Sorted by alias ignoring case; among equal aliases the one read first
// comes first, so that it wins.
void sort_map() {
  std::stable_sort(map.begin(), map.end(), [](const alias_map &a, const alias_map &b) {
    return c_strcasecmp(pool(a.alias), pool(b.alias)) < 0;
  });
}

const char *search_map(const char *name) {
  auto it = std::lower_bound(map.begin(), map.end(), name, [](const alias_map &a, const char *n) {
    return c_strcasecmp(pool(a.alias), n) < 0;
  });
  if (it != map.end() && c_strcasecmp(pool(it->alias), name) == 0) return pool(it->value);
  return nullptr;
}

size_t read_alias_file(const char *directory, size_t length) {
  std::string file_name(directory, length);
  file_name += "/locale.alias";
  FILE *fp = fopen(file_name.c_str(), "r");
  if (fp == nullptr) return 0;
  size_t added = 0;
  char buf[400];
  while (fgets(buf, sizeof buf, fp) != nullptr) {
    bool complete_line = strchr(buf, '\n') != nullptr;
    char *cp = buf;
    while (is_space(*cp)) cp++;
    if (*cp != '\0' && *cp != '#') {
      char *alias = cp;
      while (*cp != '\0' && !is_space(*cp)) cp++;
      if (*cp != '\0') *cp++ = '\0';
      while (is_space(*cp)) cp++;
      if (*cp != '\0') {
        char *value = cp;
        while (*cp != '\0' && !is_space(*cp)) cp++;
        *cp = '\0';
        size_t alias_len = strlen(alias) + 1, value_len = strlen(value) + 1;
        size_t at = string_space.size();
        string_space.insert(string_space.end(), alias, alias + alias_len);
        string_space.insert(string_space.end(), value, value + value_len);
        map.push_back({at, at + alias_len});
        added++;
      }
    }
    // The rest of a line too long for the buffer is dropped.
    while (!complete_line) {
      if (fgets(buf, sizeof buf, fp) == nullptr) break;
      complete_line = strchr(buf, '\n') != nullptr;
    }
  }
  fclose(fp);
  if (added > 0) sort_map();
  return added;
}

const char *expand_locked(const char *name) {
  for (;;) {
    if (!map.empty()) {
      if (const char *value = search_map(name)) return value;
    }
    // The next directory of the path that adds pairs.
    size_t added = 0;
    while (added == 0) {
      while (path_position < locale_alias_path.size() && locale_alias_path[path_position] == ':')
        path_position++;
      if (path_position >= locale_alias_path.size()) return nullptr;
      size_t start = path_position;
      while (path_position < locale_alias_path.size() && locale_alias_path[path_position] != ':')
        path_position++;
      added = read_alias_file(locale_alias_path.data() + start, path_position - start);
    }
  }
}

}  // namespace

const char *_nl_expand_alias(const char *name) {
  std::unique_lock<std::mutex> guard(lock, std::defer_lock);
  if (libmoro_thread_in_use()) guard.lock();
  const char *result = expand_locked(name);
  if (result == nullptr) return nullptr;
  // The pool may still move; the caller gets a copy that stays.
  return returned_values.emplace_back(result).c_str();
}

void locale_alias_path_reset(const char *path) {
  std::lock_guard<std::mutex> guard(lock);
  locale_alias_path = path;
  path_position = 0;
  map.clear();
  string_space.clear();
}
