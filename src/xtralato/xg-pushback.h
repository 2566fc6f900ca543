// Pushback stores of a scanner's layers: a layer gives back at most N
// items (characters or tokens); more is an internal error.
#ifndef XG_PUSHBACK_H
#define XG_PUSHBACK_H

#include <cstdlib>
#include <utility>

#include "src/xtralato/xg-comment.h"

template <typename T, int N>
struct pushback {
  T items[N];
  int length = 0;
  void push(T item) {
    if (length >= N) abort();
    items[length++] = std::move(item);
  }
  bool empty() const { return length == 0; }
  T pop() { return std::move(items[--length]); }
};

// Tokens that own a reference to their comment (field `comment`).  The end
// of the input (type EOF_TYPE) is not stored: reading on gives it again.
template <typename Token, auto EOF_TYPE, int N>
struct token_pushback {
  Token items[N];
  int length = 0;
  void push(Token *tp) {
    if (tp->type == EOF_TYPE) return;
    if (length >= N) abort();
    items[length++] = std::move(*tp);
  }
  bool empty() const { return length == 0; }
  void pop(Token *tp) { *tp = std::move(items[--length]); }
  // Releases the comments of tokens never read again.
  void clear() {
    while (length > 0) drop_reference(items[--length].comment);
  }
};

#endif
