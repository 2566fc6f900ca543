// The Tcl scanner: a file is a list of commands and a command a list of
// words, as Tcl itself reads them.  Constant words are strings; braced words
// are read again as command lists, since Tcl hands code to its control
// commands in braces.
#include "src/xtralato/scanners/x-tcl.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "src/xtralato/xg-mixed-string.h"
#include "src/xtralato/xg-script.h"
#include "src/xtralato/xtralato.h"

// ---- Options (for the whole run) ----

// Namespace-qualified names stay whole; a leading "::" names the same
// command as the name without it.
static scanner_options options(keyword_namespaced);

void x_tcl_keyword(const char *name) { options.keyword(name); }
void x_tcl_extract_all() { options.extract_all = true; }

// Called by extract_tcl for each file, after the option setters have had their chance to change
// the keywords.
static void init_keywords() { options.init_keywords({"::msgcat::mc"}); }

void init_flag_table_tcl() {
  xtralato_record_flag("::msgcat::mc:1:pass-tcl-format");
  xtralato_record_flag("format:1:tcl-format");
}

namespace {

// A backslash-newline with the blanks after it; counts as a blank.
constexpr int BS_NL = ' ' + 256;
// The closing brace that ends the current braced word.
constexpr int CL_BRACE = '}' + 256;
// A '}' becomes CL_BRACE only when the depth falls to 0. Starting this high keeps a stray '}'
// outside any braced word an ordinary character.
constexpr int TOP_LEVEL_DEPTH = 1000000;

// Only t_string carries text. t_separator, t_bracket, t_brace and t_eof end a command; t_other is
// a word whose value is not constant.
enum word_type { t_string, t_other, t_separator, t_bracket, t_brace, t_eof };

// Names what ends the word in accumulate_word. CL_BRACE and EOF end it whatever is looked for.
enum looking_for_ty { lf_blank, lf_blank_or_bracket, lf_paren, lf_quote };

struct word {
  word_type type = t_other;
  std::string token;
  int line_number_at_start = 0;
};

// Holds the state of one scan. extract_tcl builds a new object per file, so nothing needs a reset.
// phase2 adds brace counting on top of phase1, and code that reads phase1 directly leaves
// brace_depth alone.
struct tcl_scanner {
  script_input in;
  comment_line_buffer comment;
  message_list *mlp = nullptr;
  flag_context_list_table_ty *flag_table = nullptr;
  int phase1_pushback[1];
  int phase1_pushback_length = 0;
  int phase2_pushback[2];
  int phase2_pushback_length = 0;
  int brace_depth = TOP_LEVEL_DEPTH;

  int phase1_getc();
  void phase1_ungetc(int c);
  int phase2_getc();
  void phase2_ungetc(int c);
  // Starts a count of its own for a braced word: 1 stands for the '{' just read, so the matching
  // '}' brings it to 0. The caller keeps the returned depth for phase2_pop.
  int phase2_push() {
    int saved = brace_depth;
    brace_depth = 1;
    return saved;
  }
  void phase2_pop(int depth) { brace_depth = depth; }

