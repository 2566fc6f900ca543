/*
 * Stores entries in an open-addressed bucket array and threads them on a circular list that
 * records insertion order. Insertions hash the key, let lookup pick a bucket, copy the key into
 * the obstack, fill the bucket and then grow the array if it is too full. Growing moves the
 * entries but not the key copies, so key pointers last until hash_destroy while entry pointers do
 * not. Finding and iterating only read the table.
 */
#include "lib/hash.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "lib/xalloc.h"

// The next pointers lead into the same bucket array, so they have to be rebuilt whenever the array
// is replaced.
struct hash_entry {
  unsigned long used;  // the key's hash value; 0 for a free bucket
  const void *key;
  size_t keylen;
  void *data;
  hash_entry *next;  // insertion order ring
};

static bool is_prime(unsigned long candidate) {
  if (candidate < 2) return false;
  if (candidate < 4) return true;
  if (candidate % 2 == 0) return false;
  // Comparing with the quotient rather than squaring div avoids overflow for large candidates.
  for (unsigned long div = 3; div <= candidate / div; div += 2)
    if (candidate % div == 0) return false;
  return true;
}

unsigned long next_prime(unsigned long seed) {
  if (seed <= 2) return 2;
  seed |= 1;
  while (!is_prime(seed)) {
    if (seed > ULONG_MAX - 2) return seed;  // nothing larger fits
    seed += 2;
  }
  return seed;
}

static unsigned long compute_hashval(const void *key, size_t keylen) {
  // FNV-1a, 64 bits.
  uint64_t h = 0xcbf29ce484222325ull;
  const unsigned char *p = static_cast<const unsigned char *>(key);
  for (size_t i = 0; i < keylen; i++) {
    h ^= p[i];
    h *= 0x100000001b3ull;
  }
  h ^= h >> 29;
  unsigned long v = (unsigned long)h;
  // Zero marks a free bucket, so a key that hashes to 0 gets the largest value instead.
  return v != 0 ? v : ~0UL;
}

int hash_init(hash_table *htab, unsigned long init_size) {
  // Keep the load factor below 3/4 right from the start.
  if (init_size > (ULONG_MAX / sizeof(hash_entry)) / 2) return -1;
  // For 100 entries this asks for 100 + 33 + 1 = 134, and the next prime is 137.
  unsigned long size = next_prime(init_size < 3 ? 3 : init_size + init_size / 3 + 1);
  htab->size = size;
  htab->filled = 0;
  htab->first = nullptr;
  // One extra element because buckets are numbered from 1 and element 0 stays unused; the zero
  // fill marks them all as free.
  htab->table = static_cast<hash_entry *>(xcalloc(size + 1, sizeof(hash_entry)));
  obstack_init(&htab->mem_pool);
  return 0;
}

int hash_destroy(hash_table *htab) {
  // The null array makes a second destroy do nothing here, and lets a later insertion start the
  // table afresh.
  if (htab->table != nullptr) {
    free(htab->table);
    htab->table = nullptr;
    obstack_free(&htab->mem_pool, nullptr);
  }
  htab->size = 0;
  htab->filled = 0;
  htab->first = nullptr;
  return 0;
}

// The bucket index for KEY: its own bucket when present, else the free
// bucket where it belongs.  Open addressing with double hashing; buckets
// are numbered 1..size.
static size_t lookup(const hash_table *htab, const void *key, size_t keylen, unsigned long hval) {
  unsigned long hash = 1 + hval % htab->size;
  hash_entry *table = htab->table;
  if (table[hash].used == 0) return hash;
  if (table[hash].used == hval && table[hash].keylen == keylen &&
      memcmp(table[hash].key, key, keylen) == 0)
    return hash;
  // The step lies in 1..size-2 and size is prime, so the probe reaches every bucket before
  // repeating. The loop ends only because grow_if_needed keeps some bucket free.
  unsigned long second = 1 + hval % (htab->size - 2);
  for (;;) {
    // Wraps around within 1..size: with size 7, bucket 2 and step 3 give 7 + 2 - 3 = 6.
    if (hash <= second)
      hash = htab->size + hash - second;
    else
      hash -= second;
    if (table[hash].used == 0) return hash;
    if (table[hash].used == hval && table[hash].keylen == keylen &&
        memcmp(table[hash].key, key, keylen) == 0)
      return hash;
  }
}

// Closes the ring behind the newest entry: after A, B and C, first is C, C leads to A, and A to B.
// Both appending and finding the oldest entry thus take constant time.
static void link_entry(hash_table *htab, hash_entry *e) {
  if (htab->first == nullptr) {
    e->next = e;
  } else {
    e->next = htab->first->next;
    htab->first->next = e;
  }
  htab->first = e;
}

