// Growable pools of objects (the C library's obstacks), with the checked
// allocator as chunk allocator, so a pool never fails for lack of memory.
#ifndef TRALATOLIB_OBSTACK_H
#define TRALATOLIB_OBSTACK_H
#include <cstdlib>
#include <obstack.h>
#include "lib/xalloc.h"
#ifndef obstack_chunk_alloc
#define obstack_chunk_alloc xmalloc
#endif
#ifndef obstack_chunk_free
#define obstack_chunk_free free
#endif
#endif
