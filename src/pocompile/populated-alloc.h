#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include <sys/mman.h>

// An allocator for the compiler's large tables, which are filled from end
// to end right after they are made: their pages are mapped in one go
// instead of a fault for each page as it is first written.  Small ones
// come from the heap as usual.
template <typename T>
struct populated_allocator {
  using value_type = T;
  static constexpr size_t threshold = size_t(64) << 10;

  populated_allocator() = default;
  template <typename U>
  populated_allocator(const populated_allocator<U> &) {}

  T *allocate(size_t n) {
    size_t bytes = n * sizeof(T);
    if (bytes < threshold) return std::allocator<T>().allocate(n);
    void *m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T *>(m);
  }
  void deallocate(T *p, size_t n) {
    size_t bytes = n * sizeof(T);
    if (bytes < threshold)
      std::allocator<T>().deallocate(p, n);
    else
      munmap(p, bytes);
  }
  // Elements made without a value are left as they come: every table of
  // the compiler is filled before it is read, and its pages come zeroed
  // from the kernel, so zeroing them again is a pass over memory for
  // nothing.  An explicit value (a table that must start empty) is still
  // written.
  template <typename U>
  void construct(U *p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void *>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U *p, Args &&...args) {
    ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  bool operator==(const populated_allocator<U> &) const {
    return true;
  }
};

template <typename T>
using populated_vector = std::vector<T, populated_allocator<T>>;
