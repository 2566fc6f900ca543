// The MO loader of the run-time lookup: finding entries, and refusing
// files whose tables contradict the file.
#include <gtest/gtest.h>
#include <inttypes.h>

#include <cstring>
#include <string>
#include <string_view>

#include "libmoro/mo-file.h"
#include "tests/libmoro/mo_builder.h"

namespace {

std::string find(const moro::mo_catalog *cat, const std::string &key, bool *found) {
  const char *t;
  size_t len, index;
  *found = moro::mo_catalog_find(cat, key.c_str(), &t, &len, &index);
  return *found ? std::string(t, len) : std::string();
}

mo_test::builder sample() {
  mo_test::builder b;
  b.entries = {{"", "Content-Type: text/plain; charset=UTF-8\n"},
               {"a", "A"},
               {"ctx\x04"
                "a",
                "ctxA"},
               {std::string("file\0files", 10), std::string("Datei\0Dateien", 13)}};
  for (int i = 0; i < 60; i++)
    b.entries.push_back({"m" + std::to_string(i), "t" + std::to_string(i)});
  return b;
}

void put_word(std::string *img, size_t off, uint32_t v) { memcpy(&(*img)[off], &v, 4); }
uint32_t get_word(const std::string &img, size_t off) {
  uint32_t v;
  memcpy(&v, &img[off], 4);
  return v;
}

TEST(MoCatalog, FindsEntriesHashedAndSortedInBothByteOrders) {
  for (bool hashed : {true, false})
    for (bool big : {false, true}) {
      SCOPED_TRACE(std::string(hashed ? "hashed" : "sorted") + (big ? " big" : " little"));
      mo_test::builder b = sample();
      b.with_hash = hashed;
      b.big_endian = big;
      std::string img = b.build();
      auto cat = moro::mo_catalog_from_bytes(img.data(), img.size());
      ASSERT_NE(cat, nullptr);
      bool found;
      EXPECT_EQ(find(cat.get(), "a", &found), "A");
      EXPECT_EQ(find(cat.get(),
                     "ctx\x04"
                     "a",
                     &found),
                "ctxA");
      // A plural entry is found by its singular; all forms come back.
      EXPECT_EQ(find(cat.get(), "file", &found), std::string("Datei\0Dateien", 13));
      for (int i = 0; i < 60; i++)
        EXPECT_EQ(find(cat.get(), "m" + std::to_string(i), &found), "t" + std::to_string(i));
      find(cat.get(), "missing", &found);
      EXPECT_FALSE(found);
      find(cat.get(), "files", &found);
      EXPECT_FALSE(found);
      EXPECT_EQ(cat->charset, "UTF-8");
    }
}

TEST(MoCatalog, RefusesContradictoryFiles) {
  mo_test::builder b = sample();
  const std::string good = b.build();
  ASSERT_NE(moro::mo_catalog_from_bytes(good.data(), good.size()), nullptr);
  uint32_t n = get_word(good, 8);
  uint32_t orig = get_word(good, 12);
  struct mutation {
    const char *what;
    void (*apply)(std::string *img, uint32_t n, uint32_t orig);
  } cases[] = {
      {"shorter than a header", [](std::string *i, uint32_t, uint32_t) { i->resize(27); }},
      {"no magic", [](std::string *i, uint32_t, uint32_t) { (*i)[0] = 'x'; }},
      {"unknown major revision",
       [](std::string *i, uint32_t, uint32_t) { put_word(i, 4, 0x20000); }},
      {"table past the end",
       [](std::string *i, uint32_t, uint32_t) { put_word(i, 12, i->size() - 8); }},
      {"count larger than the file",
       [](std::string *i, uint32_t, uint32_t) { put_word(i, 8, 0x20000000); }},
      {"offset plus length wraps",
       [](std::string *i, uint32_t, uint32_t o) {
         put_word(i, o + 8, 0x20);
         put_word(i, o + 12, 0xfffffff0);
       }},
      {"length past the end",
       [](std::string *i, uint32_t, uint32_t o) { put_word(i, o + 8, i->size()); }},
      {"string without its NUL",
       [](std::string *i, uint32_t, uint32_t o) { put_word(i, o + 8, get_word(*i, o + 8) + 1); }},
      {"hash table past the end",
       [](std::string *i, uint32_t, uint32_t) { put_word(i, 24, i->size() - 4); }},
  };
  for (const mutation &m : cases) {
    SCOPED_TRACE(m.what);
    std::string img = good;
    m.apply(&img, n, orig);
    EXPECT_EQ(moro::mo_catalog_from_bytes(img.data(), img.size()), nullptr);
  }
}

TEST(MoCatalog, HostileHashTableNeitherLoopsNorStraysOutOfTheTables) {
  mo_test::builder b = sample();
  std::string img = b.build();
  uint32_t s = get_word(img, 20), h = get_word(img, 24), n = get_word(img, 8);
  // Every slot full: a probe for a missing key must still end.
  for (uint32_t i = 0; i < s; i++) put_word(&img, h + 4 * i, (i % 2) ? 1 : n + 100);
  auto cat = moro::mo_catalog_from_bytes(img.data(), img.size());
  ASSERT_NE(cat, nullptr);
  bool found;
  find(cat.get(), "missing", &found);
  EXPECT_FALSE(found);
}

// A file with a header and one system-dependent string, laid out by hand.
std::string sysdep_image(const char *segment_name, uint32_t segment_ref) {
  mo_test::builder w;
  const std::string header = "Content-Type: text/plain; charset=UTF-8\n";
  w.word(0x950412de);
  w.word(1);   // minor revision 1
  w.word(1);   // one static string
  w.word(48);  // originals
  w.word(56);  // translations
  w.word(0);   // no hash table
  w.word(64);
  w.word(1);   // one segment
  w.word(64);  // segment table
  w.word(1);   // one system-dependent string
  w.word(72);
  w.word(76);
  // Descriptors at 80 (original) and 100 (translation), 20 bytes each.
  uint32_t pos = 120;
  uint32_t hdr_orig = pos;
  uint32_t hdr_trans = hdr_orig + 1;
  uint32_t name_pos = hdr_trans + header.size() + 1;
  uint32_t orig_static = name_pos + strlen(segment_name) + 1;
  const std::string orig_data("% files\0", 8), trans_data("% Dateien\0", 10);
  uint32_t trans_static = orig_static + orig_data.size();
  std::string &o = w.out;
  w.word(0);
  w.word(hdr_orig);  // 48
  w.word(header.size());
  w.word(hdr_trans);  // 56
  w.word(strlen(segment_name) + 1);
  w.word(name_pos);  // 64: segment table
  w.word(80);        // 72
  w.word(100);       // 76
  w.word(orig_static);
  w.word(1);
  w.word(segment_ref);
  w.word(7);
  w.word(0xffffffff);  // 80
  w.word(trans_static);
  w.word(1);
  w.word(segment_ref);
  w.word(9);
  w.word(0xffffffff);  // 100
  EXPECT_EQ(o.size(), 120u);
  o += '\0';
  o += header;
  o += '\0';
  o += segment_name;
  o += '\0';
  o += orig_data;
  o += trans_data;
  return o;
}

TEST(MoCatalog, InstantiatesSystemDependentStringsForThisPlatform) {
  std::string img = sysdep_image("PRId64", 0);
  auto cat = moro::mo_catalog_from_bytes(img.data(), img.size());
  ASSERT_NE(cat, nullptr);
  bool found;
  EXPECT_EQ(find(cat.get(), "%" PRId64 " files", &found), "%" PRId64 " Dateien");
  EXPECT_TRUE(found);
}

TEST(MoCatalog, SystemDependentStringsThatCannotBeTrusted) {
  // A segment this platform does not know: that string is left out, the
  // rest of the file is used.
  std::string unknown = sysdep_image("NOSUCH", 0);
  auto cat = moro::mo_catalog_from_bytes(unknown.data(), unknown.size());
  ASSERT_NE(cat, nullptr);
  bool found;
  find(cat.get(), "% files", &found);
  EXPECT_FALSE(found);
  find(cat.get(), "", &found);
  EXPECT_TRUE(found);
  // A reference past the segment table makes the whole file suspect.
  std::string bad_ref = sysdep_image("PRId64", 7);
  EXPECT_EQ(moro::mo_catalog_from_bytes(bad_ref.data(), bad_ref.size()), nullptr);
  // Static data running past the end.
  std::string short_file = sysdep_image("PRId64", 0);
  short_file.resize(short_file.size() - 3);
  EXPECT_EQ(moro::mo_catalog_from_bytes(short_file.data(), short_file.size()), nullptr);
}

TEST(MoCatalog, HashMatchesTheCatalogFormat) {
  EXPECT_EQ(moro::mo_hash_string(""), 0u);
  EXPECT_EQ(moro::mo_hash_string("a"), 0x61u);
  EXPECT_EQ(moro::mo_hash_string("ab"), 0x61u * 16 + 0x62);
  // Long strings fold the high nibble back in and stay below 2^28.
  std::string s(40, 'z');
  EXPECT_EQ(moro::mo_hash_string(s.c_str()), mo_test::hash(s));
  EXPECT_LT(moro::mo_hash_string(s.c_str()), 1u << 28);
}

// Hashing side by side gives each string its own hash, whatever the mix of
// lengths (empty ones, long ones that fold, fewer than four at the end).
TEST(MoCatalog, HashOfManyStringsMatchesOneByOne) {
  for (size_t count : {0, 1, 3, 4, 5, 9, 64}) {
    std::vector<std::string> keys;
    for (size_t i = 0; i < count; i++) {
      std::string k;
      for (size_t j = 0; j < (i * 7919) % 53; j++) k += char(0x20 + (i * 31 + j * 17) % 0xdf);
      keys.push_back(k);
    }
    std::vector<uint32_t> got(count, 0xffffffffu);
    moro::mo_hash_strings(
        count, [&](size_t i) { return std::string_view(keys[i]); },
        [&](size_t i) { return &got[i]; });
    for (size_t i = 0; i < count; i++)
      EXPECT_EQ(got[i], moro::mo_hash_string(keys[i].c_str())) << count << " " << i;
  }
}

}  // namespace
