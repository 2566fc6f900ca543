// The Smalltalk scanner: a tokenizer and a small state machine for the
// idioms "NLS ? 'text'" and "NLS at: 'text' plural: 'texts'".
#include "src/xtralato/scanners/x-smalltalk.h"

#include <cstdlib>
#include <string>

#include "src/xtralato/xg-message.h"
#include "src/xtralato/xg-script.h"

namespace {

// Finds translatable texts by running tokens through a machine with six states. phase2_get splits
// the input into tokens and collects comments on the way, x_smalltalk_lex joins a '#' with what
// follows it, and extract_smalltalk moves its state on each token and remembers a string only
// where an idiom has led up to it. One token of pushback, kept in statics, links the two lexer
// functions, and extract_smalltalk clears it at the start.
enum token_type { tok_eof, tok_sharp, tok_symbol, tok_string, tok_other };

struct token_ty {
  token_type type = tok_eof;
  // Filled for tok_symbol and tok_string only. Keyword symbols keep their colon, as in "at:".
  std::string string;
  int line_number = 0;
};

}  // namespace

static script_input in;
static comment_line_buffer comment;
static token_ty phase2_pushback;
static bool phase2_pushed = false;

static bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
static bool is_digit(int c) { return c >= '0' && c <= '9'; }

static bool is_binary_char(int c) {
  switch (c) {
    case '%':
    case '&':
    case '*':
    case '+':
    case ',':
    case '-':
    case '/':
    case '<':
    case '=':
    case '>':
    case '?':
    case '@':
    case '|':
    case '~':
      return true;
    default:
      return false;
  }
}

static void phase2_get(token_ty *tp) {
  if (phase2_pushed) {
    phase2_pushed = false;
    *tp = std::move(phase2_pushback);
    return;
  }
  tp->string.clear();
  tp->line_number = in.line_number;
  for (;;) {
    int c = in.do_getc();
    switch (c) {
      case '\t':
      case '\r':
      case ' ':
        continue;
      case '\n':
        in.newline_seen();
        continue;
      case '"':
        in.last_comment_line = in.line_number;
        comment.start();
        for (;;) {
          c = in.do_getc();
          if (c == EOF || c == '"') break;
          if (c == '\n') {
            // Each line of a comment becomes an entry of its own, and its leading blanks are
            // dropped.
            comment.line_end();
            comment.start();
            continue;
          }
          if (comment.empty() && (c == ' ' || c == '\t')) continue;
          comment.add(c);
        }
        comment.line_end();
        continue;
      case EOF:
        tp->type = tok_eof;
        return;
      default:
        break;
    }
    in.last_non_comment_line = tp->line_number;
    if (c == '#') {
      tp->type = tok_sharp;
      return;
    }
    if (c == '$') {
      // A character literal swallows the next character, so $' opens no string and $" no comment.
      in.do_getc();
      tp->type = tok_other;
      return;
    }
    if (c == '\'') {
      for (;;) {
        c = in.do_getc();
        if (c == EOF) break;
        if (c == '\'') {
          // A doubled quote stands for one: 'it''s' gives it's. Any other character after a quote
          // ends the string and goes back to the input.
          c = in.do_getc();
          if (c != '\'') {
            if (c != EOF) in.do_ungetc(c);
            break;
          }
        }
        tp->string.push_back(static_cast<char>(c));
      }
      tp->type = tok_string;
      return;
    }
    if (is_letter(c)) {
      for (;;) {
        tp->string.push_back(static_cast<char>(c));
        c = in.do_getc();
        if (is_letter(c) || is_digit(c)) continue;
        if (c == ':') {
          tp->string.push_back(':');
          c = in.do_getc();
          // A letter right after the colon continues the symbol, so at:put: is one token, while
          // at: before a blank ends there.
          if (is_letter(c)) continue;
        }
        break;
      }
      if (c != EOF) in.do_ungetc(c);
      tp->type = tok_symbol;
      return;
    }
    // An operator has one or two characters, and a backslash counts only as the first. A "?"
    // before a blank or a quote stays alone, as the state machine needs it.
    if (is_binary_char(c) || c == '\\') {
      tp->string.push_back(static_cast<char>(c));
      int c2 = in.do_getc();
      if (is_binary_char(c2))
        tp->string.push_back(static_cast<char>(c2));
      else if (c2 != EOF)
        in.do_ungetc(c2);
      tp->type = tok_symbol;
      return;
    }
    tp->type = tok_other;
    return;
  }
}

// Holds one token; a second push without a read in between aborts. The end of file is not stored.
static void phase2_unget(token_ty *tp) {
  if (tp->type == tok_eof) return;
  if (phase2_pushed) abort();
  phase2_pushback = std::move(*tp);
  phase2_pushed = true;
}

// A '#' and a symbol or string make one string: the symbol literal.
static void x_smalltalk_lex(token_ty *tp) {
  phase2_get(tp);
  if (tp->type != tok_sharp) return;
  token_ty next;
  // If no symbol or string follows, the '#' is returned as it is and this token is read next.
  phase2_get(&next);
  if (next.type == tok_symbol || next.type == tok_string) {
    tp->type = tok_string;
    tp->string = std::move(next.string);
  } else
    phase2_unget(&next);
}

void extract_smalltalk(FILE *fp, const char *real_filename, const char *logical_filename,
                       flag_context_list_table_ty *, msgdomain_list *mdlp) {
  message_list *mlp = mdlp->items[0]->messages;
  in.begin(fp, real_filename, logical_filename);
  phase2_pushed = false;
  // 0 is idle, 1 follows NLS, 2 "?", 3 "at:", 4 the singular text and 5 "plural:". NLS at: 'file'
  // plural: 'files' goes 1, 3, 4, 5, 0. A token out of place leads back to 0, so NLS ? ('x') gives
  // nothing.
  int state = 0;
  message *plural_mp = nullptr;
  for (;;) {
    token_ty token;
    x_smalltalk_lex(&token);
    if (token.type == tok_eof) break;
    source_position pos{in.logical_file_name, static_cast<size_t>(token.line_number)};
    if (token.type == tok_symbol) {
      if (token.string == "NLS")
        state = 1;
      else if (state == 1 && token.string == "?")
        state = 2;
      else if (state == 1 && token.string == "at:")
        state = 3;
      else if (state == 4 && token.string == "plural:")
        state = 5;
      else
        state = 0;
    } else if (token.type == tok_string) {
      if (state == 2) {
        remember_a_message(mlp, std::nullopt, std::move(token.string), null_context, &pos, nullptr,
                           savable_comment);
        state = 0;
      } else if (state == 3) {
        // Remembered at once, since a plural need not follow. The pointer is kept so that state 5
        // can add the plural to this same message.
        plural_mp = remember_a_message(mlp, std::nullopt, std::move(token.string), null_context,
                                       &pos, nullptr, savable_comment);
        state = 4;
      } else if (state == 5) {
        if (plural_mp != nullptr)
          remember_a_message_plural(plural_mp, std::move(token.string), null_context, &pos,
                                    savable_comment);
        state = 0;
      } else
        state = 0;
    } else
      state = 0;
  }
  in.end();
}
