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

// Joins the string literal *TP with the literals that follow it after a
// '+' ("a" + "b" is one string), reading tokens with GET and giving back
// to PUSHBACK what does not belong to it.  A literal followed by a member
// access ("b".length()) is not joined: the sum is then no constant.  The
// token type names its kinds token_type_string_literal, token_type_plus
// and token_type_dot.
template <typename Token, typename Get, typename Pushback>
void join_string_literals(Token *tp, Get &&get, Pushback &pushback) {
  using type = decltype(tp->type);
  for (;;) {
    Token plus;
    get(&plus);
    if (plus.type != type::token_type_plus) {
      pushback.push(&plus);
      return;
    }
    Token next;
    get(&next);
    if (next.type != type::token_type_string_literal) {
      pushback.push(&next);
      pushback.push(&plus);
      return;
    }
    Token after;
    get(&after);
    if (after.type == type::token_type_dot) {
      pushback.push(&after);
      pushback.push(&next);
      pushback.push(&plus);
      return;
    }
    tp->string += next.string;
    drop_reference(next.comment);
    pushback.push(&after);
  }
}

#endif
