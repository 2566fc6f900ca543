// The MO file format: the one description that the run-time reader, the
// compiler's writer, the decompiler's reader and the tests' builders share.
//
// All numbers are 32-bit words in the byte order of the writing machine; a
// reader tells the order by the magic number.  Offsets count bytes from the
// start of the file.
//
//   offset  size  meaning
//   ------  ----  ----------------------------------------------------------
//        0     4  magic number 0x950412de (0xde120495 read in the other order)
//        4     4  revision: major in the high 16 bits, minor in the low 16
//        8     4  N, the number of static strings
//       12     4  O, offset of the originals' table
//       16     4  T, offset of the translations' table
//       20     4  S, number of hash table slots (0: no hash table)
//       24     4  H, offset of the hash table
//   revision with minor 1 (system-dependent strings) adds:
//       28     4  number of segment names
//       32     4  offset of the segment names' table: (length, offset) pairs
//       36     4  M, number of system-dependent strings
//       40     4  offset of M words: offsets of the originals' descriptors
//       44     4  offset of M words: offsets of the translations' descriptors
//
//   O, T: N (length, offset) pairs, in the order of the sorted originals;
//         the length leaves out the terminating NUL that follows the bytes.
//         An original with a plural holds msgid NUL msgid_plural; a
//         translation holds its plural forms separated by NULs.  A context
//         is written before the msgid, separated by MO_CONTEXT_SEPARATOR.
//   H:    S words; slot value i+1 names static string i, 0 an empty slot.
//         The slot of a string is hash % S, the probe step 1 + hash % (S-2).
//   descriptor: a word, the offset of the string's static data, then
//         (segment size, segment name index) pairs ending with the name
//         index MO_SEGMENTS_END.
#ifndef LIBMORO_MO_FORMAT_H
#define LIBMORO_MO_FORMAT_H

#include <cstdint>

constexpr uint32_t MO_MAGIC = 0x950412de;
constexpr uint32_t MO_MAGIC_SWAPPED = 0xde120495;

// Header fields, as byte offsets.
constexpr uint32_t MO_REVISION = 4;
constexpr uint32_t MO_NSTRINGS = 8;
constexpr uint32_t MO_ORIG_TAB_OFFSET = 12;
constexpr uint32_t MO_TRANS_TAB_OFFSET = 16;
constexpr uint32_t MO_HASH_TAB_SIZE = 20;
constexpr uint32_t MO_HASH_TAB_OFFSET = 24;
constexpr uint32_t MO_N_SYSDEP_SEGMENTS = 28;
constexpr uint32_t MO_SYSDEP_SEGMENTS_OFFSET = 32;
constexpr uint32_t MO_N_SYSDEP_STRINGS = 36;
constexpr uint32_t MO_ORIG_SYSDEP_TAB_OFFSET = 40;
constexpr uint32_t MO_TRANS_SYSDEP_TAB_OFFSET = 44;

// Sizes of the header without and with the system-dependent part.
constexpr uint32_t MO_HEADER_SIZE = 28;
constexpr uint32_t MO_HEADER_SIZE_SYSDEP = 48;

// Bytes of one (length, offset) pair, of one hash slot, of one
// (size, name index) segment pair.
constexpr uint32_t MO_STRING_ENTRY_SIZE = 8;
constexpr uint32_t MO_HASH_SLOT_SIZE = 4;
constexpr uint32_t MO_SEGMENT_PAIR_SIZE = 8;

// The name index that ends a descriptor's segment list.
constexpr uint32_t MO_SEGMENTS_END = 0xffffffff;

// Between a context and the msgid in an original.
constexpr char MO_CONTEXT_SEPARATOR = '\x04';

#endif
