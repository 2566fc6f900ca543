#include "libtralatosrc/pos.h"

#include <mutex>
#include <ostream>
#include <vector>

constinit const std::string interned_name::empty_;

namespace {
inline size_t name_hash(std::string_view s) { return std::hash<std::string_view>()(s); }

// Open addressing over (hash, name) slots; a name's hash is computed once
// per interning, by the caller.
struct name_pool {
  struct slot {
    size_t hash;
    const std::string *name;  // null: empty
  };
  std::mutex lock;
  std::vector<slot> slots = std::vector<slot>(1024, slot{0, nullptr});
  size_t used = 0;

  const std::string *find_or_add(std::string_view s, size_t h) {
    size_t mask = slots.size() - 1;
    size_t i = h & mask;
    for (; slots[i].name != nullptr; i = (i + 1) & mask)
      if (slots[i].hash == h && *slots[i].name == s) return slots[i].name;
    const std::string *name = new std::string(s);
    slots[i] = slot{h, name};
    if (++used * 2 > slots.size()) grow();
    return name;
  }
  void grow() {
    std::vector<slot> old = std::move(slots);
    slots.assign(old.size() * 2, slot{0, nullptr});
    size_t mask = slots.size() - 1;
    for (const slot &o : old)
      if (o.name != nullptr) {
        size_t i = o.hash & mask;
        while (slots[i].name != nullptr) i = (i + 1) & mask;
        slots[i] = o;
      }
  }
};
// Allocated once and never destroyed, like the names it holds: handles in
// static objects may still be read while the program exits.
name_pool &pool() {
  static name_pool *p = new name_pool;
  return *p;
}

// Readers intern the same names over and over (the catalog's own name, the
// files of its references), so each thread remembers recent hits and takes
// the pool's lock only for names it has not met lately.
struct recent_slot {
  size_t hash = 0;
  const std::string *name = nullptr;
};
constexpr size_t recent_slots = 1024;
thread_local recent_slot recent[recent_slots];
}  // namespace

const std::string *interned_name::intern(std::string_view s) {
  if (s.empty()) return &empty_;
  size_t h = name_hash(s);
  recent_slot &slot = recent[h % recent_slots];
  if (slot.name != nullptr && slot.hash == h && *slot.name == s) return slot.name;
  name_pool &p = pool();
  const std::string *result;
  {
    std::lock_guard<std::mutex> guard(p.lock);
    result = p.find_or_add(s, h);
  }
  slot.hash = h;
  slot.name = result;
  return result;
}

std::ostream &operator<<(std::ostream &out, const interned_name &name) { return out << name.str(); }
