// The Lua scanner: bytes, comments, tokens, ".." joining of literals and
// dotted names as layers, then a call parser over the tokens.
#include "src/xtralato/scanners/x-lua.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "src/xtralato/xg-balanced.h"
#include "src/xtralato/xg-pushback.h"
#include "src/xtralato/xg-script.h"
#include "src/xtralato/xtralato.h"

// ---- Options (for the whole run) ----

static scanner_options options;

// Goes into the shared options, not into a scanner object, so it holds for the files scanned after
// the call.
void x_lua_keyword(const char *name) { options.keyword(name); }
void x_lua_extract_all() { options.extract_all = true; }

// The positions of the tralato entries match the keyword list in extract_lua, such as 2 and 3 for
// tralato.dntralato, so a change to one needs the other.
void init_flag_table_lua() {
  for (const char *spec :
       {"_:1:pass-lua-format", "tralato.tralato:1:pass-lua-format",
        "tralato.dtralato:2:pass-lua-format", "tralato.dctralato:2:pass-lua-format",
        "tralato.ntralato:1:pass-lua-format", "tralato.ntralato:2:pass-lua-format",
        "tralato.dntralato:2:pass-lua-format", "tralato.dntralato:3:pass-lua-format",
        "tralato.dcntralato:2:pass-lua-format", "tralato.dcntralato:3:pass-lua-format",
        "string.format:1:lua-format"})
    xtralato_record_flag(spec);
}

namespace {

// token_type_operator1 holds operators that bind tighter than "..", such as '+' and not;
// token_type_operator2 holds looser ones, such as "==" and or. phase4_get needs this split to
// decide on joining.
enum token_type {
  token_type_eof,
  token_type_lparen,
  token_type_rparen,
  token_type_lbracket,
  token_type_rbracket,
  token_type_comma,
  token_type_dot,
  token_type_doubledot,
  token_type_operator1,
  token_type_operator2,
  token_type_string,
  token_type_number,
  token_type_symbol,
  token_type_other
};

// A string token owns one reference to its comment list. Moving a token copies the pointer, so
// after a push back the pushed token holds the reference and the old variable must not be freed.
struct token_ty {
  token_type type = token_type_eof;
  std::string string;                          // strings and symbols
  refcounted_comment_list *comment = nullptr;  // strings
  int line_number = 0;
};

void free_token(token_ty *tp) {
  if (tp->type == token_type_string) drop_reference(tp->comment);
  tp->comment = nullptr;
}

// Layers of readers for one file: phase1_getc gives bytes, phase2_getc replaces comments by a
// blank or a newline, phase3_get makes tokens, phase4_get joins literals and x_lua_lex joins
// dotted names for the call parser. The insides of strings, and the later bytes of longer tokens,
// come straight from phase1_getc, so "--" in a string starts no comment.
struct lua_scanner {
  script_input in;
  comment_line_buffer comment;
  message_list *mlp = nullptr;
  flag_context_list_table_ty *flag_table = nullptr;
  bool first_character = true;
  // Type of the token phase4_get returned last; it tells whether a literal that follows is free to
  // be joined.
  token_type phase4_last = token_type_eof;
  pushback<int, 2> phase1_pushback;
  // Three places, because phase4_get may have to return "..", a string and the token after it at
  // once.
  pushback<token_ty, 3> phase3_pushback;
  pushback<token_ty, 3> phase4_pushback;

  int phase1_getc();
  void phase1_ungetc(int c);
  int phase2_getc();
  void eat_comment_line();
  void long_comment(int level);
  void read_short_string(int quote, std::string *text);
  void read_long_string(int level, std::string *text);
  void phase3_get(token_ty *tp);
  void phase3_unget(token_ty *tp) { phase3_pushback.push(std::move(*tp)); }
  void phase4_get(token_ty *tp);
  void phase4_unget(token_ty *tp) { phase4_pushback.push(std::move(*tp)); }
  void x_lua_lex(token_ty *tp);