  int do_getc_escaped();
  int accumulate_word(word *wp, looking_for_ty looking_for, flag_context context);
  void read_word(word *wp, looking_for_ty looking_for, flag_context context);
  word_type read_command(looking_for_ty looking_for, flag_context outer_context);
  word_type read_command_list(looking_for_ty looking_for, flag_context outer_context);
  void skip_braced_flat();
  void skip_bracketed_flat();
};

// Folds a backslash-newline and the blanks behind it into one BS_NL. After any other backslash the
// next character stays in the input for do_getc_escaped.
int tcl_scanner::phase1_getc() {
  if (phase1_pushback_length > 0) {
    int c = phase1_pushback[--phase1_pushback_length];
    // A BS_NL stands for one line end, so it moves the line count like a plain newline.
    if (c == '\n' || c == BS_NL) in.line_number++;
    return c;
  }
  int c = in.do_getc();
  if (c != '\\') return c;
  c = in.do_getc();
  if (c == '\n') {
    do c = in.do_getc();
    while (c == ' ' || c == '\t');
    if (c != EOF) in.do_ungetc(c);
    return BS_NL;
  }
  if (c != EOF) in.do_ungetc(c);
  return '\\';
}

void tcl_scanner::phase1_ungetc(int c) {
  if (c == EOF) return;
  if (c == '\n' || c == BS_NL) in.line_number--;
  if (phase1_pushback_length == 1) abort();
  phase1_pushback[phase1_pushback_length++] = c;
}

// Counts braces as they pass and turns the '}' that brings the count to 0 into CL_BRACE. A
// character from the pushback is counted again, because phase2_ungetc took it off.
int tcl_scanner::phase2_getc() {
  if (phase2_pushback_length > 0) {
    int c = phase2_pushback[--phase2_pushback_length];
    if (c == '\n' || c == BS_NL)
      in.line_number++;
    else if (c == '{')
      brace_depth++;
    else if (c == '}')
      brace_depth--;
    return c;
  }
  int c = phase1_getc();
  if (c == '{')
    brace_depth++;
  else if (c == '}') {
    if (--brace_depth == 0) c = CL_BRACE;
  }
  return c;
}

// Reverses the effect of phase2_getc on line number and depth. CL_BRACE is not counted again in
// either direction: the depth stays at 0 while it waits here.
void tcl_scanner::phase2_ungetc(int c) {
  if (c == EOF) return;
  if (c == '\n' || c == BS_NL)
    in.line_number--;
  else if (c == '{')
    brace_depth--;
  else if (c == '}')
    brace_depth++;
  // Two slots are needed for a variable name followed by a single colon: for $a:b the 'b' goes
  // back first, then the ':'.
  if (phase2_pushback_length == 2) abort();
  phase2_pushback[phase2_pushback_length++] = c;
}

bool is_octal(int c) { return c >= '0' && c <= '7'; }
bool is_hex(int c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Valid only for characters that pass is_hex. Setting bit 0x20 turns 'F' into 'f', which gives 15.
int hex_value(int c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// After '\\': the escaped character's code point.
int tcl_scanner::do_getc_escaped() {
  // Reads from phase1, so an escaped brace such as \{ does not touch brace_depth.
  int c = phase1_getc();
  switch (c) {
    case EOF:
      return '\\';
    case 'a':
      return '\a';
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case 'v':
      return '\v';
    case 'x': {
      int n = 0;
      bool any = false;
      for (;;) {
        c = phase1_getc();
        if (!is_hex(c)) break;
        // Takes any number of digits but keeps the low eight bits: \x1234 gives 0x34. Without a
        // digit the result is a plain 'x'.
        n = ((n << 4) + hex_value(c)) & 0xff;
        any = true;
      }
      phase1_ungetc(c);
      return any ? n : 'x';
    }
    case 'u': {
      int n = 0, i = 0;
      for (; i < 4; i++) {
        c = phase1_getc();
        if (!is_hex(c)) {
          phase1_ungetc(c);
          break;
        }
        n = (n << 4) + hex_value(c);
      }
      return i > 0 ? n : 'u';
    }
    default:
      if (is_octal(c)) {
        int n = c - '0';
        // Up to three digits, as \101 giving 1, 8, 65; the mask keeps larger values such as \777
        // to one byte.
        for (int i = 1; i < 3; i++) {
          c = phase1_getc();
          if (!is_octal(c)) {
            phase1_ungetc(c);
            break;
          }
          n = n * 8 + (c - '0');
        }
        return n & 0xff;
      }
      return c;
  }
}

void append_utf8(std::string *s, int uc) {
  // A lone surrogate has no UTF-8 form.
  if (uc >= 0xD800 && uc < 0xE000) uc = 0xFFFD;
  uint8_t buf[6];
  int n = u8_uctomb(buf, (ucs4_t)uc, sizeof buf);
  // A code point that u8_uctomb cannot convert gives a negative n and adds nothing.
  if (n > 0) s->append((const char *)buf, n);
}

bool is_name_char(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Beyond the nesting limit a braced word is skipped without being read as
// commands.  The '{' was counted in brace_depth; the skipped part is not.
void tcl_scanner::skip_braced_flat() {
  int depth = 1;
  for (;;) {
    int c = phase1_getc();
    if (c == EOF) break;
    if (c == '\\') {
      // The character after a backslash is skipped, so an escaped brace does not change the depth.
      if (phase1_getc() == EOF) break;
    } else if (c == '{') {
      depth++;
    } else if (c == '}' && --depth == 0) {
      break;
    }
  }
  // Takes off the '{' that phase2_getc counted; its '}' was read from phase1 and so never counted.
  brace_depth--;
}

// The same for a command substitution: up to its ']'.
void tcl_scanner::skip_bracketed_flat() {
  int depth = 1;
  for (;;) {
    int c = phase2_getc();
    if (c == EOF) return;
    if (c == CL_BRACE) {
      // The end of the surrounding braced word also ends the skipping, and it goes back so that
      // the reader of that word still sees it.
      phase2_ungetc(c);
      return;
    }
    if (c == '\\') {
      if (phase1_getc() == EOF) return;
    } else if (c == '[') {
      depth++;
    } else if (c == ']' && --depth == 0) {
      return;
    }
  }
}

// Adds text to wp while it is a t_string; a variable or command substitution makes it t_other, and
// reading goes on only to find the end. The terminator is returned, not pushed back, so the caller
// decides whether it is consumed.
int tcl_scanner::accumulate_word(word *wp, looking_for_ty looking_for, flag_context context) {
  for (;;) {
    int c = phase2_getc();
    if (c == EOF || c == CL_BRACE) return c;
    if (looking_for == lf_blank || looking_for == lf_blank_or_bracket) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ';' ||
          c == BS_NL)
        return c;
      if (looking_for == lf_blank_or_bracket && c == ']') return c;
    } else if (looking_for == lf_paren) {
      if (c == ')') return c;
    } else if (c == '"') {
      return c;
    }
    if (c == '$') {
      c = phase2_getc();
      if (c == '{') {
        // The '{' raised brace_depth, so the matching '}' normally arrives as a plain one and
        // leaves the count even.
        do c = phase2_getc();
        while (c != EOF && c != '}' && c != CL_BRACE);
        wp->type = t_other;
        continue;
      }
      bool nonempty = false;
      for (;;) {
        if (is_name_char(c)) {
          nonempty = true;
          c = phase2_getc();
        } else if (c == ':') {
          // Two or more colons belong to the name, as in $ns::var. A single colon ends it and is
          // put back as text.
          c = phase2_getc();
          if (c != ':') {
            phase2_ungetc(c);
            c = ':';
            break;
          }
          nonempty = true;
          do c = phase2_getc();
          while (c == ':');
        } else {
          break;
        }
      }
      if (c == '(') {
        nesting_guard guard(in);
        word index;
        index.type = t_other;
        // The index text is thrown away, but it is read as a word so that commands in brackets
        // inside it are scanned too.
        int t = guard.entered ? accumulate_word(&index, lf_paren, null_context) : ')';
        if (t != EOF && t != ')') phase2_ungetc(t);
        wp->type = t_other;
      } else {
        phase2_ungetc(c);
        // A '$' with no name after it is literal, so the word "a $ b" stays constant.
        if (nonempty)
          wp->type = t_other;
        else if (wp->type == t_string)
          wp->token += '$';
      }
      continue;
    }
    if (c == '[') {
      // The inner command gets this word's context as its outer one, so a call in brackets can
      // inherit the format of the argument it fills.
      nesting_guard guard(in);
      if (guard.entered)
        read_command_list(lf_blank_or_bracket, context);
      else
        skip_bracketed_flat();
      wp->type = t_other;
      continue;
    }
    if (c == '\\') {
      int uc = do_getc_escaped();
      if (wp->type == t_string) append_utf8(&wp->token, uc);
      continue;
    }
    // The mask also turns a BS_NL inside quotes into a blank: 288 & 0xff is 32.
    if (wp->type == t_string) wp->token += (char)(c & 0xff);
  }
}

void tcl_scanner::read_word(word *wp, looking_for_ty looking_for, flag_context context) {
  int c;
  do c = phase2_getc();
  while (c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == BS_NL);
  *wp = word();
  if (c == '\n') {
    in.newline_seen();
    wp->type = t_separator;
    return;
  }
  // A ']' ends the command only inside a command substitution; elsewhere it starts an ordinary
  // word.
  if (c == ';' || c == CL_BRACE || c == EOF || (c == ']' && looking_for == lf_blank_or_bracket)) {
    wp->type = c == ';' ? t_separator : c == CL_BRACE ? t_brace : c == EOF ? t_eof : t_bracket;
    if (c != EOF) in.code_seen();
    return;
  }
  if (c == '{') {
    nesting_guard guard(in);
    if (guard.entered) {
      // The saved depth includes the '{' but the matching '}' is taken from the inner count, hence
      // the 1. From the top level: 1000000 becomes 1000001 at the '{', the inner count starts at
      // 1, and the restored value is 1000000.
      int saved = phase2_push() - 1;
      word_type terminator = read_command_list(lf_blank, null_context);
      if (terminator == t_brace) phase2_pop(saved);
    } else {
      skip_braced_flat();
    }
    // A braced word counts as code, so its own text is not handed on as an argument.
    wp->type = t_other;
  } else if (c == '"') {
    wp->type = t_string;
    wp->line_number_at_start = in.line_number;
    int t = accumulate_word(wp, lf_quote, context);
    if (t != EOF && t != '"') phase2_ungetc(t);
  } else {
    // The first character goes back because it may itself be a '$', '[' or backslash, which
    // accumulate_word must handle.
    phase2_ungetc(c);
    wp->type = t_string;
    wp->line_number_at_start = in.line_number;
    int t = accumulate_word(wp, looking_for == lf_blank_or_bracket ? lf_blank_or_bracket : lf_blank,
                            context);
    // The terminator is left for the next read_word, which turns a newline or ';' into t_separator
    // and a ']' into t_bracket.
    if (t != EOF) phase2_ungetc(t);
  }
  if (wp->type != t_string) wp->token.clear();
  in.code_seen();
}

// Skips comments, then reads words up to a terminator. For ::msgcat::mc "Hello" word 0 sets up the
// parser, word 1 is remembered as argument 1, and the newline finishes the parser with n at 2.
word_type tcl_scanner::read_command(looking_for_ty looking_for, flag_context outer_context) {
  for (;;) {
    int c;
    do c = phase2_getc();
    while (c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == BS_NL);
    // A '#' opens a comment only where a command could start; in later words it is plain text.
    if (c != '#') {
      phase2_ungetc(c);
      break;
    }
    in.last_comment_line = in.line_number;
    comment.start();
    for (;;) {
      c = phase2_getc();
      if (c == '\n' || c == CL_BRACE || c == EOF) break;
      if (comment.empty() && (c == ' ' || c == '\t')) continue;
      comment.add(c & 0xff);
    }
    comment.line_end();
    if (c == EOF) break;
  }

  flag_context_list_iterator_ty context_iter = null_context_list_iterator;
  arglist_parser *parser = nullptr;
  int n = 0;
  for (;; n++) {
    flag_context inner_context =
        n == 0
            ? null_context
            : inherited_context(outer_context, flag_context_list_iterator_advance(&context_iter));
    word w;
    read_word(&w, looking_for, inner_context);
    // Texts are handed on as C strings: they end at the first NUL.
    if (w.type == t_string) w.token.resize(strlen(w.token.c_str()));
    if (w.type == t_separator || w.type == t_bracket || w.type == t_brace || w.type == t_eof) {
      // The parser stays null when the command name was not constant, and then there is nothing to
      // finish.
      if (parser != nullptr) arglist_parser_done(parser, n);
      return w.type;
    }
    // The token is copied, since it may still serve below as command name or argument.
    if (w.type == t_string && options.extract_all) {
      source_position pos{in.logical_file_name, (size_t)w.line_number_at_start};
      remember_a_message(mlp, std::nullopt, w.token, inner_context, &pos, nullptr, savable_comment);
    }
    if (n == 0) {
      if (w.type == t_string) {
        const char *name = w.token.c_str();
        size_t len = w.token.size();
        // Both spellings give one key: "::msgcat::mc" with 12 characters is looked up as
        // "msgcat::mc" with 10.
        if (len >= 2 && name[0] == ':' && name[1] == ':') {
          name += 2;
          len -= 2;
        }
        parser = arglist_parser_alloc(mlp, keyword_table_lookup(&options.keywords, name, len));
        context_iter =
            flag_context_list_iterator(flag_context_list_table_lookup(flag_table, name, len));
      }
    } else if (w.type == t_string && parser != nullptr) {
      arglist_parser_remember(parser, n, std::move(w.token), inner_context,
                              in.logical_file_name.c_str(), w.line_number_at_start,
                              savable_comment);
    }
  }
}

// Passes the last terminator on, so read_word can tell a closed braced word from one cut off by
// the end of the file.
word_type tcl_scanner::read_command_list(looking_for_ty looking_for, flag_context outer_context) {
  for (;;) {
    word_type t = read_command(looking_for, outer_context);
    if (t != t_separator) return t;
  }
}

}  // namespace

void extract_tcl(FILE *fp, const char *real_filename, const char *logical_filename,
                 flag_context_list_table_ty *flag_table, msgdomain_list *mdlp) {
  // Lives until the function returns and so covers the whole scan, in which append_utf8 writes
  // escapes as UTF-8.
  source_encoding_utf8_scope utf8;
  tcl_scanner s;
  s.mlp = mdlp->items[0]->messages;
  s.in.begin(fp, real_filename, logical_filename);
  s.flag_table = flag_table;
  init_keywords();
  // With lf_blank a ']' does not end the list, and TOP_LEVEL_DEPTH keeps a stray '}' plain, so
  // reading goes on to the end of the file.
  s.read_command_list(lf_blank, null_context);
  s.in.end();
}
