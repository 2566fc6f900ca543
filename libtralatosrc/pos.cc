#include "libtralatosrc/pos.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>
#include <ostream>

constinit const std::string interned_name::empty_;
constinit const interned_name::entry interned_name::empty_entry_{&interned_name::empty_, 0, {0}};

namespace {
using entry = interned_name::entry;

inline size_t name_hash(std::string_view s) { return std::hash<std::string_view>()(s); }

struct name_slot {
  size_t hash = 0;
  std::atomic<const entry *> e{nullptr};  // null: empty
};

// Open addressing over name slots.  Lookups take no lock: a slot is filled
// once, its entry published last, and a table that grows is replaced by a
// larger copy while the old one stays readable.  Only additions lock, and a
// lookup that misses looks again under the lock, in the current table.
struct name_table {
  size_t mask;
  name_slot *slots;
  const name_table *previous;  // kept, and reachable, for lookups still in it
  name_table(size_t n, const name_table *before)
      : mask(n - 1), slots(new name_slot[n]), previous(before) {}
};

// The entries are packed into large blocks in the order the names come:
// a catalog cites thousands of files in no particular order, and lookups
// that wander over a few packed pages instead of the whole heap spare the
// cache and the address translation.
struct entry_arena {
  static constexpr size_t block_size = 64 * 1024;
  char *next = nullptr;
  size_t left = 0;
  void *previous_block = nullptr;  // each block starts with the previous one's address

  entry *allocate(std::string_view s) {
    size_t need =
        (offsetof(entry, chars) + s.size() + 1 + alignof(entry) - 1) & ~(alignof(entry) - 1);
    if (need > left) {
      size_t size = std::max(block_size, need + sizeof(void *));
      char *block = static_cast<char *>(::operator new(size));
      *reinterpret_cast<void **>(block) = previous_block;
      previous_block = block;
      next = block + sizeof(void *);
      left = size - sizeof(void *);
    }
    entry *e = reinterpret_cast<entry *>(next);
    next += need;
    left -= need;
    e->full = new std::string(s);
    e->size = s.size();
    memcpy(static_cast<char *>(e->chars), s.data(), s.size());
    char *chars = e->chars;
    chars[s.size()] = 0;
    return e;
  }
};

struct name_pool {
  std::mutex lock;
  std::atomic<name_table *> table{new name_table(4096, nullptr)};
  size_t used = 0;    // under the lock
  entry_arena arena;  // under the lock

  static const entry *find(const name_table *t, std::string_view s, size_t h) {
    for (size_t i = h & t->mask;; i = (i + 1) & t->mask) {
      const name_slot &slot = t->slots[i];
      const entry *e = slot.e.load(std::memory_order_acquire);
      if (e == nullptr) return nullptr;
      if (slot.hash == h && e->size == s.size() && memcmp(e->chars, s.data(), s.size()) == 0)
        return e;
    }
  }
  static void place(name_table *t, size_t h, const entry *e) {
    size_t i = h & t->mask;
    while (t->slots[i].e.load(std::memory_order_relaxed) != nullptr) i = (i + 1) & t->mask;
    t->slots[i].hash = h;
    t->slots[i].e.store(e, std::memory_order_release);
  }

  const entry *intern(std::string_view s, size_t h) {
    if (const entry *found = find(table.load(std::memory_order_acquire), s, h)) return found;
    std::lock_guard<std::mutex> guard(lock);
    name_table *t = table.load(std::memory_order_relaxed);
    if (const entry *found = find(t, s, h)) return found;
    const entry *e = arena.allocate(s);
    if ((used + 1) * 2 > t->mask + 1) {
      name_table *bigger = new name_table((t->mask + 1) * 2, t);
      for (size_t i = 0; i <= t->mask; i++)
        if (const entry *old = t->slots[i].e.load(std::memory_order_relaxed))
          place(bigger, t->slots[i].hash, old);
      table.store(bigger, std::memory_order_release);
      t = bigger;
    }
    place(t, h, e);
    used++;
    return e;
  }
};
// Allocated once and never destroyed, like the names it holds: handles in
// static objects may still be read while the program exits.
name_pool &pool() {
  static name_pool *p = new name_pool;
  return *p;
}
}  // namespace

const interned_name::entry *interned_name::intern(std::string_view s) {
  if (s.empty()) return &empty_entry_;
  return pool().intern(s, name_hash(s));
}

std::ostream &operator<<(std::ostream &out, const interned_name &name) { return out << name.str(); }
