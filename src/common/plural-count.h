// The number of plural forms a header entry declares.
#ifndef SRC_PLURAL_COUNT_H
#define SRC_PLURAL_COUNT_H

// HEADER_MSGSTR may be null; without a usable Plural-Forms field the
// catalog library's default count is returned.
unsigned long get_plural_count(const char *header_msgstr);

#endif
