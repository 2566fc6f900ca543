// Growable pools of objects (the C library's obstacks), with the checked
// allocator as chunk allocator, so a pool never fails for lack of memory.
#ifndef TRALATOLIB_OBSTACK_H
#define TRALATOLIB_OBSTACK_H
#include <cstdlib>
#include <obstack.h>
// The C library aligns a new object by adding an offset to a null pointer,
// which is undefined behaviour; aligning against the object's base gives the
// same address, as every object base is itself aligned.
#if defined __PTR_ALIGN && defined __BPTR_ALIGN
#undef __PTR_ALIGN
#define __PTR_ALIGN(B, P, A) __BPTR_ALIGN(B, P, A)
#endif
#include "lib/xalloc.h"
#ifndef obstack_chunk_alloc
#define obstack_chunk_alloc xmalloc
#endif
#ifndef obstack_chunk_free
#define obstack_chunk_free free
#endif
#endif