// IDX must be the free bucket that lookup returned for this key, with no insertion in between.
static void insert_at(hash_table *htab, size_t idx, const void *keycopy, size_t keylen,
                      unsigned long hval, void *data) {
  hash_entry *e = &htab->table[idx];
  e->used = hval;
  e->key = keycopy;
  e->keylen = keylen;
  e->data = data;
  link_entry(htab, e);
  htab->filled++;
}

// Rehashes into a table about twice as large, reusing the stored hash values and the key copies.
// The old array is freed last because the walk still follows its ring.
static void resize(hash_table *htab) {
  unsigned long old_size = htab->size;
  hash_entry *old_table = htab->table;
  hash_entry *old_first = htab->first;
  if (old_size > (ULONG_MAX / sizeof(hash_entry)) / 2 - 1) xalloc_die();
  htab->size = next_prime(old_size * 2);
  htab->filled = 0;
  htab->first = nullptr;
  htab->table = static_cast<hash_entry *>(xcalloc(htab->size + 1, sizeof(hash_entry)));
  if (old_first != nullptr) {
    // Re-insert oldest first, so that the insertion order survives.
    hash_entry *e = old_first;
    do {
      e = e->next;
      size_t idx = lookup(htab, e->key, e->keylen, e->used);
      insert_at(htab, idx, e->key, e->keylen, e->used, e->data);
    } while (e != old_first);
  }
  free(old_table);
}

static void grow_if_needed(hash_table *htab) {
  // Integer form of a load above 3/4: with 137 buckets, the 103rd entry triggers it, as 10300 >
  // 10275.
  if (100 * htab->filled > 75 * htab->size) resize(htab);
}

// Inserting into a table that was never initialised starts it.
static void ensure_init(hash_table *htab) {
  if (htab->table == nullptr) hash_init(htab, 100);
}

const void *hash_insert_entry(hash_table *htab, const void *key, size_t keylen, void *data) {
  ensure_init(htab);
  unsigned long hval = compute_hashval(key, keylen);
  size_t idx = lookup(htab, key, keylen, hval);
  if (htab->table[idx].used != 0) return nullptr;
  // An empty key still copies one byte, so KEY must point to readable memory even when keylen is
  // 0.
  const void *keycopy = obstack_copy(&htab->mem_pool, key, keylen == 0 ? 1 : keylen);
  insert_at(htab, idx, keycopy, keylen, hval, data);
  grow_if_needed(htab);
  return keycopy;
}

int hash_set_value(hash_table *htab, const void *key, size_t keylen, void *data) {
  ensure_init(htab);
  unsigned long hval = compute_hashval(key, keylen);
  size_t idx = lookup(htab, key, keylen, hval);
  if (htab->table[idx].used != 0) {
    htab->table[idx].data = data;
    return 0;
  }
  const void *keycopy = obstack_copy(&htab->mem_pool, key, keylen == 0 ? 1 : keylen);
  insert_at(htab, idx, keycopy, keylen, hval, data);
  grow_if_needed(htab);
  return 0;
}

int hash_find_entry(const hash_table *htab, const void *key, size_t keylen, void **result) {
  if (htab->table == nullptr) return -1;
  size_t idx = lookup(htab, key, keylen, compute_hashval(key, keylen));
  if (htab->table[idx].used == 0) return -1;
  *result = htab->table[idx].data;
  return 0;
}

// Moves the cursor from the oldest entry to the newest, where it stops and stays. The cursor
// points into the bucket array, so an insertion that grows the table during a walk invalidates it.
static hash_entry *step(const hash_table *htab, void **ptr) {
  hash_entry *cur = static_cast<hash_entry *>(*ptr);
  if (cur == nullptr) {
    if (htab->first == nullptr) return nullptr;
    cur = htab->first->next;
  } else {
    if (cur == htab->first) return nullptr;
    cur = cur->next;
  }
  *ptr = cur;
  return cur;
}

int hash_iterate(const hash_table *htab, void **ptr, const void **key, size_t *keylen,
                 void **data) {
  hash_entry *e = step(htab, ptr);
  if (e == nullptr) return -1;
  *key = e->key;
  *keylen = e->keylen;
  *data = e->data;
  return 0;
}

int hash_iterate_modify(hash_table *htab, void **ptr, const void **key, size_t *keylen,
                        void ***datap) {
  hash_entry *e = step(htab, ptr);
  if (e == nullptr) return -1;
  *key = e->key;
  *keylen = e->keylen;
  *datap = &e->data;
  return 0;
}
