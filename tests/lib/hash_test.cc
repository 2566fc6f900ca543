/*
 * Exercises a hash table that maps byte strings with explicit lengths to pointer values. The tests
 * follow a table from its zeroed state through insertion, lookup, replacement, growth and
 * iteration to destruction. Status results are 0 for success and nonzero for failure, while
 * insertion returns the stored key or null. Iteration is driven by a position pointer that the
 * caller starts at null.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "lib/hash.h"

// Small integers are carried in the pointer values themselves, so the tests have no value memory
// to allocate or release.
static void *val(long v) { return reinterpret_cast<void *>(v); }
static long num(void *p) { return reinterpret_cast<long>(p); }

TEST(HashTable, NeverInitialisedHasNoBuckets) {
  // Static storage is zeroed before use, so lookup and iteration must cope with a null bucket
  // array and report that nothing is there.
  static hash_table t;  // static storage, as callers keep them
  EXPECT_EQ(t.table, nullptr);
  void *v;
  EXPECT_NE(hash_find_entry(&t, "a", 1, &v), 0);
  void *pos = nullptr;
  const void *k;
  size_t len;
  EXPECT_NE(hash_iterate(&t, &pos, &k, &len, &v), 0);
}

TEST(HashTable, InsertFindAndReplace) {
  hash_table t;
  ASSERT_EQ(hash_init(&t, 10), 0);
  char key[] = "keyword";
  const void *copy = hash_insert_entry(&t, key, 7, val(1));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, static_cast<const void *>(key));  // the table keeps its own copy
  // Changing the caller's buffer after insertion shows that later lookups depend only on the
  // table's copy.
  key[0] = 'X';
  void *v = nullptr;
  ASSERT_EQ(hash_find_entry(&t, "keyword", 7, &v), 0);
  EXPECT_EQ(num(v), 1);
  // Present already: null, nothing changes.
  EXPECT_EQ(hash_insert_entry(&t, "keyword", 7, val(2)), nullptr);
  hash_find_entry(&t, "keyword", 7, &v);
  EXPECT_EQ(num(v), 1);
  // A prefix or extension is another key.
  EXPECT_NE(hash_find_entry(&t, "keywor", 6, &v), 0);
  // Length 8 takes in the literal's terminating NUL, so the read stays inside the literal while
  // the key differs.
  EXPECT_NE(hash_find_entry(&t, "keyword", 8, &v), 0);
  // Setting a value replaces it for a present key and inserts an absent one, which is why two
  // entries are counted below.
  EXPECT_EQ(hash_set_value(&t, "keyword", 7, val(3)), 0);
  EXPECT_EQ(hash_set_value(&t, "other", 5, val(4)), 0);
  hash_find_entry(&t, "keyword", 7, &v);
  EXPECT_EQ(num(v), 3);
  hash_find_entry(&t, "other", 5, &v);
  EXPECT_EQ(num(v), 4);
  EXPECT_EQ(t.filled, 2u);
  hash_destroy(&t);
  EXPECT_EQ(t.table, nullptr);
}

TEST(HashTable, KeysAreByteStringsWithLength) {
  hash_table t;
  hash_init(&t, 4);
  // These two keys differ only after an embedded NUL. Treating them as C strings would merge both
  // into "a", which must stay absent.
  ASSERT_NE(hash_insert_entry(&t, "a\0b", 3, val(1)), nullptr);
  ASSERT_NE(hash_insert_entry(&t, "a\0c", 3, val(2)), nullptr);
  ASSERT_NE(hash_insert_entry(&t, "", 0, val(3)), nullptr);
  void *v;
  ASSERT_EQ(hash_find_entry(&t, "a\0c", 3, &v), 0);
  EXPECT_EQ(num(v), 2);
  ASSERT_EQ(hash_find_entry(&t, "", 0, &v), 0);
  EXPECT_EQ(num(v), 3);
  EXPECT_NE(hash_find_entry(&t, "a", 1, &v), 0);
  hash_destroy(&t);
}

TEST(HashTable, GrowsFarBeyondItsInitialSizeKeepingOrder) {
  hash_table t;
  // Starting at size 1 forces the table to grow many times during the 100000 insertions, and
  // entries must survive each move.
  hash_init(&t, 1);
  const long n = 100000;
  for (long i = 0; i < n; i++) {
    std::string k = "msg" + std::to_string(i);
    ASSERT_NE(hash_insert_entry(&t, k.data(), k.size(), val(i)), nullptr) << i;
  }
  EXPECT_EQ(t.filled, (unsigned long)n);
  EXPECT_GT(t.size, (unsigned long)n);
  for (long i = 0; i < n; i += 7) {
    std::string k = "msg" + std::to_string(i);
    void *v;
    ASSERT_EQ(hash_find_entry(&t, k.data(), k.size(), &v), 0) << i;
    EXPECT_EQ(num(v), i);
  }
  // Iteration gives every entry once, in insertion order.
  void *pos = nullptr;
  const void *key;
  size_t len;
  void *v;
  long expected = 0;
  while (hash_iterate(&t, &pos, &key, &len, &v) == 0) {
    // The values were inserted as 0, 1, 2 and so on, so a running counter detects a skipped,
    // repeated or reordered entry.
    ASSERT_EQ(num(v), expected);
    ASSERT_EQ(std::string(static_cast<const char *>(key), len), "msg" + std::to_string(expected));
    expected++;
  }
  EXPECT_EQ(expected, n);
  hash_destroy(&t);
}

TEST(HashTable, IterateModifyReplacesValues) {
  hash_table t;
  hash_init(&t, 8);
  for (long i = 0; i < 20; i++) {
    std::string k(1, (char)('a' + i));
    hash_insert_entry(&t, k.data(), 1, val(i));
  }
  void *pos = nullptr;
  const void *key;
  size_t len;
  // The slot points at the value held in the table, so writing through it changes what later
  // lookups return. Key "e" was inserted with 4 and becomes 40.
  void **slot;
  while (hash_iterate_modify(&t, &pos, &key, &len, &slot) == 0) *slot = val(num(*slot) * 10);
  void *v;
  hash_find_entry(&t, "e", 1, &v);
  EXPECT_EQ(num(v), 40);
  hash_destroy(&t);
}

TEST(HashTable, ConcurrentReaders) {
  hash_table t;
  hash_init(&t, 100);
  for (long i = 0; i < 5000; i++) {
    std::string k = std::to_string(i);
    hash_insert_entry(&t, k.data(), k.size(), val(i));
  }
  std::vector<std::thread> threads;
  // Each thread increments only its own element, so the counters need no lock. They are read after
  // all threads are joined, and the table is filled before the first one starts.
  std::vector<int> bad(4, 0);
  for (int th = 0; th < 4; th++)
    threads.emplace_back([&, th] {
      for (long i = 0; i < 5000; i++) {
        std::string k = std::to_string(i);
        void *v;
        if (hash_find_entry(&t, k.data(), k.size(), &v) != 0 || num(v) != i) bad[th]++;
      }
    });
  for (auto &th : threads) th.join();
  for (int b : bad) EXPECT_EQ(b, 0);
  hash_destroy(&t);
}

TEST(HashTable, NextPrime) {
  struct {
    // A seed that is already prime is returned unchanged (13 gives 13); otherwise the next larger
    // prime is returned (14 gives 17).
    unsigned long seed, prime;
  } cases[] = {{0, 2},   {2, 2},   {3, 3},         {4, 5},         {8, 11},
               {13, 13}, {14, 17}, {65521, 65521}, {65522, 65537}, {1000000, 1000003}};
  for (auto &c : cases) EXPECT_EQ(next_prime(c.seed), c.prime) << c.seed;
}
