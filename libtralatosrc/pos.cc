#include "libtralatosrc/pos.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <ostream>

constinit const std::string interned_name::empty_;

namespace {
inline size_t name_hash(std::string_view s) { return std::hash<std::string_view>()(s); }

// A slot keeps the length and the characters' address beside the name, so
// that a lookup reads the characters alone and not the string object that
// leads to them: names are looked up in no particular order (a catalog
// cites thousands of files), and every cache miss counts.
struct name_slot {
  size_t hash = 0;
  size_t size = 0;
  const char *chars = nullptr;
  std::atomic<const std::string *> name{nullptr};  // null: empty
};

// Open addressing over name slots.  Lookups take no lock: a slot is filled
// once, its name published last, and a table that grows is replaced by a
// larger copy while the old one stays readable.  Only additions lock, and a
// lookup that misses looks again under the lock, in the current table.
struct name_table {
  size_t mask;
  name_slot *slots;
  const name_table *previous;  // kept, and reachable, for lookups still in it
  name_table(size_t n, const name_table *before)
      : mask(n - 1), slots(new name_slot[n]), previous(before) {}
};

struct name_pool {
  std::mutex lock;
  std::atomic<name_table *> table{new name_table(4096, nullptr)};
  size_t used = 0;  // under the lock

  static const std::string *find(const name_table *t, std::string_view s, size_t h) {
    for (size_t i = h & t->mask;; i = (i + 1) & t->mask) {
      const name_slot &slot = t->slots[i];
      const std::string *name = slot.name.load(std::memory_order_acquire);
      if (name == nullptr) return nullptr;
      if (slot.hash == h && slot.size == s.size() && memcmp(slot.chars, s.data(), s.size()) == 0)
        return name;
    }
  }
  static void place(name_table *t, size_t h, const std::string *name) {
    size_t i = h & t->mask;
    while (t->slots[i].name.load(std::memory_order_relaxed) != nullptr) i = (i + 1) & t->mask;
    name_slot &slot = t->slots[i];
    slot.hash = h;
    slot.size = name->size();
    slot.chars = name->data();
    slot.name.store(name, std::memory_order_release);
  }

  const std::string *intern(std::string_view s, size_t h) {
    if (const std::string *found = find(table.load(std::memory_order_acquire), s, h)) return found;
    std::lock_guard<std::mutex> guard(lock);
    name_table *t = table.load(std::memory_order_relaxed);
    if (const std::string *found = find(t, s, h)) return found;
    const std::string *name = new std::string(s);
    if ((used + 1) * 2 > t->mask + 1) {
      // The old table is never freed: lookups may still be reading it.
      name_table *bigger = new name_table((t->mask + 1) * 2, t);
      for (size_t i = 0; i <= t->mask; i++)
        if (const std::string *n = t->slots[i].name.load(std::memory_order_relaxed))
          place(bigger, t->slots[i].hash, n);
      table.store(bigger, std::memory_order_release);
      t = bigger;
    }
    place(t, h, name);
    used++;
    return name;
  }
};
// Allocated once and never destroyed, like the names it holds: handles in
// static objects may still be read while the program exits.
name_pool &pool() {
  static name_pool *p = new name_pool;
  return *p;
}
}  // namespace

const std::string *interned_name::intern(std::string_view s) {
  if (s.empty()) return &empty_;
  return pool().intern(s, name_hash(s));
}

std::ostream &operator<<(std::ostream &out, const interned_name &name) { return out << name.str(); }
