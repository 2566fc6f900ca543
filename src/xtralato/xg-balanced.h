// The call parser over parentheses and brackets, for scanners whose
// strings are UTF-8 already when they are collected and for those whose
// strings stay in the source encoding.  A scanner instantiates it with its
// own token type; nesting is kept on an explicit stack, so deeply nested
// input cannot exhaust the call stack.
#ifndef XG_BALANCED_H
#define XG_BALANCED_H

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-callshape.h"
#include "src/xtralato/xg-arglist-context.h"
#include "src/xtralato/xg-arglist-parser.h"
#include "src/xtralato/xg-call-frame.h"
#include "src/xtralato/xg-comment.h"
#include "src/xtralato/xg-encoding.h"
#include "src/xtralato/xg-message.h"

// What the call parser needs to know of a token.
enum balanced_token_kind {
  bt_eof,
  bt_lparen,
  bt_rparen,
  bt_lbracket,
  bt_rbracket,
  bt_comma,
  bt_string,
  bt_symbol,
  bt_other
};

// The kind of a token whose type has the usual enumerators
// (token_type_eof, token_type_lparen, ..., token_type_symbol): what every
// scanner over parentheses and brackets maps its tokens to.
template <typename TokenType>
constexpr balanced_token_kind balanced_kind_of(TokenType type) {
  switch (type) {
    case TokenType::token_type_eof:
      return bt_eof;
    case TokenType::token_type_lparen:
      return bt_lparen;
    case TokenType::token_type_rparen:
      return bt_rparen;
    case TokenType::token_type_lbracket:
      return bt_lbracket;
    case TokenType::token_type_rbracket:
      return bt_rbracket;
    case TokenType::token_type_comma:
      return bt_comma;
    case TokenType::token_type_string:
      return bt_string;
    case TokenType::token_type_symbol:
      return bt_symbol;
    default:
      return bt_other;
  }
}

struct balanced_frame : call_frame {
  balanced_token_kind terminator;
  balanced_frame(balanced_token_kind term, flag_context outer, flag_context_list_iterator_ty iter,
                 arglist_parser *ap)
      : call_frame(outer, iter, ap), terminator(term) {}
};

// Stands in for the UTF-8 scope where texts stay in the source encoding.
struct balanced_source_encoding_scope {};

template <typename Scanner>
constexpr bool balanced_in_source_encoding = requires {
  Scanner::balanced_source_encoding;
};

// SCANNER provides:
//   typename balanced_token, with fields `std::string string` (UTF-8 text of a
//     string, name of a symbol), `refcounted_comment_list *comment` (a
//     reference owned by string tokens) and `int line_number`;
//   void lex(balanced_token *tp);
//   balanced_token_kind balanced_kind(const balanced_token &t) const;
//   const callshapes *balanced_keyword(const std::string &name) const;
//   flag_context_list_table_ty *flag_table;
// and either, for strings that are UTF-8 when collected,
//   std::string logical_file_name;  bool balanced_extract_all() const;
// or, for strings still in the source encoding (converted when they are
// remembered),
//   static constexpr bool balanced_source_encoding = true;
//   void balanced_string(message_list *mlp, balanced_token &t, balanced_frame &f);
//     which remembers the string T (its comment stays owned by T).
// The terminator is bt_eof, bt_rparen or bt_rbracket.  Returns true at the
// end of the input.
template <typename Scanner>
bool extract_balanced(Scanner &s, message_list *mlp, balanced_token_kind terminator,
                      flag_context outer_context, flag_context_list_iterator_ty context_iter,
                      arglist_parser *argparser) {
  using text_scope = std::conditional_t<balanced_in_source_encoding<Scanner>,
                                        balanced_source_encoding_scope, source_encoding_utf8_scope>;
  call_stack<balanced_frame> stack;
  stack.open(balanced_frame(terminator, outer_context, context_iter, argparser));

  typename Scanner::balanced_token token;
  for (;;) {
    balanced_frame &f = stack.top();
    s.lex(&token);
    switch (s.balanced_kind(token)) {
      case bt_symbol:
        f.pending = s.balanced_keyword(token.string);
        f.next_context_iter = flag_context_list_iterator(
            flag_context_list_table_lookup(s.flag_table, token.string.data(), token.string.size()));
        token.string.clear();
        break;
      case bt_lparen:
      case bt_lbracket: {
        balanced_frame inner =
            s.balanced_kind(token) == bt_lparen
                ? balanced_frame(bt_rparen, f.inner_context, f.next_context_iter,
                                 arglist_parser_alloc(mlp, f.pending))
                : balanced_frame(bt_rbracket, null_context, null_context_list_iterator,
                                 arglist_parser_alloc(mlp, nullptr));
        stack.open(inner);  // f is not used after this
        break;
      }
      case bt_rparen:
      case bt_rbracket:
        if (f.terminator == s.balanced_kind(token) || f.terminator == bt_eof) {
          [[maybe_unused]] text_scope scope;
          if (stack.close()) return false;
          stack.top().forget_callee();
        } else
          f.forget_callee();
        break;
      case bt_comma:
        f.next_argument();
        break;
      case bt_string: {
        if constexpr (balanced_in_source_encoding<Scanner>)
          s.balanced_string(mlp, token, f);
        else
          remember_utf8_string(mlp, s.balanced_extract_all(), f, std::move(token.string),
                               s.logical_file_name, token.line_number, token.comment);
        token.string.clear();
        drop_reference(token.comment);
        token.comment = nullptr;
        f.forget_callee();
        break;
      }
      case bt_eof: {
        [[maybe_unused]] text_scope scope;
        stack.close_all();
        return true;
      }
      case bt_other:
        token.string.clear();
        f.forget_callee();
        break;
    }
  }
}

#endif
