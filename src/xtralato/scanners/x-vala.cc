// The Vala scanner: bytes, comments, tokens (a slash is a division or a
// regular expression by the previous token), string concatenation, then a
// call parser over parentheses.  Literals stay raw; their escapes are
// decoded when a message is remembered.
#include "src/xtralato/scanners/x-vala.h"

#include <error.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/error-progname.h"
#include "libmoro/libmoro.h"
#include "src/xtralato/xg-arglist-callshape.h"
#include "src/xtralato/xg-arglist-parser.h"
#include "src/xtralato/xg-call-frame.h"
#include "src/xtralato/xg-comment.h"
#include "src/xtralato/xg-keywords.h"
#include "src/xtralato/xg-encoding.h"
#include "src/xtralato/xg-literalstring.h"
#include "src/xtralato/xg-message.h"
#include "src/xtralato/xg-pushback.h"
#include "src/xtralato/xtralato.h"

// ---- Options and keyword tables (for the whole run) ----

static scanner_options options;

// With this set, extract_balanced remembers each ordinary string literal itself and hands none to
// the argument parsers, so keywords no longer decide what is taken. Template strings stay out even
// then.
void x_vala_extract_all() { options.extract_all = true; }
void x_vala_keyword(const char *name) { options.keyword(name); }

// In the syntax that split_keywordspec reads, a plain number is a message argument and a c marks
// the context argument: NC_:1c,2 has its context in argument 1 and its message in argument 2. A
// bare name such as _ means argument 1.
static void init_keywords() {
  options.init_keywords({"dtralato:2", "dctralato:2", "ntralato:1,2", "dntralato:2,3",
                         "dptralato:2g", "dptralato2:2c,3", "_", "Q_", "N_", "NC_:1c,2"});
}

// For the keywords, the argument numbers repeat the message arguments of the specs in
// init_keywords, so a context argument gets no flag: NC_ has its context in 1 and its flag on 2.
// The two must be changed together.
void init_flag_table_vala() {
  for (const char *spec :
       {"dtralato:2:pass-c-format", "dctralato:2:pass-c-format", "ntralato:1:pass-c-format",
        "ntralato:2:pass-c-format", "dntralato:2:pass-c-format", "dntralato:3:pass-c-format",
        "dptralato:2:pass-c-format", "dptralato2:3:pass-c-format", "_:1:pass-c-format",
        "Q_:1:pass-c-format", "N_:1:pass-c-format", "NC_:2:pass-c-format", "printf:1:c-format",
        "vprintf:1:c-format"})
    xtralato_record_flag(spec);
}

namespace {

// Operators such as assignment, minus and the logic operators have their own types because
// phase3_get looks at the previous type when it meets a slash. The call parser treats them all
// alike, in its default case.
enum token_type_ty {
  token_type_character_constant,
  token_type_eof,
  token_type_lparen,
  token_type_rparen,
  token_type_lbrace,
  token_type_rbrace,
  token_type_assign,
  token_type_return,
  token_type_plus,
  token_type_minus,
  token_type_equality_test_operator,
  token_type_logic_operator,
  token_type_comma,
  token_type_colon,
  token_type_number,
  token_type_string_literal,
  token_type_string_template,
  token_type_regex_literal,
  token_type_symbol,
  token_type_other
};

// A string or template token carries one reference to its comment list. Whoever uses up the token
// has to drop it, which happens in x_vala_lex for joined literals and in extract_balanced for the
// rest.
struct token_ty {
  token_type_ty type = token_type_eof;
  std::string string;                          // raw literal text, or a symbol's name
  refcounted_comment_list *comment = nullptr;  // string literals only
  int escape = LET_NONE;
  int line_number = 0;
};

struct vala_scanner {
  FILE *fp = nullptr;
  std::string real_file_name;
  std::string logical_file_name;
  // The line of the next unread character. It moves back when a newline is pushed back, so
  // lookahead does not shift the positions of later tokens.
  int line_number = 1;
  // The lines of the latest comment and the latest token. phase3_get compares the two at each
  // newline to see whether the gathered comments can still belong to code that follows.
  int last_comment_line = -1;
  int last_non_comment_line = -1;
  // The type of the token last handed out, on which the reading of the next slash depends. The
  // start value makes a slash at the very top of the input an operator.
  token_type_ty last_token_type = token_type_character_constant;
  flag_context_list_table_ty *flag_table = nullptr;
  message_list *mlp = nullptr;
  // A stack: the character pushed back last is read first, so several characters must go back in
  // the reverse of their reading order.
  unsigned char phase1_pushback[16];
  int phase1_pushback_length = 0;
  // Two places are needed because x_vala_lex may read a plus and the token after it before it
  // knows that neither belongs to the literal.
  token_pushback<token_ty, token_type_eof, 2> phase3_pushback;
  std::string comment_buffer;

