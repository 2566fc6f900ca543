#include "lib/mbchar.h"

// Tab, vertical tab, form feed and the printable ASCII characters except
// '$', '@' and '`' (which some encodings use in other roles).
const unsigned int is_basic_table[256 / 32] = {0x00001a00,  // bits 9, 11, 12
                                               0xffffffef,  // 32..63 except '$' (36)
                                               0xfffffffe,  // 64..95 except '@' (64)
                                               0x7ffffffe,  // 96..126 except '`' (96)
                                               0,          0, 0, 0};
