// One open call in a scanner's call parser: the parser that collects its
// arguments, the argument being read and the flag contexts around it.  A
// scanner derives its frame from this with what its grammar adds, and keeps
// the open calls on an explicit stack, so deeply nested input cannot exhaust
// the call stack.
#ifndef XG_CALL_FRAME_H
#define XG_CALL_FRAME_H

#include <string>
#include <utility>
#include <vector>

#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-callshape.h"
#include "src/xtralato/xg-arglist-context.h"
#include "src/xtralato/xg-arglist-parser.h"
#include "src/xtralato/xg-comment.h"

struct call_frame {
  flag_context outer_context;
  flag_context_list_iterator_ty context_iter;
  arglist_parser *parser;
  int argnum = 1;
  flag_context inner_context;  // of the argument being read
  // What an opening parenthesis right here would call: the flag contexts
  // and the shapes of the keyword just read (none after anything else).
  flag_context_list_iterator_ty next_context_iter = passthrough_context_list_iterator;
  const callshapes *pending = nullptr;

  call_frame(flag_context outer, flag_context_list_iterator_ty iter, arglist_parser *ap)
      : outer_context(outer),
        context_iter(iter),
        parser(ap),
        inner_context(inherited_context(outer, flag_context_list_iterator_advance(&context_iter))) {
  }

  // After a token that cannot be followed by the arguments of a call.
  void forget_callee() {
    next_context_iter = null_context_list_iterator;
    pending = nullptr;
  }

  // After a comma: the next argument, in its own flag context.
  void next_argument() {
    argnum++;
    inner_context =
        inherited_context(outer_context, flag_context_list_iterator_advance(&context_iter));
    next_context_iter = passthrough_context_list_iterator;
    pending = nullptr;
  }
};

// A string that is UTF-8 already, where F is reading an argument: a message
// of its own with --extract-all, else that argument of the open call.
// COMMENT stays owned by the caller.
void remember_utf8_string(message_list *mlp, bool extract_all, const call_frame &f,
                          std::string &&text, const std::string &logical_file_name, int line_number,
                          refcounted_comment_list *comment);

// The open calls, innermost last.  A reference to the top frame is no
// longer valid once a call is opened.
template <typename Frame>
struct call_stack {
  std::vector<Frame> frames;

  bool empty() const { return frames.empty(); }
  Frame &top() { return frames.back(); }
  void open(Frame f) { frames.push_back(std::move(f)); }
  // Hands the innermost call's arguments on; true when it was the outermost.
  bool close() {
    Frame &f = frames.back();
    arglist_parser_done(f.parser, f.argnum);
    frames.pop_back();
    return frames.empty();
  }
  // At the end of the input: every call still open ends here.
  void close_all() {
    while (!frames.empty()) close();
  }
};

#endif
