// Fuzz target for the byte and character string routines: arbitrary bytes
// as haystack and needle, in the C locale and in UTF-8.  Checks answers
// against plain byte searches and that nothing reads past a string's end.
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/hash.h"
#include "lib/mbslen.h"
#include "lib/mbsstr.h"
#include "lib/mbuiter.h"
#include "lib/propername.h"
#include "lib/trim.h"
#include "lib/unistr-aux.h"

static void check(bool ok) {
  if (!ok) abort();
}

static void run_in_locale(const std::string &hay, const std::string &needle, bool utf8) {
  const char *h = hay.c_str();
  const char *r = mbsstr(h, needle.c_str());
  if (!utf8) {
    check(r == strstr(h, needle.c_str()));
  } else {
    // A match is a real occurrence that starts at a character boundary.
    if (r != nullptr) {
      check(strncmp(r, needle.c_str(), needle.size()) == 0);
      bool boundary = false;
      mbuiter it;
      for (mbuiter_init(it, h); mbuiter_cur_ptr(it) <= r; mbuiter_advance(it)) {
        if (mbuiter_cur_ptr(it) == r) boundary = true;
        if (!mbuiter_avail(it)) break;
      }
      check(boundary);
    } else if (needle.empty()) {
      abort();
    }
  }
  check(mbslen(h) <= hay.size());
  for (int how : {TRIM_TRAILING, TRIM_LEADING, TRIM_BOTH}) free(trim2(h, how));
  mbsstr_trimmed_wordbounded(h, needle.c_str());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool have_utf8 = setlocale(LC_ALL, "C.UTF-8") != nullptr;
  std::string input(reinterpret_cast<const char *>(data), size);
  size_t cut = input.find('\0');
  std::string hay = input.substr(0, cut);
  std::string needle = cut == std::string::npos ? std::string() : input.substr(cut + 1);
  needle = needle.substr(0, needle.find('\0'));

  setlocale(LC_ALL, "C");
  run_in_locale(hay, needle, false);
  if (have_utf8) {
    setlocale(LC_ALL, "C.UTF-8");
    run_in_locale(hay, needle, true);
  }

  // Every decoding step stays inside the buffer.
  const uint8_t *p = data, *end = data + size;
  while (p < end) {
    ucs4_t uc;
    int n = u8_mbtouc(&uc, p, end - p);
    check(n >= 1 && n <= end - p);
    p += n;
  }

  hash_table t;
  hash_init(&t, 2);
  for (size_t i = 0; i + 2 <= size; i++) hash_set_value(&t, data + i, 2, nullptr);
  void *v;
  for (size_t i = 0; i + 2 <= size; i++) check(hash_find_entry(&t, data + i, 2, &v) == 0);
  hash_destroy(&t);
  return 0;
}
