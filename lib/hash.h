// A caller-owned hash table from byte strings (given with their length) to
// untyped values.  The record may live in static storage: a table that was
// never initialised has a null bucket array (table == nullptr).  The table
// grows as entries are added; iteration gives the entries in insertion
// order.  Lookups do not modify the table, so any number of threads may
// look up concurrently while nobody inserts.
#ifndef TRALATOLIB_HASH_H
#define TRALATOLIB_HASH_H

#include <cstddef>

#include "lib/obstack.h"

struct hash_entry;

struct hash_table {
  unsigned long size;       // number of buckets (a prime)
  unsigned long filled;     // number of entries
  hash_entry *first;        // the most recently inserted entry; its next is the oldest
  hash_entry *table;        // bucket array; null until hash_init
  struct obstack mem_pool;  // the table's copies of the keys
};

// Makes an empty table with room for about INIT_SIZE entries before it
// grows.  0, or -1 when INIT_SIZE is absurdly large.
int hash_init(hash_table *htab, unsigned long init_size);
// Frees the buckets and the key copies, not the values.  0.
int hash_destroy(hash_table *htab);
// Adds KEY with DATA unless KEY is present: the table's copy of the key,
// or null when the key was already there (nothing changes then).
const void *hash_insert_entry(hash_table *htab, const void *key, size_t keylen, void *data);
// Inserts KEY or replaces its value.  0.
int hash_set_value(hash_table *htab, const void *key, size_t keylen, void *data);
// 0 and *RESULT = the value when KEY is present, else -1.
int hash_find_entry(const hash_table *htab, const void *key, size_t keylen, void **result);
// Walks the entries: *PTR starts null; 0 per entry with its key, length and
// value, -1 after the last.
int hash_iterate(const hash_table *htab, void **ptr, const void **key, size_t *keylen, void **data);
// The same, giving the address of each entry's value so that the caller
// can replace it.
int hash_iterate_modify(hash_table *htab, void **ptr, const void **key, size_t *keylen,
                        void ***datap);

// The smallest prime at or above SEED (2 for seeds below 2).
unsigned long next_prime(unsigned long seed);

#endif
