// The call parser over parentheses and braces of the Java and C# scanners,
// whose strings are UTF-8 when they are collected and whose keywords may be
// dotted names.  Nesting is kept on an explicit stack.
#ifndef XG_PARENTHESIZED_H
#define XG_PARENTHESIZED_H

#include <error.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/error-progname.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-callshape.h"
#include "src/xtralato/xg-arglist-context.h"
#include "src/xtralato/xg-arglist-parser.h"
#include "src/xtralato/xg-call-frame.h"
#include "src/xtralato/xg-comment.h"
#include "src/xtralato/xg-encoding.h"
#include "src/xtralato/xg-message.h"

enum paren_token_kind {
  pt_eof,
  pt_lparen,
  pt_rparen,
  pt_lbrace,
  pt_rbrace,
  pt_comma,
  pt_dot,
  pt_string,
  pt_number,
  pt_symbol,
  pt_plus,
  pt_other
};

struct paren_frame : call_frame {
  paren_token_kind terminator;
  paren_frame(paren_token_kind term, flag_context outer, flag_context_list_iterator_ty iter,
              arglist_parser *ap)
      : call_frame(outer, iter, ap), terminator(term) {}
};

// SCANNER provides:
//   typename token_type, with fields `std::string string`,
//     `refcounted_comment_list *comment` (owned by string tokens) and
//     `int line_number`;
//   void lex(token_type *tp);  void unlex(token_type *tp);
//   paren_token_kind paren_kind(const token_type &t) const;
//   const keyword_table *paren_keywords() const;
//   flag_context_list_table_ty *flag_table;  std::string logical_file_name;
//   bool paren_extract_all() const;
// The terminator is pt_eof, pt_rparen or pt_rbrace.  Returns true at the
// end of the input.
template <typename Scanner>
bool extract_parenthesized(Scanner &s, message_list *mlp, paren_token_kind terminator,
                           flag_context outer_context, flag_context_list_iterator_ty context_iter,
                           arglist_parser *argparser) {
  call_stack<paren_frame> stack;
  stack.open(paren_frame(terminator, outer_context, context_iter, argparser));
  // Closes the innermost call; true when it was the outermost.
  auto close = [&]() {
    source_encoding_utf8_scope utf8;
    if (stack.close()) return true;
    stack.top().forget_callee();
    return false;
  };

  typename Scanner::token_type token;
  for (;;) {
    paren_frame &f = stack.top();
    s.lex(&token);
    switch (s.paren_kind(token)) {
      case pt_symbol: {
        // A dotted name: a.b.c
        std::string name = std::move(token.string);
        for (;;) {
          typename Scanner::token_type dot;
          s.lex(&dot);
          if (s.paren_kind(dot) != pt_dot) {
            s.unlex(&dot);
            break;
          }
          typename Scanner::token_type next;
          s.lex(&next);
          if (s.paren_kind(next) != pt_symbol) {
            s.unlex(&next);
            s.unlex(&dot);
            break;
          }
          name += '.';
          name += next.string;
        }
        // The whole name, then each part after a dot.
        f.pending = nullptr;
        const flag_context_list *flags = nullptr;
        bool keyword_found = false, flags_found = false;
        for (size_t start = 0;;) {
          if (!keyword_found) {
            const callshapes *shapes =
                keyword_table_lookup(s.paren_keywords(), name.data() + start, name.size() - start);
            if (shapes != nullptr) {
              f.pending = shapes;
              keyword_found = true;
            }
          }
          if (!flags_found) {
            flags = flag_context_list_table_lookup(s.flag_table, name.data() + start,
                                                   name.size() - start);
            flags_found = flags != nullptr;
          }
          size_t dot = name.find('.', start);
          if (dot == std::string::npos || (keyword_found && flags_found)) break;
          start = dot + 1;
        }
        f.next_context_iter = flag_context_list_iterator(flags);
        break;
      }
      case pt_lparen:
      case pt_lbrace: {
        paren_frame inner = s.paren_kind(token) == pt_lparen
                                ? paren_frame(pt_rparen, f.inner_context, f.next_context_iter,
                                              arglist_parser_alloc(mlp, f.pending))
                                : paren_frame(pt_rbrace, null_context, null_context_list_iterator,
                                              arglist_parser_alloc(mlp, nullptr));
        stack.open(inner);  // f is not used after this
        break;
      }
      case pt_rparen:
        if (f.terminator == pt_rparen) {
          if (close()) return false;
          break;
        }
        if (f.terminator == pt_rbrace)
          source_warning(N_("%s:%d: warning: ')' found where '}' was expected"),
                         s.logical_file_name, token.line_number);
        f.forget_callee();
        break;
      case pt_rbrace:
        if (f.terminator == pt_rbrace) {
          if (close()) return false;
          break;
        }
        if (f.terminator == pt_rparen)
          source_warning(N_("%s:%d: warning: '}' found where ')' was expected"),
                         s.logical_file_name, token.line_number);
        f.forget_callee();
        break;
      case pt_comma:
        f.next_argument();
        break;
      case pt_string: {
        remember_utf8_string(mlp, s.paren_extract_all(), f, std::move(token.string),
                             s.logical_file_name, token.line_number, token.comment);
        token.string.clear();
        drop_reference(token.comment);
        token.comment = nullptr;
        f.forget_callee();
        break;
      }
      case pt_eof: {
        source_encoding_utf8_scope utf8;
        stack.close_all();
        return true;
      }
      default:
        token.string.clear();
        f.forget_callee();
        break;
    }
  }
}

#endif
