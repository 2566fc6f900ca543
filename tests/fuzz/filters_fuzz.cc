// The translation filters and the keyword-set search on arbitrary bytes.
// The first byte picks the target.  The filters must stay inside their
// input and output buffers; the keyword set must agree with a naive search
// (keywords are the lines of the input before a NUL byte, the text what
// follows it).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "libsift/kwset.h"
#include "src/common/filter-sr-latin.h"
#include "src/popipe/filter-quote.h"

static void check_kwset(const std::string &input, bool fold) {
  size_t nul = input.find('\0');
  if (nul == std::string::npos) return;
  std::vector<std::string> keys;
  size_t start = 0;
  for (;;) {
    size_t nl = input.find('\n', start);
    if (nl == std::string::npos || nl > nul) nl = nul;
    keys.push_back(input.substr(start, nl - start));
    if (nl == nul || keys.size() == 20) break;
    start = nl + 1;
  }
  std::string text = input.substr(nul + 1);
  static unsigned char table[256];
  for (int c = 0; c < 256; c++) table[c] = (unsigned char)(c >= 'A' && c <= 'Z' ? c + 32 : c);
  auto f = [&](unsigned char c) { return fold ? table[c] : c; };
  kwset *kws = kwsalloc(fold ? table : nullptr);
  for (const std::string &k : keys) kwsincr(kws, k.data(), k.size());
  kwsprep(kws);
  kwset_match m;
  size_t r = kwsexec(kws, text.data(), text.size(), &m);
  size_t want = SIZE_MAX, want_len = 0;
  for (size_t pos = 0; pos <= text.size() && want == SIZE_MAX; pos++)
    for (const std::string &k : keys) {
      if (pos + k.size() > text.size()) continue;
      bool eq = true;
      for (size_t i = 0; i < k.size() && eq; i++)
        eq = f((unsigned char)k[i]) == f((unsigned char)text[pos + i]);
      if (eq && (want == SIZE_MAX || k.size() > want_len)) {
        want = pos;
        want_len = k.size();
      }
    }
  if (r != want || (r != SIZE_MAX && m.length != want_len)) abort();
  kwsfree(kws);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  std::string input((const char *)data + 1, size - 1);
  char *out;
  size_t len;
  switch (data[0] % 5) {
    case 0:
      serbian_to_latin(input.data(), input.size(), &out, &len);
      if (len > input.size() + input.size() / 2) abort();
      free(out);
      break;
    case 1:
    case 2: {
      // The filters are handed NUL-terminated text without inner NULs.
      std::string text(input.c_str());
      convert_ascii_quote_to_unicode(text.c_str(), text.size(), &out, &len, data[0] % 5 == 2);
      if (text.find_first_of("`'\"") == std::string::npos && std::string(out, len) != text) abort();
      free(out);
      break;
    }
    case 3:
      check_kwset(input, false);
      break;
    case 4:
      check_kwset(input, true);
      break;
  }
  return 0;
}
