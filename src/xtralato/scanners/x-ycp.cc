// The YCP scanner: strings inside the translation syntax _( ... ), with
// an optional plural after a comma, and the flag contexts of the calls
// around them.
#include "src/xtralato/scanners/x-ycp.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "src/xtralato/xg-message.h"
#include "src/xtralato/xg-script.h"

// Marks argument 1 of these functions as a format string. In sformat(_("x"), n) the flag reaches
// "x" through the frames of extract_all_parenthesized: the inner _( inherits the context of the
// argument it stands in.
void init_flag_table_ycp() {
  for (const char *spec :
       {"sformat:1:ycp-format", "y2debug:1:ycp-format", "y2milestone:1:ycp-format",
        "y2warning:1:ycp-format", "y2error:1:ycp-format", "y2security:1:ycp-format",
        "y2internal:1:ycp-format"})
    xtralato_record_flag(spec);
}

namespace {

enum token_type {
  token_type_eof,
  token_type_lparen,
  token_type_rparen,
  token_type_comma,
  token_type_i18n,
  token_type_string,
  token_type_symbol,
  token_type_other
};

struct token_ty {
  token_type type = token_type_eof;
  std::string string;
  refcounted_comment_list *comment = nullptr;
  int line_number = 0;
};

// A string token holds a reference to its comment list; for the other types there is nothing to
// drop.
void free_token(token_ty *tp) {
  if (tp->type == token_type_string) drop_reference(tp->comment);
  tp->comment = nullptr;
  tp->string.clear();
}

}  // namespace

// The scanner state lives in these statics, so one file must be finished before the next is begun.
// extract_ycp resets the counter and the pushback flags for each file.
static script_input in;
// Characters read so far on the current line. phase2_getc only asks whether it is 0, since a #
// opens a comment just at the start of a line.
static int char_in_line = 0;
static flag_context_list_table_ty *flag_context_list_table;
static comment_line_buffer comment;
static int phase2_pushback = EOF;
static bool phase2_pushed = false;
static token_ty phase5_pushback;
static bool phase5_pushed = false;

static int phase1_getc() {
  int c = in.do_getc();
  if (c == '\n')
    char_in_line = 0;
  else if (c != EOF && char_in_line < INT_MAX)
    char_in_line++;
  return c;
}

static void phase1_ungetc(int c) {
  if (c == EOF) return;
  // The length of the line just left is not known, and any value but 0 will do: the newline is
  // still to be read again, and reading it sets the counter to 0.
  if (c == '\n')
    char_in_line = INT_MAX;
  else
    char_in_line--;
  in.do_ungetc(c);
}

// Reads the rest of a # or // comment. It returns a newline also at the end of the input; the read
// after that gives the EOF.
static int line_comment() {
  in.last_comment_line = in.line_number;
  comment.start();
  int c;
  for (;;) {
    c = phase1_getc();
    if (c == EOF || c == '\n') break;
    if (comment.empty() && (c == ' ' || c == '\t')) continue;
    comment.add(c);
  }
  savable_comment_add(comment.buffer.c_str());
  return '\n';
}

static int phase2_getc() {
  if (phase2_pushed) {
    phase2_pushed = false;
    return phase2_pushback;
  }
  int c;
  // At the start of a line the indentation is skipped first, so an indented # opens a comment too.
  // Further along the line, # is an ordinary character.
  if (char_in_line == 0) {
    do c = phase1_getc();
    while (c == ' ' || c == '\t');
    if (c == '#') return line_comment();
  } else
    c = phase1_getc();
  if (c != '/') return c;
  c = phase1_getc();
  if (c == '/') return line_comment();
  if (c != '*') {
    phase1_ungetc(c);
    return '/';
  }
  // A block comment.
  comment.start();
  int line_start = in.line_number;
  bool last_was_star = false;
  for (;;) {
    c = phase1_getc();
    if (c == EOF) break;
    if (c == '/' && last_was_star) {
      // The star of the closing delimiter was added to the buffer before the slash showed what it
      // was, so it is taken out again.
      comment.buffer.pop_back();
      comment.line_end();
      break;
    }
    last_was_star = c == '*';
    if (c == '\n') {
      comment.line_end();
      comment.start();
      line_start = in.line_number;
      continue;
    }
    if (comment.empty() && (c == ' ' || c == '\t')) continue;
    comment.add(c);
  }
  in.last_comment_line = line_start;
  return ' ';
}