  // What the call parser needs.  Texts stay in the source encoding.
  typedef token_ty balanced_token;
  static constexpr bool balanced_source_encoding = true;
  void lex(token_ty *tp) { x_lua_lex(tp); }
  balanced_token_kind balanced_kind(const token_ty &t) const { return balanced_kind_of(t.type); }
  const callshapes *balanced_keyword(const std::string &name) const { return options.lookup(name); }
  void balanced_string(message_list *mlp, token_ty &token, balanced_frame &f);
};

// A '#' first line (a shebang) is skipped, its newline counted.
int lua_scanner::phase1_getc() {
  if (!phase1_pushback.empty()) {
    int c = phase1_pushback.pop();
    // Mirrors phase1_ungetc, which took this newline off the count when it was put back.
    if (c == '\n') in.line_number++;
    return c;
  }
  int c = in.do_getc();
  if (first_character) {
    first_character = false;
    if (c == '#') {
      do c = in.do_getc();
      while (c != '\n' && c != EOF);
      if (c == '\n') c = in.do_getc();
    }
  }
  return c;
}

void lua_scanner::phase1_ungetc(int c) {
  // EOF is not stored, so callers can pass on whatever they read; the next read asks the input
  // again.
  if (c == EOF) return;
  if (c == '\n') in.line_number--;
  phase1_pushback.push(c);
}

void lua_scanner::eat_comment_line() {
  for (;;) {
    int c = phase1_getc();
    if (c == '\n' || c == EOF) break;
    if (comment.empty() && (c == ' ' || c == '\t')) continue;
    comment.add(c);
  }
  comment.line_end(0);
}

// After "--[" LEVEL '=' "[": up to the matching closing bracket.
void lua_scanner::long_comment(int level) {
  comment.start();
  // With level 2 and the text "]=]==]", the count reaches 1, the second ']' restarts it at 0, and
  // it is 2 at the third ']', which closes the comment.
  int candidate = -1;  // '=' counted since an open ']', or -1 for none
  for (;;) {
    int c = phase1_getc();
    if (c == EOF) return;  // the unfinished line is dropped
    if (!(comment.empty() && (c == ' ' || c == '\t'))) comment.add(c);
    if (c == ']') {
      if (candidate == level) {
        // The closing bracket is already in the buffer; level + 2 is its length, 4 for "]==]".
        comment.line_end(level + 2);
        in.last_comment_line = in.line_number;
        return;
      }
      // A ']' that does not close starts a new candidate.
      candidate = 0;
    } else if (c == '=' && candidate >= 0) {
      candidate++;
    } else {
      candidate = -1;
      if (c == '\n') {
        comment.line_end(1);
        comment.start();
      }
    }
  }
}

// A long comment becomes a blank and a line comment a newline, so the tokens around it stay apart
// and phase3_get can report the newline that the line comment swallowed.
int lua_scanner::phase2_getc() {
  int c = phase1_getc();
  if (c != '-') return c;
  c = phase1_getc();
  if (c != '-') {
    phase1_ungetc(c);
    return '-';
  }
  // Saved now, because in an empty comment the next read already takes the newline and moves the
  // line number on.
  int comment_line = in.line_number;
  c = phase1_getc();
  if (c == '[') {
    int level = 0;
    c = phase1_getc();
    while (c == '=') {
      level++;
      c = phase1_getc();
    }
    if (c == '[') {
      long_comment(level);
      return ' ';
    }
    comment.start();
    // The '[' and the '=' signs were consumed in looking for a long bracket; in "--[=x" they are
    // comment text after all.
    comment.add('[');
    for (int i = 0; i < level; i++) comment.add('=');
  } else {
    comment.start();
  }
  phase1_ungetc(c);
  in.last_comment_line = comment_line;
  eat_comment_line();
  return '\n';
}

bool is_hex_digit(int c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Expects a hex digit. Setting bit 0x20 turns capitals into small letters: 'F' becomes 'f' and
// gives 15.
int hex_value(int c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// Starts after the opening quote. An unclosed string ends at the newline or the end of file and
// keeps the text up to there.
void lua_scanner::read_short_string(int quote, std::string *text) {
  for (;;) {
    int c = phase1_getc();
    if (c == quote || c == '\n' || c == EOF) return;
    if (c != '\\') {
      *text += (char)c;
      continue;
    }
    c = phase1_getc();
    switch (c) {
      case EOF:
        return;
      case 'a':
        *text += '\a';
        break;
      case 'b':
        *text += '\b';
        break;
      case 'f':
        *text += '\f';
        break;
      case 'n':
        *text += '\n';
        break;
      case 'r':
        *text += '\r';
        break;
      case 't':
        *text += '\t';
        break;
      case 'v':
        *text += '\v';
        break;
      case 'x': {
        int c1 = phase1_getc();
        if (!is_hex_digit(c1)) {
          phase1_ungetc(c1);
          break;
        }
        int c2 = phase1_getc();
        if (!is_hex_digit(c2)) {
          phase1_ungetc(c2);
          break;
        }
        *text += (char)(hex_value(c1) * 16 + hex_value(c2));
        break;
      }
      case 'z':
        // Line breaks are skipped too, which lets a literal go on, indented, on the next line.
        do c = phase1_getc();
        while (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f' || c == '\v');
        phase1_ungetc(c);
        break;
      default:
        if (c >= '0' && c <= '9') {
          int value = c - '0';
          // Up to three digits, decimal and not octal: "\065" gives 65. A value above 255 fits no
          // byte and adds nothing.
          for (int i = 1; i < 3; i++) {
            c = phase1_getc();
            if (!(c >= '0' && c <= '9')) {
              phase1_ungetc(c);
              break;
            }
            value = value * 10 + (c - '0');
          }
          if (value < 256) *text += (char)value;
        } else {
          *text += (char)c;
        }
        break;
    }
  }
}

void lua_scanner::read_long_string(int level, std::string *text) {
  for (;;) {
    int c = phase1_getc();
    if (c == EOF) return;
    if (c != ']') {
      *text += (char)c;
      continue;
    }
    // A ']' that does not close is added with its '=' signs, and the character after them goes
    // back, as it may be the ']' that does. At level 0, "a]=]]" gives the text "a]=".
    int n = 0;
    c = phase1_getc();
    while (c == '=') {
      n++;
      c = phase1_getc();
    }
    if (c == ']' && n == level) return;
    *text += ']';
    text->append(n, '=');
    phase1_ungetc(c);
  }
}

bool is_name_start(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

void lua_scanner::phase3_get(token_ty *tp) {
  if (!phase3_pushback.empty()) {
    *tp = phase3_pushback.pop();
    return;
  }
  *tp = token_ty();
  for (;;) {
    // Set again on each round, so that after blanks and comments it is the line where the token
    // starts.
    tp->line_number = in.line_number;
    int c = phase2_getc();
    switch (c) {
      case EOF:
        tp->type = token_type_eof;
        return;
      case '\n':
        in.newline_seen();
        continue;
      case ' ':
      case '\t':
      case '\f':
        continue;
      default:
        break;
    }
    in.code_seen();
    switch (c) {
      case '(':
        tp->type = token_type_lparen;
        return;
      case ')':
        tp->type = token_type_rparen;
        return;
      case ',':
        tp->type = token_type_comma;
        return;
      case ']':
        tp->type = token_type_rbracket;
        return;
      case '+':
      case '-':
      case '*':
      case '/':
      case '^':
      case '%':
      case '#':
        tp->type = token_type_operator1;
        return;
      case '<':
      case '>':
      case '=': {
        int c2 = phase1_getc();
        if (c2 != '=') phase1_ungetc(c2);
        tp->type = token_type_operator2;
        return;
      }
      case '~': {
        int c2 = phase1_getc();
        if (c2 == '=') {
          tp->type = token_type_operator2;
          return;
        }
        phase1_ungetc(c2);
        continue;
      }
      case '.': {
        int c2 = phase1_getc();
        if (c2 == '.') {
          int c3 = phase1_getc();
          if (c3 == '.') {
            tp->type = token_type_other;
            return;
          }
          phase1_ungetc(c3);
          tp->type = token_type_doubledot;
          return;
        }
        phase1_ungetc(c2);
        // In .5 the dot is dropped and the next round reads 5 as a number, so x_lua_lex sees no
        // dot there.
        if (is_digit(c2)) continue;
        tp->type = token_type_dot;
        return;
      }
      case '"':
      case '\'':
        read_short_string(c, &tp->string);
        tp->type = token_type_string;
        // The reference is taken at once, since phase4_get reads ahead and may pass comments that
        // belong to later strings.
        tp->comment = add_reference(savable_comment);
        return;
      case '[': {
        int level = 0;
        int c2 = phase1_getc();
        while (c2 == '=') {
          level++;
          c2 = phase1_getc();
        }
        if (c2 == '[') {
          read_long_string(level, &tp->string);
          tp->type = token_type_string;
          tp->comment = add_reference(savable_comment);
          return;
        }
        phase1_ungetc(c2);
        if (level > 0) continue;
        tp->type = token_type_lbracket;
        return;
      }
      default:
        break;
    }
    // The digits are not kept, as just the type of a number is passed on. 12.5e-3 goes through all
    // three steps below.
    if (is_digit(c)) {
      for (;;) {
        c = phase1_getc();
        if (!is_digit(c)) break;
      }
      if (c == '.') {
        do c = phase1_getc();
        while (is_digit(c));
      }
      if (c == 'e' || c == 'E') {
        c = phase1_getc();
        if (c == '+' || c == '-') c = phase1_getc();
        while (is_digit(c)) c = phase1_getc();
      }
      phase1_ungetc(c);
      tp->type = token_type_number;
      return;
    }
    if (is_name_start(c)) {
      std::string name;
      while (is_name_start(c) || is_digit(c)) {
        name += (char)c;
        c = phase1_getc();
      }
      phase1_ungetc(c);
      // These words count as operators in phase4_get, so they must not come out as names.
      if (name == "not")
        tp->type = token_type_operator1;
      else if (name == "and" || name == "or")
        tp->type = token_type_operator2;
      else {
        tp->type = token_type_symbol;
        tp->string = std::move(name);
      }
      return;
    }
    tp->type = token_type_other;
    return;
  }
}

// Literals joined with "..", unless an operator binds the last one more
// tightly or an operand before the first one takes it.
void lua_scanner::phase4_get(token_ty *tp) {
  if (!phase4_pushback.empty()) {
    *tp = phase4_pushback.pop();
    // A token that was put back has been through the joining already; phase4_last still has to
    // follow it, for the literal that may come next.
    phase4_last = tp->type;
    return;
  }
  phase3_get(tp);
  // After these types the literal is not free: in f "a" .. "b" the call takes "a" first, and in x
  // .. "a" .. "b" the string already belongs to the join on its left.
  if (tp->type == token_type_string &&
      !(phase4_last == token_type_operator1 || phase4_last == token_type_dot ||
        phase4_last == token_type_symbol || phase4_last == token_type_doubledot ||
        phase4_last == token_type_rparen)) {
    for (;;) {
      token_ty t2;
      phase3_get(&t2);
      if (t2.type != token_type_doubledot) {
        phase3_unget(&t2);
        break;
      }
      token_ty t3;
      phase3_get(&t3);
      if (t3.type != token_type_string) {
        phase3_unget(&t3);
        phase3_unget(&t2);
        break;
      }
      token_ty t4;
      phase3_get(&t4);
      // In "a" .. "b" + 1 the plus takes "b", so "a" stays alone. The three tokens go back last
      // one first, to come out again in order.
      bool binds = t4.type == token_type_operator1;
      phase3_unget(&t4);
      if (binds) {
        phase3_unget(&t3);
        phase3_unget(&t2);
        break;
      }
      // The joined token keeps the line and comment of its first literal, so the reference held by
      // the later one is released.
      tp->string += t3.string;
      free_token(&t3);
    }
  }
  phase4_last = tp->type;
}

// Turns the tokens tralato, dot and ntralato into the one symbol tralato.ntralato, the form in
// which the keywords are listed. The token read beyond the name goes back for the next call.
void lua_scanner::x_lua_lex(token_ty *tp) {
  phase4_get(tp);
  if (tp->type != token_type_symbol) return;
  for (;;) {
    token_ty t2;
    phase4_get(&t2);
    if (t2.type != token_type_dot) {
      phase4_unget(&t2);
      return;
    }
    token_ty t3;
    phase4_get(&t3);
    if (t3.type != token_type_symbol) {
      phase4_unget(&t3);
      phase4_unget(&t2);
      return;
    }
    tp->string += '.';
    tp->string += t3.string;
  }
}

// A string where the call parser stands.  Texts are handed on as C
// strings: they end at the first NUL.  A keyword right before a string
// calls it with that one argument.
void lua_scanner::balanced_string(message_list *mlp, token_ty &token, balanced_frame &f) {
  token.string.resize(strlen(token.string.c_str()));
  // With extract_all a string becomes a message of its own, and no argument parser gets it.
  if (options.extract_all) {
    source_position pos{in.logical_file_name, (size_t)token.line_number};
    remember_a_message(mlp, std::nullopt, token.string, f.inner_context, &pos, nullptr,
                       token.comment);
  } else if (f.pending != nullptr) {
    // For _"text" a parser is made, given its one argument and finished right here, since no
    // closing parenthesis will follow to end the call.
    arglist_parser *ap = arglist_parser_alloc(mlp, f.pending);
    arglist_parser_remember(ap, 1, std::move(token.string), f.inner_context,
                            in.logical_file_name.c_str(), token.line_number, token.comment);
    arglist_parser_done(ap, 1);
  } else {
    arglist_parser_remember(f.parser, f.argnum, std::move(token.string), f.inner_context,
                            in.logical_file_name.c_str(), token.line_number, token.comment);
  }
}

}  // namespace

// Each file gets a fresh scanner, while options stay. The messages go to the first domain, so mdlp
// must hold at least one. As long as extract_balanced returns false it is called again with a new
// parser, so scanning goes on to the end of the file.
void extract_lua(FILE *fp, const char *real_filename, const char *logical_filename,
                 flag_context_list_table_ty *flag_table, msgdomain_list *mdlp) {
  lua_scanner s;
  s.mlp = mdlp->items[0]->messages;
  s.flag_table = flag_table;
  s.in.begin(fp, real_filename, logical_filename);
  options.init_keywords({"_", "tralato.tralato", "tralato.dtralato:2", "tralato.dctralato:2",
                         "tralato.ntralato:1,2", "tralato.dntralato:2,3",
                         "tralato.dcntralato:2,3"});
  while (!extract_balanced(s, s.mlp, bt_eof, null_context, null_context_list_iterator,
                           arglist_parser_alloc(s.mlp, nullptr))) {}
  s.in.end();
}
