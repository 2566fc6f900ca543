// How many threads a parallel loop is worth.
#ifndef LIB_THREADS_FOR_H
#define LIB_THREADS_FOR_H

#include <omp.h>

#include <algorithm>
#include <cstddef>

// Threads for a loop of N items of which one thread handles PER_THREAD in the
// time it takes to start another: fewer items are not worth a thread.  At
// least one, at most what the OpenMP settings allow.
inline int threads_for(size_t n, size_t per_thread) {
  size_t want = std::max<size_t>(1, n / per_thread);
  return (int)std::min<size_t>(want, (size_t)omp_get_max_threads());
}

#endif
