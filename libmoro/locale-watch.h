// Notice of changes to the program's locale, so that a lookup from one of
// several threads need not copy the locale to learn that it is unchanged.
#ifndef LIBMORO_LOCALE_WATCH_H
#define LIBMORO_LOCALE_WATCH_H

#include <atomic>
#include <cstdint>

namespace moro {

// Counts the calls that may have changed the program's locale; it moves
// after the change is made.  Meaningful only while program_locale_watched().
extern std::atomic<uint64_t> program_locale_generation;

// Whether every setlocale of the process passes through this library's own,
// so that the count above misses no change.
bool program_locale_watched();

}  // namespace moro

#endif
