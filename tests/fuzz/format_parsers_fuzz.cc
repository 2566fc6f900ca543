// Arbitrary bytes through every format-string parser, the comparison of
// two strings, the plural formula parser and evaluator, and the similarity
// function.  The input is split at its first newline into an original and a
// translation; each is copied into a buffer of its exact size, so that a
// read past the end is caught by the sanitizers.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "libtralatosrc/format.h"
#include "libtralatosrc/plural-exp.h"
#include "libtralatosrc/read-catalog.h"

static void quiet_xerror(int, const message *, const char *, size_t, size_t, int, const char *) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  po_xerror = quiet_xerror;
  std::string input(reinterpret_cast<const char *>(data), size);
  input = input.substr(0, strnlen(input.c_str(), input.size()));
  size_t cut = input.find('\n');
  std::string first = cut == std::string::npos ? input : input.substr(0, cut);
  std::string second = cut == std::string::npos ? input : input.substr(cut + 1);

  auto exact = [](const std::string &s) {
    std::unique_ptr<char[]> buf(new char[s.size() + 1]);
    memcpy(buf.get(), s.c_str(), s.size() + 1);
    return buf;
  };
  std::unique_ptr<char[]> a = exact(first), b = exact(second);

  for (int i = 0; i < NFORMATS; i++) {
    formatstring_parser *parser = formatstring_parsers[i];
    // Exactly as long as the string: a mark past its end is caught.
    std::unique_ptr<char[]> fdi(first.empty() ? nullptr : new char[first.size()]());
    std::string reason;
    void *da = parser->parse(a.get(), false, fdi.get(), &reason);
    std::string reason2;
    void *db = parser->parse(b.get(), true, nullptr, &reason2);
    if (da != nullptr) {
      (void)parser->get_number_of_directives(da);
      if (parser->is_unlikely_intentional != nullptr) (void)parser->is_unlikely_intentional(da);
    }
    if (da != nullptr && db != nullptr) {
      parser->check(da, db, true, silent_error_logger, nullptr, "msgid", "msgstr");
      parser->check(da, db, false, silent_error_logger, nullptr, "msgid", "msgstr");
    }
    if (da != nullptr) parser->free(da);
    if (db != nullptr) parser->free(db);
  }
  std::vector<sysdep_interval> iv;
  get_sysdep_c_format_directives(a.get(), false, &iv);
  for (const sysdep_interval &x : iv)
    if (x.startpos > x.endpos || x.endpos > first.size()) __builtin_trap();
  (void)get_python_format_unnamed_arg_count(a.get());

  // Both halves against each other as message and translation.
  std::string msgstr = second + '\0' + first;
  format_flag flags[NFORMATS];
  for (int i = 0; i < NFORMATS; i++) flags[i] = format_yes;
  check_msgid_msgstr_format(a.get(), b.get(), msgstr.data(), msgstr.size(), flags, argument_range(),
                            nullptr, silent_error_logger, nullptr);

  // The whole check of a small catalog: the second half is its header.
  {
    message_list *mlp = message_list_alloc(false);
    source_position pos{"fuzz.po", 1};
    message_list_append(mlp, message_alloc(std::nullopt, "", std::nullopt, second + '\0', pos));
    message *mp = message_alloc(std::nullopt, first, second, msgstr, pos);
    for (int i = 0; i < NFORMATS; i++) mp->is_format[i] = format_yes;
    if (size > 1) mp->range = argument_range{data[1] % 8, data[1] % 8 + data[0] % 50};
    message_list_append(mlp, mp);
    check_message_list(mlp, false, false, true, true, true, true, true, '&');
    message_list_free(mlp, 0);
  }

  // Plural formulas.
  if (plural_expression *e = parse_plural_expression(a.get())) {
    for (unsigned long n : {0ul, 1ul, 2ul, 11ul, 101ul, ~0ul}) {
      bool error = false;
      (void)plural_eval(e, n, &error);
    }
    plural_distribution d;
    if (check_plural_eval(e, 6, nullptr, &d) == 0) (void)d.histogram(&d, 0, 100000, 1);
    free_plural_expression(e);
  }
  plural_expression *e = nullptr;
  unsigned long nplurals = 0;
  if (parse_plural_forms(b.get(), &e, &nplurals)) free_plural_expression(e);

  // Similarity, with a bound taken from the input.
  message *mp =
      message_alloc(std::nullopt, second, std::nullopt, "x", 2, source_position{"fuzz", 1});
  double bound = size > 0 ? data[0] / 255.0 : 0.0;
  double w = fuzzy_search_goal_function(mp, nullptr, a.get(), bound);
  if (w < 0 || w > 1 + FUZZY_CONTEXT_BONUS) __builtin_trap();
  message_free(mp);
  return 0;
}
