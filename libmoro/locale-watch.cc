// The program's locale changes only through setlocale.  This library
// defines setlocale itself, counts the calls that can change something and
// hands each on to the C library's.  Whether the process's calls reach this
// definition depends on how it was linked and loaded (an executable that
// does not export it, a library loaded after the program bound its calls,
// another definition first in the search order), so the count is trusted
// only once the dynamic linker is seen to resolve the name to it; otherwise
// lookups keep copying the locale.
#include "libmoro/locale-watch.h"

#include <dlfcn.h>

namespace moro {

std::atomic<uint64_t> program_locale_generation{1};

namespace {

using setlocale_fn = char *(*)(int, const char *);

std::atomic<setlocale_fn> next_setlocale{nullptr};

setlocale_fn resolve_next() {
  setlocale_fn f = next_setlocale.load(std::memory_order_acquire);
  if (f == nullptr) {
    f = reinterpret_cast<setlocale_fn>(dlsym(RTLD_NEXT, "setlocale"));
    next_setlocale.store(f, std::memory_order_release);
  }
  return f;
}

}  // namespace

}  // namespace moro

extern "C" __attribute__((visibility("hidden"))) char *tralato_moro_setlocale(
    int category, const char *locale) noexcept {
  moro::setlocale_fn next = moro::resolve_next();
  if (next == nullptr) return nullptr;
  char *result = next(category, locale);
  if (locale != nullptr) moro::program_locale_generation.fetch_add(1, std::memory_order_release);
  return result;
}

// Weak, so that a fully static program, whose C library brings its own,
// links and simply goes unwatched, as does one where another definition wins.
extern "C" char *setlocale(int category, const char *locale) noexcept
    __attribute__((weak, visibility("default"), alias("tralato_moro_setlocale")));

namespace moro {

bool program_locale_watched() {
  // 0: not known yet, 1: watched, 2: not watched.
  static std::atomic<int> state{0};
  int s = state.load(std::memory_order_acquire);
  if (s == 0) {
    void *found = dlsym(RTLD_DEFAULT, "setlocale");
    s = found == reinterpret_cast<void *>(&tralato_moro_setlocale) && resolve_next() != nullptr ? 1
                                                                                                : 2;
    state.store(s, std::memory_order_release);
  }
  return s == 1;
}

}  // namespace moro
