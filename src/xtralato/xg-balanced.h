// The call parser over parentheses and brackets of the scanners whose
// strings are UTF-8 already when they are collected.  A scanner
// instantiates it with its own token type; nesting is kept on an explicit
// stack, so deeply nested input cannot exhaust the call stack.
#ifndef XG_BALANCED_H
#define XG_BALANCED_H

#include <optional>
#include <string>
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

struct balanced_frame : call_frame {
  balanced_token_kind terminator;
  balanced_frame(balanced_token_kind term, flag_context outer,
                 flag_context_list_iterator_ty iter, arglist_parser *ap)
      : call_frame(outer, iter, ap), terminator(term) {}
};

// SCANNER provides:
//   typename token_type, with fields `std::string string` (UTF-8 text of a
//     string, name of a symbol), `refcounted_comment_list *comment` (a
//     reference owned by string tokens) and `int line_number`;
//   void lex(token_type *tp);
//   balanced_token_kind balanced_kind(const token_type &t) const;
//   const callshapes *balanced_keyword(const std::string &name) const;
//   flag_context_list_table_ty *flag_table;  std::string logical_file_name;
//   bool balanced_extract_all() const;
// The terminator is bt_eof, bt_rparen or bt_rbracket.  Returns true at the
// end of the input.
template <typename Scanner>
bool extract_balanced(Scanner &s, message_list *mlp, balanced_token_kind terminator,
                      flag_context outer_context, flag_context_list_iterator_ty context_iter,
                      arglist_parser *argparser) {
  call_stack<balanced_frame> stack;
  stack.open(balanced_frame(terminator, outer_context, context_iter, argparser));

  typename Scanner::token_type token;
  for (;;) {
    balanced_frame &f = stack.top();
    s.lex(&token);
    switch (s.balanced_kind(token)) {
      case bt_symbol:
        f.pending = s.balanced_keyword(token.string);
        f.next_context_iter = flag_context_list_iterator(flag_context_list_table_lookup(
            s.flag_table, token.string.data(), token.string.size()));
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
          source_encoding_utf8_scope utf8;
          if (stack.close()) return false;
          stack.top().forget_callee();
        } else
          f.forget_callee();
        break;
      case bt_comma:
        f.next_argument();
        break;
      case bt_string: {
        source_position pos{s.logical_file_name, (size_t)token.line_number};
        {
          source_encoding_utf8_scope utf8;
          if (s.balanced_extract_all())
            remember_a_message(mlp, std::nullopt, std::move(token.string), f.inner_context, &pos,
                               nullptr, token.comment);
          else
            arglist_parser_remember(f.parser, f.argnum, std::move(token.string),
                                    f.inner_context, s.logical_file_name.c_str(),
                                    (size_t)token.line_number, token.comment);
        }
        token.string.clear();
        drop_reference(token.comment);
        token.comment = nullptr;
        f.forget_callee();
        break;
      }
      case bt_eof: {
        source_encoding_utf8_scope utf8;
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