static void phase2_ungetc(int c) {
  // EOF is not kept, as the next read meets it again. There is room for one character, and a
  // second one aborts.
  if (c == EOF) return;
  if (phase2_pushed) abort();
  phase2_pushback = c;
  phase2_pushed = true;
}

// A character of a string, or EOF at its end.
static int phase7_getc() {
  // Reads below the comment layer, so // or # inside a string is text. An escaped quote is
  // returned as a character, while the closing one becomes EOF, which lets the caller tell them
  // apart.
  int c = phase1_getc();
  if (c == '"' || c == EOF) return EOF;
  if (c != '\\') return c;
  for (;;) {
    c = phase1_getc();
    switch (c) {
      case '\n':
        // A backslash before a newline joins the lines: both vanish and the next character counts.
        // If that is a quote the string ends, and if it is a backslash the loop goes round to
        // decode a new escape.
        c = phase1_getc();
        if (c == '"' || c == EOF) return EOF;
        if (c == '\\') continue;
        return c;
      case 'b':
        return 8;
      case 'f':
        return 12;
      case 'n':
        return 10;
      case 'r':
        return 13;
      case 't':
        return 9;
      default:
        return c;
    }
  }
}

static bool is_ident_char(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Delivers a pushed-back token if there is one, else the next from the input. Numbers come out as
// symbols, because is_ident_char accepts digits at the start too.
static void phase5_get(token_ty *tp) {
  if (phase5_pushed) {
    phase5_pushed = false;
    *tp = std::move(phase5_pushback);
    // The reference to the comments has moved to the caller's token and must not be held twice.
    phase5_pushback.comment = nullptr;
    return;
  }
  tp->string.clear();
  tp->comment = nullptr;
  tp->line_number = in.line_number;
  for (;;) {
    int c = phase2_getc();
    switch (c) {
      case '\t':
      case '\r':
      case ' ':
        continue;
      case '\n':
        in.newline_seen();
        continue;
      case EOF:
        tp->type = token_type_eof;
        return;
      default:
        break;
    }
    in.last_non_comment_line = tp->line_number;
    switch (c) {
      case '"':
        for (int c2; (c2 = phase7_getc()) != EOF;) tp->string.push_back(static_cast<char>(c2));
        tp->type = token_type_string;
        tp->comment = add_reference(savable_comment);
        return;
      case '(':
        tp->type = token_type_lparen;
        return;
      case ')':
        tp->type = token_type_rparen;
        return;
      case ',':
        tp->type = token_type_comma;
        return;
      default:
        break;
    }
    if (is_ident_char(c)) {
      for (; is_ident_char(c); c = phase2_getc()) tp->string.push_back(static_cast<char>(c));
      // The parenthesis has to follow at once and becomes part of this token, so no separate
      // lparen comes after it. With a space, as in _ ("x"), the result is a symbol and an lparen,
      // and nothing is extracted.
      if (tp->string == "_" && c == '(') {
        tp->string.clear();
        tp->type = token_type_i18n;
        return;
      }
      phase2_ungetc(c);
      tp->type = token_type_symbol;
      return;
    }
    tp->type = token_type_other;
    return;
  }
}

static void phase5_unget(token_ty *tp) {
  // The end of the input need not be kept, since the next read finds it again.
  if (tp->type == token_type_eof) return;
  if (phase5_pushed) abort();
  phase5_pushback = std::move(*tp);
  tp->comment = nullptr;
  phase5_pushed = true;
}

// Inside a translation call adjacent strings are one.
static void phase8_get(token_ty *tp) {
  phase5_get(tp);
  if (tp->type != token_type_string) return;
  for (;;) {
    token_ty next;
    phase5_get(&next);
    if (next.type != token_type_string) {
      phase5_unget(&next);
      return;
    }
    tp->string += next.string;
    // Only the comments of the first string stay with the joined one.
    free_token(&next);
  }
}

namespace {

// One open parenthesis.  Kept on an explicit stack: generated code may
// nest deeply.
struct paren_frame {
  bool in_i18n;
  // 1 means a string here is a message, 2 that the message has just been read, 0 that strings are
  // ignored. For _("a", "b", n) it runs 1, then 2 after "a", 1 after the comma, and 0 after "b",
  // which became the plural.
  int state;
  bool remembered = false;
  message *plural_mp = nullptr;
  flag_context outer_context;
  flag_context_list_iterator_ty iterator;
  // Until a name is seen, a parenthesis in this argument passes the surrounding context on
  // unchanged.
  flag_context_list_iterator_ty next_iterator = passthrough_context_list_iterator;
  flag_context context;
  paren_frame(flag_context outer, flag_context_list_iterator_ty iter, bool i18n)
      : in_i18n(i18n), state(i18n ? 1 : 0), outer_context(outer), iterator(iter) {
    context = inherited_context(outer_context, flag_context_list_iterator_advance(&iterator));
  }
};

}  // namespace

// Keeps one frame per open parenthesis, and the bottom one stands for the top level. In a
// translation frame tokens come from phase8_get, which joins strings, so two string tokens never
// follow each other there.
static void extract_all_parenthesized(message_list *mlp) {
  std::vector<paren_frame> stack;
  stack.emplace_back(null_context, null_context_list_iterator, false);
  for (;;) {
    paren_frame &f = stack.back();
    token_ty token;
    if (f.in_i18n)
      phase8_get(&token);
    else
      phase5_get(&token);
    switch (token.type) {
      case token_type_eof:
        return;
      case token_type_lparen:
      case token_type_i18n: {
        // Built from f before the push, as push_back may move the frames and leave f dangling.
        paren_frame inner(f.context, f.next_iterator, token.type == token_type_i18n);
        stack.push_back(inner);
        break;
      }
      case token_type_rparen:
        if (stack.size() > 1) {
          stack.pop_back();
          // What was just closed is not a function name, so a parenthesis right after it gets no
          // flags. State 0 means that a message or plural must directly follow the opening or the
          // comma.
          stack.back().next_iterator = null_context_list_iterator;
          stack.back().state = 0;
        } else
          stack.back() = paren_frame(null_context, null_context_list_iterator, false);
        break;
      case token_type_comma:
        // Only a comma directly after the first string leads on to the plural.
        f.state = f.state == 2 ? 1 : 0;
        f.context =
            inherited_context(f.outer_context, flag_context_list_iterator_advance(&f.iterator));
        f.next_iterator = passthrough_context_list_iterator;
        break;
      case token_type_string: {
        source_position pos{in.logical_file_name, static_cast<size_t>(token.line_number)};
        if (f.state == 1) {
          if (!f.remembered) {
            f.plural_mp = remember_a_message(mlp, std::nullopt, std::move(token.string), f.context,
                                             &pos, nullptr, token.comment);
            f.remembered = true;
            f.state = 2;
          } else {
            // Without a message to attach it to, the plural is dropped.
            if (f.plural_mp != nullptr)
              remember_a_message_plural(f.plural_mp, std::move(token.string), f.context, &pos,
                                        token.comment);
            f.state = 0;
          }
        } else
          f.state = 0;
        f.next_iterator = null_context_list_iterator;
        free_token(&token);
        break;
      }
      case token_type_symbol:
        f.next_iterator = flag_context_list_iterator(flag_context_list_table_lookup(
            flag_context_list_table, token.string.data(), token.string.size()));
        f.state = 0;
        break;
      case token_type_other:
        f.next_iterator = null_context_list_iterator;
        f.state = 0;
        break;
    }
  }
}

void extract_ycp(FILE *fp, const char *real_filename, const char *logical_filename,
                 flag_context_list_table_ty *flag_table, msgdomain_list *mdlp) {
  in.begin(fp, real_filename, logical_filename);
  char_in_line = 0;
  phase2_pushed = false;
  phase5_pushed = false;
  flag_context_list_table = flag_table;
  extract_all_parenthesized(mdlp->items[0]->messages);
  in.end();
  char_in_line = 0;
}
