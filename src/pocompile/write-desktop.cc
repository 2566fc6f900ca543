/*
 * Merges translations into a desktop-file template and writes the result to a file or standard
 * output. The template is first parsed into a list of lines; one pass over that list looks up
 * translations, and a second prints the lines with the translations inserted. Both the
 * single-locale and the bulk entry points end in the same writer, which takes a list of languages
 * and a parallel array of message lists already converted to UTF-8. In bulk mode the languages
 * come from the directory's LINGUAS file, narrowed by the environment variable of that name.
 */
#include "src/pocompile/write-desktop.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "lib/getline.h"
#include "lib/hash.h"
#include "lib/replace-file.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/po-charset.h"
#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/read-desktop.h"

namespace {

// One line of the template, as the desktop reader handed it over.
struct template_line {
  enum kind_t { group, pair, comment, text } kind;
  std::string first;  // group name, key, comment or text
  std::optional<std::string> locale;
  std::string value;   // raw
  // Lines ahead of the first header carry 0. Counting headers instead of comparing names keeps two
  // groups with the same name apart.
  size_t group_index;  // which group header (counted from 1) it follows
};

// The whole template is read before the output is made, so that its
// localized lines can give way to the translations, in whatever order they
// stand in their group.
struct pocompile_desktop_reader : desktop_reader_class {
  std::vector<template_line> lines;
  size_t groups = 0;

  void handle_group(const char *group) override {
    // Counted before the push, so a header carries its own number, the same as the lines below it.
    groups++;
    lines.push_back({template_line::group, group, std::nullopt, "", groups});
  }
  void handle_pair(const source_position *, const char *key, const char *locale,
                   const char *value) override {
    // A null locale becomes an empty optional, which is how the writer tells a source line from a
    // localized one.
    lines.push_back({template_line::pair, key,
                     locale != nullptr ? std::optional<std::string>(locale) : std::nullopt, value,
                     groups});
  }
  void handle_comment(const char *s) override {
    lines.push_back({template_line::comment, s, std::nullopt, "", groups});
  }
  void handle_text(const char *s) override {
    lines.push_back({template_line::text, s, std::nullopt, "", groups});
  }
};

struct localized_line {
  std::string language;
  std::string value;  // escaped
};

// LANGUAGES and MESSAGE_LISTS run in parallel: entry k of one belongs to entry k of the other.
// KEYWORDS holds the translatable keys, and a non-null value there marks a key whose value is a
// list.
void write_desktop(FILE *out, const pocompile_desktop_reader &tmpl, const string_list *languages,
                   message_list **message_lists, hash_table *keywords) {
  // The translations of each unlocalized translatable pair, by line.
  std::vector<std::vector<localized_line>> added(tmpl.lines.size());
  // Group number, key and language of each translation found. It must be complete before printing
  // starts, because a localized line may stand above the unlocalized one it belongs to.
  std::set<std::tuple<size_t, std::string, std::string>> replaced;
  for (size_t i = 0; i < tmpl.lines.size(); i++) {
    const template_line &l = tmpl.lines[i];
    if (l.kind != template_line::pair || l.locale) continue;
    void *is_list = nullptr;
    if (hash_find_entry(keywords, l.first.data(), l.first.size(), &is_list) != 0) continue;
    // Lookup needs the unescaped text, while the raw value is kept for printing. The list flag has
    // to be the same here and when escaping the translation.
    std::string msgid = desktop_unescape_string(l.value.c_str(), is_list != nullptr);
    // An empty value would find the header entry, which is no translation.
    if (msgid.empty()) continue;
    for (size_t k = 0; k < languages->count(); k++) {
      const message *mp = message_list_search(message_lists[k], nullptr, msgid.c_str());
      // Without a translation nothing is recorded in the set, so a localized line the template
      // already has for this language survives.
      if (mp == nullptr || mp->msgstr.empty() || mp->msgstr[0] == '\0') continue;
      const std::string &language = languages->items[k];
      added[i].push_back({language, desktop_escape_string(mp->msgstr.c_str(), is_list != nullptr)});
      replaced.insert({l.group_index, l.first, language});
    }
  }

  for (size_t i = 0; i < tmpl.lines.size(); i++) {
    const template_line &l = tmpl.lines[i];
    switch (l.kind) {
      case template_line::group:
        fprintf(out, "[%s]\n", l.first.c_str());
        break;
      case template_line::pair:
        if (l.locale) {
          // With Name=Files, Name[de]=Alt and Name[fr]=Fichiers in the template and only a German
          // translation found, Name[de]=Alt is dropped here and Name[fr] is kept.
          if (replaced.count({l.group_index, l.first, *l.locale}) == 0)
            fprintf(out, "%s[%s]=%s\n", l.first.c_str(), l.locale->c_str(), l.value.c_str());
        } else {
          // New translations go directly above their source line, in the order of the language
          // list.
          for (const localized_line &a : added[i])
            fprintf(out, "%s[%s]=%s\n", l.first.c_str(), a.language.c_str(), a.value.c_str());
          fprintf(out, "%s=%s\n", l.first.c_str(), l.value.c_str());
        }
        break;
      case template_line::comment:
        fprintf(out, "#%s\n", l.first.c_str());
        break;
      case template_line::text:
        fprintf(out, "%s\n", l.first.c_str());
        break;
    }
  }
}

// Splits VALUE at blanks into the words of a language list.
string_list *words_of(const char *value) {
  string_list *list = string_list_alloc();
  char *copy = xstrdup(value);
  // The splitter writes into its buffer, hence the private copy. It can be freed at once because
  // the list receives strings built from the words.
  add_languages(list, nullptr, copy, strlen(copy));
  free(copy);
  return list;
}

}  // namespace

