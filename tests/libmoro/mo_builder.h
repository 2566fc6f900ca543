// Builds small MO images by hand for the lookup tests, independently of the
// compiler's writer.
#ifndef TESTS_LIBMORO_MO_BUILDER_H
#define TESTS_LIBMORO_MO_BUILDER_H

#include "libmoro/mo-format.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace mo_test {

// Stops at the first NUL, so a plural entry hashes by its singular alone, which is the key a
// lookup passes. For example, "ab" gives 0x61 * 16 + 0x62 = 0x672.
inline uint32_t hash(const std::string &s) {
  uint32_t h = 0;
  for (unsigned char c : s) {
    if (c == 0) break;
    h = (h << 4) + c;
    // The top four bits are folded into bits 4 to 7 and then cleared, which keeps h below 2^28 and
    // lets the next shift lose nothing.
    uint32_t g = h & 0xF0000000u;
    if (g) {
      h ^= g >> 24;
      h ^= g;
    }
  }
  return h;
}

struct builder {
  // Originals may hold "ctx\4msgid" and "\0plural"; translations "\0"
  // between forms.  Neither includes the final NUL.
  std::vector<std::pair<std::string, std::string>> entries;
  bool with_hash = true;
  bool big_endian = false;
  // A nonzero value is used as given. It should be a prime of at least 3 and no less than the
  // entry count, or the probing in build() may divide by zero or never find a free slot.
  uint32_t hash_size = 0;  // 0: a prime above 4/3 of the count

  std::string out;
  // Appends to out in the chosen byte order, whatever the host's. Tests may call it directly to
  // lay out an image by hand, but build() clears out first.
  void word(uint32_t v) {
    unsigned char b[4];
    if (big_endian) {
      b[0] = v >> 24;
      b[1] = v >> 16;
      b[2] = v >> 8;
      b[3] = v;
    } else {
      b[3] = v >> 24;
      b[2] = v >> 16;
      b[1] = v >> 8;
      b[0] = v;
    }
    out.append(reinterpret_cast<char *>(b), 4);
  }
  static bool is_prime(uint32_t n) {
    if (n < 2) return false;
    for (uint32_t d = 2; d * d <= n; d++)
      if (n % d == 0) return false;
    return true;
  }

  std::string build() {
    auto e = entries;
    // Readers without a hash table search by order, so the originals must be sorted bytewise.
    // strcmp ignores anything after the singular's NUL.
    std::sort(e.begin(), e.end(), [](const auto &a, const auto &b) {
      return strcmp(a.first.c_str(), b.first.c_str()) < 0;
    });
    uint32_t n = e.size();
    uint32_t s = 0;
    if (with_hash) {
      s = hash_size;
      if (s == 0) {
        s = std::max<uint32_t>(3, n * 4 / 3);
        while (!is_prime(s)) s++;
      }
    }
    out.clear();
    // These offsets must match the order of the writes below. With n = 2 and s = 3 the tables
    // start at 28, 44 and 60, and the strings at 72.
    const uint32_t orig_tab = MO_HEADER_SIZE;
    const uint32_t trans_tab = orig_tab + MO_STRING_ENTRY_SIZE * n;
    const uint32_t hash_tab = trans_tab + MO_STRING_ENTRY_SIZE * n;
    word(MO_MAGIC);
    word(0);  // revision
    word(n);
    word(orig_tab);
    word(trans_tab);
    word(s);
    word(hash_tab);
    uint32_t pos = hash_tab + MO_HASH_SLOT_SIZE * s;
    std::string strings;
    std::vector<std::pair<uint32_t, uint32_t>> otab, ttab;
    for (auto &p : e) {
      // The length leaves out the final NUL, but the NUL is still stored; the offset counts from
      // the start of the image.
      otab.push_back({uint32_t(p.first.size()), pos + uint32_t(strings.size())});
      strings += p.first;
      strings += '\0';
    }
    for (auto &p : e) {
      ttab.push_back({uint32_t(p.second.size()), pos + uint32_t(strings.size())});
      strings += p.second;
      strings += '\0';
    }
    for (auto &t : otab) {
      word(t.first);
      word(t.second);
    }
    for (auto &t : ttab) {
      word(t.first);
      word(t.second);
    }
    if (s > 0) {
      std::vector<uint32_t> slots(s, 0);
      for (uint32_t j = 0; j < n; j++) {
        uint32_t h = hash(e[j].first);
        // Double hashing: with s prime and the step between 1 and s - 2, a probe reaches every
        // slot. For "a" (97) and s = 5 it visits 2, 4, then 1.
        uint32_t idx = h % s, incr = 1 + h % (s - 2);
        while (slots[idx] != 0) idx = idx >= s - incr ? idx - (s - incr) : idx + incr;
        // Stored one-based, because 0 marks an empty slot.
        slots[idx] = j + 1;
      }
      for (uint32_t v : slots) word(v);
    }
    out += strings;
    return out;
  }
};

}  // namespace mo_test

#endif
