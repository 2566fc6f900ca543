// A 4-gram index over the translated messages of a list, for finding the
// message whose msgid is most similar to a given string.
#ifndef SRC_MSGL_FSEARCH_H
#define SRC_MSGL_FSEARCH_H

#include <cstdint>
#include <string>
#include <vector>

#include "libtralatosrc/message.h"

struct message_fuzzy_index;

// Indexes the translated messages of LIST (a non-empty first translation);
// CANON_CHARSET (canonical, or null for single bytes) tells how characters
// are delimited.  The list must stay unchanged while the index lives.
message_fuzzy_index *message_fuzzy_index_alloc(const message_list *list, const char *canon_charset);

// The same index built in PARTS ranges of messages, each on a thread of its
// own where OpenMP gives them; the index is the same whatever PARTS (for
// tests: message_fuzzy_index_alloc chooses the parts by the list's size).
message_fuzzy_index *message_fuzzy_index_alloc_parts(const message_list *list,
                                                     const char *canon_charset, size_t parts);

// The indexed message with the highest similarity strictly above
// LOWER_BOUND, or null.  Among equally similar messages the one sharing more
// 4-grams with MSGID wins, then the one earlier in the list.  With HEURISTIC
// only the most promising candidates are tried.  Several threads may search
// one index at once.
message *message_fuzzy_index_search(const message_fuzzy_index *findex, const char *msgctxt,
                                    const char *msgid, double lower_bound, bool heuristic);

void message_fuzzy_index_free(message_fuzzy_index *findex);

// The number of candidates tried with the heuristic (for tests).
size_t message_fuzzy_index_candidate_limit(const message_fuzzy_index *findex);

// The common subsequences of QUERY and each of TEXTS (none of them holding
// a NUL, each shorter than 1,024 bytes) as the search computes them in
// batches: exact where the share they give reaches BEST, else a bound that
// is at least the length and gives a share below BEST.  False when the
// search computes no subsequence for QUERY (for tests).
bool message_fuzzy_lcs_batch(const std::string &query, const std::vector<std::string> &texts,
                             double best, std::vector<size_t> &out);

// A hash of everything the searches read of the index but the class
// texts: its messages and their order, their texts, histograms and
// signatures, and each 4-gram's list (its numbers or its bit map) in the
// order the lists were made.  Two builds of one list that give the same
// digest search alike (for tests and benchmarks).
uint64_t message_fuzzy_index_digest(const message_fuzzy_index *findex);

#endif