  int phase1_getc();
  void phase1_ungetc(int c);
  int phase2_getc();
  void phase2_ungetc(int c) { phase1_ungetc(c); }
  void comment_line_end(size_t chars_to_remove);
  void scan_regex();
  void read_string(token_ty *tp);
  void phase3_get(token_ty *tp);
  void phase3_unget(token_ty *tp) { phase3_pushback.push(tp); }
  void x_vala_lex(token_ty *tp);
  bool extract_balanced(flag_context outer_context, flag_context_list_iterator_ty context_iter,
                        arglist_parser *ap);
  void warning_at(int line, const char *msgid) { source_warning(msgid, logical_file_name, line); }
};

// Newlines are counted on each delivery, also when they come from the pushback, because
// phase1_ungetc has taken them off the count. A read error ends the program, while a plain end of
// file is returned as EOF.
int vala_scanner::phase1_getc() {
  int c;
  if (phase1_pushback_length > 0)
    c = phase1_pushback[--phase1_pushback_length];
  else {
    c = getc_unlocked(fp);
    if (c == EOF) {
      if (ferror(fp))
        error(EXIT_FAILURE, errno, _("error while reading \"%s\""), real_file_name.c_str());
      return EOF;
    }
  }
  if (c == '\n') line_number++;
  return c;
}

void vala_scanner::phase1_ungetc(int c) {
  // EOF must not be stored: cast to unsigned char it would come back as an ordinary byte. The next
  // read finds the end of the file again by itself.
  if (c == EOF) return;
  if (phase1_pushback_length >= 16) abort();
  if (c == '\n') line_number--;
  phase1_pushback[phase1_pushback_length++] = (unsigned char)c;
}

// Hands one finished comment line to the savable comments. chars_to_remove is the length of the
// delimiter that is already in the buffer: 1 for a newline, 2 for the closing star and slash, 0
// for a line comment. The buffer is left empty, which makes the caller skip the indentation of the
// next line.
void vala_scanner::comment_line_end(size_t chars_to_remove) {
  std::string &s = comment_buffer;
  s.resize(s.size() >= chars_to_remove ? s.size() - chars_to_remove : 0);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  savable_comment_add(s.c_str());
  s.clear();
}

// Layer 2: comments become a space or a newline.
int vala_scanner::phase2_getc() {
  int c = phase1_getc();
  if (c != '/') return c;
  c = phase1_getc();
  if (c == '*') {
    comment_buffer.clear();
    bool last_was_star = false;
    for (;;) {
      c = phase1_getc();
      if (c == EOF) break;  // the unfinished line is dropped
      if (comment_buffer.empty() && (c == ' ' || c == '\t')) continue;
      comment_buffer.push_back((char)c);
      if (c == '\n') {
        comment_line_end(1);
        last_was_star = false;
      } else if (last_was_star && c == '/') {
        comment_line_end(2);
        break;
      } else
        last_was_star = (c == '*');
    }
    comment_buffer.clear();
    last_comment_line = line_number;
    return ' ';
  }
  if (c == '/') {
    // The comment's own line: code on the next line is code after it.
    last_comment_line = line_number;
    comment_buffer.clear();
    for (;;) {
      c = phase1_getc();
      if (c == '\n' || c == EOF) break;
      if (comment_buffer.empty() && (c == ' ' || c == '\t')) continue;
      comment_buffer.push_back((char)c);
    }
    comment_line_end(0);
    return '\n';
  }
  phase1_ungetc(c);
  return '/';
}

void vala_scanner::scan_regex() {
  for (;;) {
    int c = phase1_getc();
    if (c == EOF) {
      warning_at(line_number,
                 N_("%s:%d: warning: regular expression literal terminated too early"));
      return;
    }
    if (c == '/') break;
    if (c == '\\') {
      c = phase1_getc();
      if (c == EOF) {
        warning_at(line_number,
                   N_("%s:%d: warning: regular expression literal terminated too early"));
        return;
      }
    }
  }
  int c = phase2_getc();
  if (!(c == 'i' || c == 'm' || c == 's' || c == 'x')) phase2_ungetc(c);
}

// After the opening quote: an ordinary or a triple-quoted literal, raw.
void vala_scanner::read_string(token_ty *tp) {
  int line = tp->line_number;
  // Two characters of lookahead tell an empty literal from a triple quote. If only the first is a
  // quote, both go back, the second one first, and the loop for ordinary literals then meets the
  // closing quote at once.
  int c1 = phase1_getc();
  int c2 = c1 == '"' ? phase1_getc() : EOF;
  bool triple = c1 == '"' && c2 == '"';
  if (!triple) {
    phase1_ungetc(c2);
    phase1_ungetc(c1);
  }
  std::string &text = tp->string;
  if (triple) {
    // Quotes that may be text or the start of the end. In a""b the two are appended once b is
    // seen; a third in a row would have closed the literal instead. At the end of the input the
    // leftover ones count as text.
    int quotes = 0;
    for (;;) {
      int c = phase1_getc();
      if (c == EOF) break;
      if (c == '"') {
        if (++quotes == 3) break;
        continue;
      }
      text.append(quotes, '"');
      quotes = 0;
      text.push_back((char)c);
    }
    if (quotes < 3) text.append(quotes, '"');
  } else {
    for (;;) {
      int c = phase1_getc();
      if (c == EOF || c == '"') break;
      if (c == '\n') {
        // The newline goes back so that phase3_get sees it and makes its check on the saved
        // comments.
        phase1_ungetc(c);
        warning_at(line, N_("%s:%d: warning: unterminated string literal"));
        break;
      }
      text.push_back((char)c);
      // The escape is stored as it stands, backslash included. Taking the next character along
      // keeps an escaped quote from ending the literal.
      if (c == '\\') {
        c = phase1_getc();
        if (c == EOF) break;
        text.push_back((char)c);
      }
    }
  }
  // Cuts the text at its first null byte, as the text is later passed on as a C string.
  tp->string = std::string(text.c_str());
  tp->comment = add_reference(savable_comment);
  // In a triple-quoted literal a backslash is plain text, so no escapes may be decoded later.
  tp->escape = triple ? LET_NONE : (LET_ANSI_C | LET_UNICODE);
}

static bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
static bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Delivers one token without joining strings. Pushed-back tokens come first; otherwise blanks and
// newlines are skipped and the first other character selects the token. Fresh tokens go out
// through deliver, so that last_token_type stays in step.
void vala_scanner::phase3_get(token_ty *tp) {
  if (!phase3_pushback.empty()) {
    phase3_pushback.pop(tp);
    // x_vala_lex has read ahead, so last_token_type may describe a later token. Setting it again
    // here makes it match the token now handed out before a new slash is read.
    last_token_type = tp->type;
    return;
  }
  tp->string.clear();
  tp->comment = nullptr;
  tp->escape = LET_NONE;
  auto deliver = [&](token_type_ty type) {
    tp->type = type;
    last_token_type = type;
  };
  for (;;) {
    // Set anew for each character, so that after skipped blanks and newlines it holds the line
    // where the token itself starts.
    tp->line_number = line_number;
    int c = phase2_getc();
    switch (c) {
      case EOF:
        deliver(token_type_eof);
        return;
      case ' ':
      case '\t':
      case '\f':
        continue;
      case '\n':
        if (last_comment_line < last_non_comment_line) savable_comment_reset();
        continue;
      default:
        break;
    }
    last_non_comment_line = tp->line_number;
    int c2;
    switch (c) {
      case '!':
        c2 = phase2_getc();
        if (c2 == '=') {
          deliver(token_type_equality_test_operator);
          return;
        }
        phase2_ungetc(c2);
        deliver(token_type_logic_operator);
        return;
      case '&':
      case '|':
        c2 = phase2_getc();
        if (c2 == c) {
          deliver(token_type_logic_operator);
          return;
        }
        if (c2 != '=') phase2_ungetc(c2);
        deliver(token_type_other);
        return;
      // The contents are not kept, but they have to be skipped as a unit: a double quote inside
      // would otherwise open a string literal.
      case '\'': {
        for (;;) {
          int d = phase2_getc();
          if (d == EOF || d == '\'') break;
          if (d == '\n') {
            phase2_ungetc(d);
            warning_at(tp->line_number, N_("%s:%d: warning: unterminated character constant"));
            break;
          }
          if (d == '\\') {
            d = phase2_getc();
            if (d == EOF) break;
          }
        }
        deliver(token_type_character_constant);
        return;
      }
      case '(':
        deliver(token_type_lparen);
        return;
      case ')':
        deliver(token_type_rparen);
        return;
      case '{':
        deliver(token_type_lbrace);
        return;
      case '}':
        deliver(token_type_rbrace);
        return;
      case ',':
        deliver(token_type_comma);
        return;
      case ':':
        deliver(token_type_colon);
        return;
      case '+':
      case '-':
        c2 = phase2_getc();
        if (c2 == c || c2 == '=') {
          deliver(token_type_other);
          return;
        }
        phase2_ungetc(c2);
        deliver(c == '+' ? token_type_plus : token_type_minus);
        return;
      case '=':
        c2 = phase2_getc();
        if (c2 == '=') {
          deliver(token_type_equality_test_operator);
          return;
        }
        if (c2 == '>') {
          deliver(token_type_other);
          return;
        }
        phase2_ungetc(c2);
        deliver(token_type_assign);
        return;
      case '<':
      case '>':
        c2 = phase2_getc();
        if (c2 == '=') {
          deliver(token_type_equality_test_operator);
          return;
        }
        if (c2 == c) {
          int c3 = phase2_getc();
          if (c3 != '=') phase2_ungetc(c3);
          deliver(token_type_other);
          return;
        }
        phase2_ungetc(c2);
        deliver(token_type_equality_test_operator);
        return;
      case '?':
        c2 = phase2_getc();
        if (c2 == '?') {
          deliver(token_type_logic_operator);
          return;
        }
        phase2_ungetc(c2);
        deliver(token_type_other);
        return;
      case '.':
        c2 = phase2_getc();
        phase2_ungetc(c2);
        if (!is_digit(c2)) {
          // The dot counts as a symbol, so in a.b the parser looks up a, the dot and b in turn,
          // and the name right before the parenthesis is the one that counts as callee.
          tp->string = ".";
          deliver(token_type_symbol);
          return;
        }
        break;  // a number
      case '/':
        // After these tokens an operand has to follow, so the slash opens a regular expression, as
        // in x = /a/. After a name, a number or a closing parenthesis it is a division, as in a /
        // b.
        switch (last_token_type) {
          case token_type_lparen:
          case token_type_lbrace:
          case token_type_assign:
          case token_type_return:
          case token_type_plus:
          case token_type_minus:
          case token_type_equality_test_operator:
          case token_type_logic_operator:
          case token_type_comma:
            scan_regex();
            deliver(token_type_regex_literal);
            return;
          default:
            c2 = phase2_getc();
            if (c2 != '=') phase2_ungetc(c2);
            deliver(token_type_other);
            return;
        }
      case '@':
        c2 = phase2_getc();
        if (c2 == '"') {
          // The template is read whole so that its text is not taken for code. Its separate type
          // keeps it from being joined or remembered.
          read_string(tp);
          deliver(token_type_string_template);
          return;
        }
        phase2_ungetc(c2);
        deliver(token_type_other);
        return;
      case '"':
        read_string(tp);
        deliver(token_type_string_literal);
        return;
      default:
        break;
    }
    if (c == '.' || is_digit(c)) {
      for (;;) {
        // A sign belongs to the number right after an exponent letter: 1e+5 is one token, while
        // 1+5 is three.
        bool exponent = c == 'e' || c == 'E';
        c = phase2_getc();
        if (exponent && (c == '+' || c == '-')) continue;
        if (!(is_digit(c) || is_letter(c) || c == '.')) break;
      }
      phase2_ungetc(c);
      deliver(token_type_number);
      return;
    }
    if (is_letter(c) || c == '_') {
      std::string name;
      do {
        name.push_back((char)c);
        c = phase2_getc();
      } while (is_letter(c) || is_digit(c) || c == '_');
      phase2_ungetc(c);
      // A type of its own, since a slash after return starts a regular expression.
      if (name == "return")
        deliver(token_type_return);
      else {
        tp->string = std::move(name);
        deliver(token_type_symbol);
      }
      return;
    }
    deliver(token_type_other);
    return;
  }
}

// Concatenation: "a" + "b" is one literal, in the first one's escape kind.
void vala_scanner::x_vala_lex(token_ty *tp) {
  phase3_get(tp);
  if (tp->type != token_type_string_literal) return;
  for (;;) {
    token_ty plus;
    phase3_get(&plus);
    if (plus.type != token_type_plus) {
      phase3_unget(&plus);
      return;
    }
    token_ty next;
    phase3_get(&next);
    // For "a" + b both tokens go back, next before plus, so that plus is read first again. The
    // literal "a" is then delivered alone.
    if (next.type != token_type_string_literal) {
      phase3_unget(&next);
      phase3_unget(&plus);
      return;
    }
    tp->string += next.string;
    // The joined token keeps the comments of the first literal; the reference held by this one has
    // to be given up here.
    drop_reference(next.comment);
  }
}

// Returns true at the end of the input.  Nesting is kept on an explicit
// stack.
bool vala_scanner::extract_balanced(flag_context outer_context,
                                    flag_context_list_iterator_ty context_iter,
                                    arglist_parser *ap) {
  call_stack<call_frame> stack;
  stack.open(call_frame(outer_context, context_iter, ap));
  token_ty token;
  for (;;) {
    // Fetched again for each token, because opening or closing a parenthesis changes which frame
    // is on top.
    call_frame &f = stack.top();
    x_vala_lex(&token);
    switch (token.type) {
      case token_type_symbol:
        // Remembers what this name would mean as a callee: its keyword shapes, or null, and its
        // flag contexts. A following parenthesis or literal uses them; most other tokens make the
        // frame forget them.
        f.pending = options.lookup(token.string);
        f.next_context_iter = flag_context_list_iterator(
            flag_context_list_table_lookup(flag_table, token.string.data(), token.string.size()));
        token.string.clear();
        break;
      case token_type_lparen: {
        // The new frame takes the context of the current argument and a parser for the pending
        // keyword. It is built before the stack grows, while f can still be used.
        call_frame inner(f.inner_context, f.next_context_iter,
                         arglist_parser_alloc(mlp, f.pending));
        stack.open(inner);  // f is not used after this
        break;
      }
      case token_type_rparen:
        // Closing the outermost frame means a parenthesis without a partner. extract_vala then
        // calls again with a fresh parser, so the text after it is still scanned.
        if (stack.close()) return false;
        stack.top().forget_callee();
        break;
      case token_type_comma:
        f.next_argument();
        break;
      case token_type_string_literal: {
        source_position pos{logical_file_name, (size_t)token.line_number};
        if (options.extract_all) {
          std::string s = literalstring_c.parse(token.string.c_str(), &pos, token.escape);
          refcounted_comment_list *comment = token.comment;
          if (comment != nullptr) {
            token.comment = savable_comment_convert_encoding(comment, &pos);
            // The token now holds the converted list, which is dropped after the switch on
            // extract_all; the reference to the unconverted one ends here.
            drop_reference(comment);
          }
          // Declared after the literal has been parsed and the comment converted, so the scope
          // covers just the call that remembers the message.
          source_encoding_utf8_scope utf8;
          remember_a_message(mlp, std::nullopt, std::move(s), f.inner_context, &pos, nullptr,
                             token.comment);
        } else if (f.pending != nullptr) {
          // A keyword directly followed by a literal: its argument 1.
          arglist_parser *parser = arglist_parser_alloc(mlp, f.pending);
          arglist_parser_remember_literal(parser, 1, std::move(token.string), f.inner_context,
                                          logical_file_name.c_str(), (size_t)token.line_number,
                                          token.comment, token.escape);
          arglist_parser_done(parser, 1);
        } else
          arglist_parser_remember_literal(f.parser, f.argnum, std::move(token.string),
                                          f.inner_context, logical_file_name.c_str(),
                                          (size_t)token.line_number, token.comment, token.escape);
        token.string.clear();
        drop_reference(token.comment);
        token.comment = nullptr;
        f.forget_callee();
        break;
      }
      case token_type_eof:
        stack.close_all();
        return true;
      default:
        drop_reference(token.comment);  // template strings
        token.comment = nullptr;
        token.string.clear();
        f.forget_callee();
        break;
    }
  }
}

}  // namespace

void extract_vala(FILE *fp, const char *real_filename, const char *logical_filename,
                  flag_context_list_table_ty *flag_table, msgdomain_list *mdlp) {
  vala_scanner s;
  s.fp = fp;
  s.real_file_name = real_filename;
  s.logical_file_name = logical_filename;
  s.flag_table = flag_table;
  s.mlp = mdlp->items[0]->messages;

  init_keywords();

  // Each round that returns false has stopped at an unmatched closing parenthesis. The next one
  // goes on from the same scanner state, with a new outermost parser.
  while (!s.extract_balanced(null_context, null_context_list_iterator,
                             arglist_parser_alloc(s.mlp, nullptr)))
    ;
  s.phase3_pushback.clear();
  savable_comment_reset();
}
