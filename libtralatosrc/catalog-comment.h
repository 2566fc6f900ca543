// What the .properties and .strings syntaxes share: how an entry's extra
// information travels in their comments, the UTF-8 helpers of their readers
// and writers, and the frame of their writers.
//
// Both syntaxes carry the PO comment kinds in comment lines whose text (what
// follows the comment marker, "#" or "//") starts like the PO line does:
//   " TEXT"    translator comment (one leading space is dropped; an empty
//              comment is the marker alone)
//   ". TEXT"   extracted comment
//   ": REFS"   file positions, FILE:LINE or FILE alone, separated by blanks
//   ", FLAGS"  flags ("fuzzy", "c-format", "range: 0..5", "no-wrap", ...)
//   "| KEY"    the previous msgid, in the syntax's own key notation
#ifndef TRALATOSRC_CATALOG_COMMENT_H
#define TRALATOSRC_CATALOG_COMMENT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "libtralatosrc/message.h"

struct catalog_reader;

// Appends the UTF-8 form of UC (at most 0x10FFFF, no surrogate).
void utf8_append(std::string &out, uint32_t uc);
// Decodes the character at S (N bytes available) into *UC; returns its
// length, or 0 for a malformed, overlong or surrogate sequence.
size_t utf8_decode(const unsigned char *s, size_t n, uint32_t *uc);
bool utf8_valid(const std::string &s);

// Hands TEXT (a comment line without its marker) to the reader as one of
// the comment kinds above.  Returns false, doing nothing, for the "|" kind,
// which each syntax decodes itself.
bool catalog_comment_dispatch(catalog_reader *reader, const std::string &text,
                              const char *file_name);

// The comment lines of MP, without the marker, in the order translator
// comments, extracted comments, references, flags.  References are filled
// into lines of at most PAGE_WIDTH - MARKER_WIDTH columns.
// References follow the writer's --add-location style.
std::vector<std::string> catalog_comment_lines(const message *mp, size_t page_width,
                                               size_t marker_width, bool debug);

// Whether the entry is written so that the program using the file does not
// see it: fuzzy, or without translation.  The header is not exempt.
bool catalog_entry_disabled(const message *mp);

// The catalog in UTF-8, for the writers of syntaxes that hold nothing else:
// MDLP itself, or a converted copy (header charset updated) that the caller
// frees.
msgdomain_list *catalog_in_utf8(msgdomain_list *mdlp);

// What the writers of these syntaxes do around their entry printer: refuse,
// as a fatal error with the syntax's own message, entries with plural forms
// (PLURALS_REFUSED) or a context (CONTEXTS_REFUSED); then hand PRINT_ENTRY
// the entries of the catalog in UTF-8, the obsolete ones last, with an empty
// line between entries.
void catalog_print_entries(msgdomain_list *catalog, FILE *fp, size_t page_width, bool debug,
                           const char *plurals_refused, const char *contexts_refused,
                           void (*print_entry)(const message *mp, FILE *fp, size_t page_width,
                                               bool debug));

#endif