// Returns 1 if the template or the output cannot be opened; a failure while writing ends the
// process instead. The lists must already be in UTF-8, as no conversion happens here.
int msgdomain_write_desktop_bulk(const string_list *languages, message_list **message_lists,
                                 const char *template_file_name, hash_table *keywords,
                                 const char *file_name) {
  pocompile_desktop_reader *reader = desktop_reader_alloc<pocompile_desktop_reader>();
  FILE *template_file = fopen(template_file_name, "r");
  if (template_file == nullptr) {
    error(0, errno, _("error while opening \"%s\" for reading"), template_file_name);
    desktop_reader_free(reader);
    return 1;
  }
  desktop_parse(reader, template_file, template_file_name, template_file_name);
  fclose(template_file);

  int result = 0;
  if (strcmp(file_name, "-") == 0) {
    write_desktop(stdout, *reader, languages, message_lists, keywords);
    // Flushing brings out errors still hidden in the stdio buffer, which a later exit would not
    // report.
    if (fflush(stdout) != 0 || ferror(stdout))
      error(EXIT_FAILURE, errno, _("error while writing \"%s\" file"), file_name);
  } else {
    replace_file rf;
    if (!replace_file_open(&rf, file_name, false)) {
      error(0, errno, _("error while opening \"%s\" for writing"), file_name);
      result = 1;
    } else {
      write_desktop(rf.fp, *reader, languages, message_lists, keywords);
      if (replace_file_commit(&rf) != 0)
        error(EXIT_FAILURE, errno, _("error while writing \"%s\" file"), file_name);
    }
  }
  desktop_reader_free(reader);
  return result;
}

int msgdomain_write_desktop(message_list *mlp, const char *canonical_encoding,
                            const char *locale_name, const char *template_file_name,
                            hash_table *keywords, const char *file_name) {
  // Converts the caller's list in place.
  iconv_message_list(mlp, canonical_encoding, po_charset_utf8, nullptr);
  string_list languages;
  string_list_append(&languages, locale_name);
  message_list *lists[1] = {mlp};
  return msgdomain_write_desktop_bulk(&languages, lists, template_file_name, keywords, file_name);
}

