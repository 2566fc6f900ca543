/*
 * Finds the last path component in one scan; the result points into NAME.
 */
#include "lib/basename.h"

const char *kvo_basename(const char *name) {
  const char *base = name;
  bool all_slashes = true;
  for (const char *p = name; *p != '\0'; p++) {
    if (*p == '/')
      base = p + 1;
    else
      all_slashes = false;
  }
  // For "//" base is at the terminator; step back onto the last slash.
  if (*base == '\0' && *name == '/' && all_slashes) base--;
  return base;
}
