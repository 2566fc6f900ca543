// Scratch blocks for temporary arrays whose size is known only at run time:
// small ones live in the caller's stack frame, large ones on the heap.
// Every block is released with freea() exactly once before the function that
// obtained it returns; freea() tells the two kinds apart by itself.
#ifndef TRALATOLIB_MALLOCA_H
#define TRALATOLIB_MALLOCA_H

#include <alloca.h>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Requests below this many bytes are served from the stack.
enum { MALLOCA_STACK_LIMIT = 4016 };

// Heap scratch block of N usable bytes; null when N is too large or memory
// is exhausted.
void *mmalloca(size_t n);
// The same, ending the program with "memory exhausted" instead of null.
void *xmmalloca(size_t n);
// Releases a block from malloca, xmalloca, mmalloca or xmmalloca; null and
// stack blocks are left alone.
void freea(void *p);

// Stack block header: the word before the user pointer is set to a value
// that never equals the heap marker, so freea() never reads stack garbage
// that happens to look like a heap block.
inline void *malloca_stack_block(void *raw) {
  char *user = static_cast<char *>(raw) + 16;
  uint32_t plain = 0;
  memcpy(user - sizeof plain, &plain, sizeof plain);
  return user;
}

// These expand in the calling function, whose frame holds the stack block.
#define malloca(N)                                                            \
  ((N) < MALLOCA_STACK_LIMIT                                                  \
       ? malloca_stack_block(alloca((((size_t)(N)) + 16 + 15) & ~(size_t)15)) \
       : mmalloca(N))
#define xmalloca(N)                                                           \
  ((N) < MALLOCA_STACK_LIMIT                                                  \
       ? malloca_stack_block(alloca((((size_t)(N)) + 16 + 15) & ~(size_t)15)) \
       : xmmalloca(N))

#endif