// Appends the blank-separated words of LINE that FILTER admits, skipping those already in LIST; a
// null FILTER admits all. LINE must be writable, since the blank after a word is overwritten with
// a NUL. The byte at LINE + LENGTH is not touched.
void add_languages(string_list *list, const string_list *filter, char *line, size_t length) {
  char *end = line + length;
  char *p = line;
  while (p < end) {
    while (p < end && (*p == ' ' || *p == '\t')) p++;
    if (p == end) break;
    char *word = p;
    while (p < end && *p != ' ' && *p != '\t') p++;
    std::string w(word, size_t(p - word));
    if (p < end) *p++ = '\0';
    if (filter == nullptr || string_list_member(filter, w)) string_list_append_unique(list, w);
  }
}

// The result belongs to the caller; null means a failure that has been reported. Its order is that
// of the file, not of the environment variable.
string_list *get_languages(const char *directory) {
  string_list *filter = nullptr;
  // Unset leaves the filter null and admits every language. Set but blank gives an empty filter,
  // which admits none.
  if (const char *env = getenv("LINGUAS")) filter = words_of(env);

  char *name = xconcatenated_filename(directory, "LINGUAS", nullptr);
  struct stat st;
  if (stat(name, &st) != 0) {
    error(0, 0, _("%s does not exist"), name);
    free(name);
    if (filter) string_list_free(filter);
    return nullptr;
  }
  FILE *fp = fopen(name, "r");
  if (fp == nullptr) {
    error(0, 0, _("%s exists but cannot read"), name);
    free(name);
    if (filter) string_list_free(filter);
    return nullptr;
  }

  string_list *list = string_list_alloc();
  char *line = nullptr;
  size_t size = 0;
  ssize_t len;
  while ((len = rpl_getline(&line, &size, fp)) >= 0) {
    size_t n = size_t(len);
    // A line "de fr \r\n" is cut to "de fr": first the newline goes, then trailing blanks and the
    // carriage return.
    if (n > 0 && line[n - 1] == '\n') n--;
    while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t' || line[n - 1] == '\r')) n--;
    line[n] = '\0';
    // Only a # in the first column makes a comment; after leading blanks it is read as a word.
    if (n == 0 || line[0] == '#') continue;
    add_languages(list, filter, line, n);
  }
  // A read error (a directory, say) is no empty list of languages.
  bool failed = ferror(fp) != 0;
  free(line);
  fclose(fp);
  if (filter) string_list_free(filter);
  if (failed) {
    error(0, 0, _("%s exists but cannot read"), name);
    free(name);
    string_list_free(list);
    return nullptr;
  }
  free(name);
  return list;
}

int pocompile_desktop_bulk(const char *directory, const char *template_file_name,
                           hash_table *keywords, const char *file_name,
                           desktop_catalog_reader read_catalog) {
  string_list *languages = get_languages(directory);
  if (languages == nullptr) return 1;

  // Catalogs are looked up by bare names such as de.po, so DIRECTORY is made the search list while
  // they are read. The previous list is put back on success and failure alike.
  void *saved = dir_list_save_reset();
  dir_list_append(directory);

  int result = 0;
  std::vector<message_list *> lists;
  for (const std::string &language : languages->items) {
    char *catalog = xconcatenated_filename("", language.c_str(), ".po");
    message_list *mlp = read_catalog(catalog);
    free(catalog);
    if (mlp == nullptr) {
      result = 1;
      break;
    }
    iconv_message_list(mlp, nullptr, po_charset_utf8, nullptr);
    // Pushed in language order, which keeps the array parallel to the languages. After a failed
    // read it is shorter, and the writer is then not called.
    lists.push_back(mlp);
  }
  if (result == 0 && msgdomain_write_desktop_bulk(languages, lists.data(), template_file_name,
                                                  keywords, file_name) != 0)
    result = 1;

  dir_list_restore(saved);
  for (message_list *mlp : lists) message_list_free(mlp, 0);
  string_list_free(languages);
  return result;
}
