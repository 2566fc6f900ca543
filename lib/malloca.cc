#include "lib/malloca.h"

#include <cstdlib>
#include <mutex>

#include "lib/xalloc.h"

static const uint32_t heap_magic = 0x1415fb4a;
enum { header_size = 16, bucket_count = 257 };

// Live heap blocks, chained per bucket of (user pointer mod 257); the first
// word of each allocation links to the next user pointer of its chain.
void *mmalloca_results[bucket_count];
// Scratch blocks are meant for one thread at a time; the lock keeps the
// chains intact should a helper that uses them ever run on several.
static std::mutex chains_lock;

static void *&link_of(void *user) {
  return *reinterpret_cast<void **>(static_cast<char *>(user) - header_size);
}

void *mmalloca(size_t n) {
  if (n > SIZE_MAX - header_size) return nullptr;
  char *mem = static_cast<char *>(malloc(n + header_size));
  if (mem == nullptr) return nullptr;
  char *user = mem + header_size;
  memcpy(user - sizeof heap_magic, &heap_magic, sizeof heap_magic);
  size_t k = reinterpret_cast<uintptr_t>(user) % bucket_count;
  std::lock_guard<std::mutex> guard(chains_lock);
  link_of(user) = mmalloca_results[k];
  mmalloca_results[k] = user;
  return user;
}

void *xmmalloca(size_t n) {
  void *p = mmalloca(n);
  if (p == nullptr) xalloc_die();
  return p;
}

void freea(void *p) {
  if (p == nullptr) return;
  uint32_t word;
  memcpy(&word, static_cast<char *>(p) - sizeof word, sizeof word);
  if (word != heap_magic) return;
  size_t k = reinterpret_cast<uintptr_t>(p) % bucket_count;
  std::lock_guard<std::mutex> guard(chains_lock);
  // Only a block found in its chain is ours: a stack block whose header
  // bytes happen to match is never in a chain.
  for (void **ref = &mmalloca_results[k]; *ref != nullptr; ref = &link_of(*ref)) {
    if (*ref == p) {
      *ref = link_of(p);
      free(static_cast<char *>(p) - header_size);
      return;
    }
  }
}
