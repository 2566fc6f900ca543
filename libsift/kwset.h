// Searching a text for the first occurrence of any of a set of fixed byte
// strings.  Keywords are added one at a time, the set is prepared once and
// then searched many times.  One keyword without case folding is searched
// with Boyer-Moore; every other set with Commentz-Walter over a trie of the
// reversed keywords.  The leftmost match wins; among matches at the same
// start, the longest keyword wins.
#ifndef LIBSIFT_KWSET_H
#define LIBSIFT_KWSET_H

#include <cstddef>

struct kwset;

struct kwset_match {
  int index;      // number of the keyword found, from 0 in order of addition
  size_t offset;  // start of the match from the searched text
  size_t length;
};

// FOLD_TABLE (256 bytes, or null) maps every byte of keywords and text
// before comparing; it must outlive the set.  Null when memory runs out.
kwset *kwsalloc(const unsigned char *fold_table);
// Adds a keyword; null on success, or the text of the error.
const char *kwsincr(kwset *kws, const char *keyword, size_t length);
// Prepares the tables after the last kwsincr; null (it cannot fail).
const char *kwsprep(kwset *kws);
// The offset of the first match in TEXT, or SIZE_MAX when there is none;
// MATCH, when not null, receives the details of a match.
size_t kwsexec(kwset *kws, const char *text, size_t size, kwset_match *match);
void kwsfree(kwset *kws);

#endif
