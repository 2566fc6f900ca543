// The shell scanner: the shell's quoting tracked through any depth of
// backquote substitution, words and commands, and the calls of the
// runtime programs whose arguments are constant strings.
#include "src/xtralato/scanners/x-sh.h"

#include <error.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "lib/error-progname.h"
#include "libmoro/libmoro.h"
#include "src/xtralato/xg-script.h"

// Turns a shell script into messages by passing its characters through layers. phase1_getc drops
// backslash-newline pairs, phase2_getc works out from the quoting state what a character means and
// marks literal ones by adding 256, and read_word builds words from the result. read_command
// matches words against the keyword options and feeds constant arguments to an arglist parser,
// while a substitution inside a word calls read_command_list again. Quoting state and pushback are
// file-level statics, so extract_sh must reset them before each scan and two scans cannot overlap.
static scanner_options options(keyword_plain);

void x_sh_keyword(const char *name) { options.keyword(name); }
void x_sh_extract_all() { options.extract_all = true; }

// Each spec reads name:argument:flag. The ntralato forms need two entries because singular and
// plural are separate arguments.
void init_flag_table_sh() {
  for (const char *spec :
       {"tralato:1:pass-sh-format", "ntralato:1:pass-sh-format", "ntralato:2:pass-sh-format",
        "eval_tralato:1:sh-format", "eval_ntralato:1:sh-format", "eval_ntralato:2:sh-format"})
    xtralato_record_flag(spec);
}

static script_input in;
static comment_line_buffer comment;
static message_list *mlp;
static flag_context_list_table_ty *flag_context_list_table;

// ---- Backslash-newline layer ----

static int phase1_pushback[1];
static int phase1_pushback_length;

// A backslash-newline vanishes here, so a word split over two lines reaches the upper layer whole.
// Any other character after a backslash goes back to the input and the backslash is returned
// alone.
static int phase1_getc() {
  if (phase1_pushback_length) {
    int c = phase1_pushback[--phase1_pushback_length];
    // phase1_ungetc took the newline off the count, so reading it again puts it back.
    if (c == '\n') in.line_number++;
    return c;
  }
  for (;;) {
    int c = in.do_getc();
    if (c != '\\') return c;
    c = in.do_getc();
    if (c != '\n') {
      if (c != EOF) in.do_ungetc(c);
      return '\\';
    }
  }
}

// Room for one character: a second push without a read in between aborts. EOF is dropped, so
// callers may push back whatever they read without testing it.
static void phase1_ungetc(int c) {
  if (c == EOF) return;
  if (c == '\n') in.line_number--;
  if (phase1_pushback_length == 1) abort();
  phase1_pushback[phase1_pushback_length++] = c;
}

// ---- Quoting layer ----

// A character taken literally, and the two kinds of backquote.
static constexpr int QUOTED(int c) { return 256 + c; }
// Marked values lie above 255 and so never equal a plain character. The low byte still holds the
// character: 608 & 0xff is 96, the backquote.
static constexpr int OPENING_BACKQUOTE = 2 * 256 + '`';
static constexpr int CLOSING_BACKQUOTE = 3 * 256 + '`';

// The saw_opening functions abort rather than open one quote inside another. The terminator has
// meaning only while open_singlequote is set; it is '"' for a localized string.
static bool open_singlequote;
static char open_singlequote_terminator;
static bool open_doublequote;
static unsigned int nested_backquotes;
// Bit i tells whether a double quote was open at level i when the backquote leading to level i + 1
// was seen. Only the first 32 levels are recorded.
static uint32_t open_doublequotes_mask;

static int phase2_pushback[2];
static int phase2_pushback_length;

// The substitution starts with no quote open. For "`a`" at level 0, bit 0 of the mask is set,
// nested_backquotes becomes 1 and open_doublequote stays clear until saw_closing_backquote
// restores it.
static void saw_opening_backquote() {
  if (open_singlequote) abort();
  if (open_doublequote && nested_backquotes < 32)
    open_doublequotes_mask |= static_cast<uint32_t>(1) << nested_backquotes;
  nested_backquotes++;
  open_doublequote = false;
}

// The level drops first, so that it again names the bit set on opening; that bit and the higher
// ones are then cleared. nested_backquotes must be above zero on entry, or the unsigned count
// wraps.
static void saw_closing_backquote() {
  nested_backquotes--;
  if (nested_backquotes < 32) {
    open_doublequote = (open_doublequotes_mask >> nested_backquotes) & 1;
    open_doublequotes_mask &= (static_cast<uint32_t>(1) << nested_backquotes) - 1;
  } else
    open_doublequote = false;
  open_singlequote = false;
}

static void saw_opening_doublequote() {
  if (open_singlequote || open_doublequote) abort();
  open_doublequote = true;
}

static void saw_closing_doublequote() {
  if (open_singlequote || !open_doublequote) abort();
  open_doublequote = false;
}

static void saw_opening_singlequote(char terminator) {
  if (open_doublequote || open_singlequote) abort();
  open_singlequote = true;
  open_singlequote_terminator = terminator;
}

static void saw_closing_singlequote() {
  if (open_doublequote || !open_singlequote) abort();
  open_singlequote = false;
}

static int single_quote_value() {
  return open_doublequote || (open_singlequote && open_singlequote_terminator != '\'')
             ? QUOTED('\'')
             : '\'';
}

// Reads the quoting state but does not change it. On a delimiter the caller must call the matching
// saw_ function before it reads on, or the following characters are judged by the old state.
static int phase2_getc() {
  if (phase2_pushback_length) {
    int c = phase2_pushback[--phase2_pushback_length];
    if (c == '\n') in.line_number++;
    return c;
  }
  int c = phase1_getc();
  if (c == EOF) return EOF;
  if (c == '\'') return single_quote_value();
  if (open_singlequote) {
    if (c == open_singlequote_terminator) return c;
  } else {
    if (c == '"' || c == '$') return c;
    if (c == '`') return nested_backquotes > 0 ? CLOSING_BACKQUOTE : OPENING_BACKQUOTE;
  }
  // Inside quotes a blank, newline, '#' or operator comes back marked, so read_word does not end
  // the word on it.
  if (c != '\\') return open_singlequote || open_doublequote ? QUOTED(c) : c;

  // Each enclosing backquote level halves a run of backslashes once more.
  unsigned int n = open_singlequote ? nested_backquotes : nested_backquotes + 1;
  // The cap keeps the shift within 64 bits however deep the nesting.
  if (n > 62) n = 62;
  // Outside quotes at level 0, n is 1 and two backslashes make one; a backquote level down it
  // takes four. In single quotes at level 0 expected is 1, so the loop does not run and each
  // backslash stands for itself.
  uint64_t expected = static_cast<uint64_t>(1) << n;
  uint64_t count = 1;
  for (; count < expected; count++) {
    c = phase1_getc();
    if (c != '\\') break;
  }
  if (count == expected) return '\\';
  // A backslash as the very last byte stands for itself.
  if (c == EOF) return '\\';
  switch (c) {
    case '\'':
      if (!open_singlequote && count > expected / 2) {
        phase1_ungetc(c);
        return '\\';
      }
      return single_quote_value();
    case '"':
      if (open_singlequote) {
        if (count > open_doublequotes_mask) {
          phase1_ungetc(c);
          return '\\';
        }
        return c == open_singlequote_terminator ? c : QUOTED(c);
      }
      // With no outer double quote the mask is 0 and \" is literal. In "`\"a\"`" bit 0 is set and
      // one backslash is not more than 1, so the quote is a real delimiter inside the
      // substitution.
      return count > open_doublequotes_mask ? QUOTED('"') : '"';
    case '`':
      // With two levels open, expected is 8: one backslash before the backquote closes level 2,
      // three open level 3, and seven leave a literal backquote.
      if (count == expected - 1) return QUOTED('`');
      if (nested_backquotes > 0 && !open_singlequote && count >= expected / 4)
        return OPENING_BACKQUOTE;
      return CLOSING_BACKQUOTE;
    case '$':
      if (open_singlequote) return QUOTED('$');
      // One level deep, expected is 4: a single backslash leaves '$' active for the inner command,
      // two or three make it literal.
      return count >= expected / 2 ? QUOTED('$') : '$';
    default:
      if (open_singlequote || open_doublequote || count > expected / 2) {
        phase1_ungetc(c);
        return '\\';
      }
      return QUOTED(c);
  }
}

// Two slots, because read_word can push back the character after '<' and then the '<' itself. The
// last one pushed is read first.
static void phase2_ungetc(int c) {
  if (c == EOF) return;
  if (c == '\n') in.line_number--;
  if (phase2_pushback_length == 2) abort();
  phase2_pushback[phase2_pushback_length++] = c;
}

// ---- Words and commands ----

namespace {

// t_string is a word whose text is known in full; an expansion or substitution turns it into
// t_other. t_separator, t_backquote, t_paren and t_eof end a command.
enum word_type { t_string, t_other, t_separator, t_redirect, t_backquote, t_paren, t_eof };

struct word {
  word_type type = t_other;
  std::string token;
  int line_number_at_start = 0;
};

}  // namespace

static word_type read_command_list(int looking_for, flag_context outer_context);

static bool is_operator_char(int c) {
  return c == '&' || c == '(' || c == ')' || c == ';' || c == '<' || c == '>' || c == '|';
}

static int plain(int c) { return c >= 256 ? c & 0xff : c; }

// After '<' or '>' (C) not followed by '(': the rest of the operator.
static void read_redirection(int c) {
  // Only the operator is consumed, at most three characters as in "<<-". The target stays in the
  // input, and read_command skips it as the next word.
  int c2 = phase2_getc();
  if (c == '<') {
    if (c2 == '<') {
      int c3 = phase2_getc();
      if (c3 != '-') phase2_ungetc(c3);
    } else if (c2 != '>' && c2 != '&')
      phase2_ungetc(c2);
  } else if (c2 != '|' && c2 != '>' && c2 != '&')
    phase2_ungetc(c2);
}

// After '<' or '>' and '(': a process substitution.
static void read_process_substitution(flag_context context) {
  nesting_guard guard(in);
  if (guard.entered) read_command_list(')', context);
}

// A localized string: remembered at once, with a warning.
static void read_localized_string(flag_context context) {
  int line = in.line_number;
  // Borrowing the single-quote state makes '$' and backquotes literal up to the closing double
  // quote.
  saw_opening_singlequote('"');
  std::string text;
  for (;;) {
    int c = phase2_getc();
    if (c == EOF) break;
    if (c == '"') {
      saw_closing_singlequote();
      break;
    }
    text.push_back(static_cast<char>(c & 0xff));
  }
  source_position pos{in.logical_file_name, static_cast<size_t>(line)};
  remember_a_message(mlp, std::nullopt, std::move(text), context, &pos, nullptr, savable_comment);
  // The message starts with file name and line, so the program name is switched off for this one
  // call.
  error_with_progname = false;
  error(0, 0,
        _("%s:%lu: warning: the syntax $\"...\" is deprecated due to security reasons; use "
          "eval_tralato instead"),
        in.logical_file_name.c_str(), static_cast<unsigned long>(line));
  error_with_progname = true;
}

// An ANSI-C string after '$' '\''; its bytes go to WP while it is a string.
static void read_ansi_c_string(word *wp) {
  saw_opening_singlequote('\'');
  // A word that already holds an expansion is no longer constant, but the string must still be
  // read to its end.
  auto append = [wp](int c) {
    if (wp->type == t_string) wp->token.push_back(static_cast<char>(c));
  };
  for (;;) {
    int c = phase2_getc();
    if (c == EOF) break;
    if (c == '\'') {
      saw_closing_singlequote();
      break;
    }
    if (plain(c) != '\\') {
      append(c & 0xff);
      continue;
    }
    c = phase2_getc();
    int p = plain(c);
    switch (p) {
      case 'a':
        append(7);
        break;
      case 'b':
        append(8);
        break;
      case 'e':
        append(27);
        break;
      case 'f':
        append(12);
        break;
      case 'n':
        append(10);
        break;
      case 'r':
        append(13);
        break;
      case 't':
        append(9);
        break;
      case 'v':
        append(11);
        break;
      case '\\':
        append('\\');
        break;
      case '\'':
        append('\'');
        break;
      case 'x': {
        int c2 = phase2_getc();
        auto hex = [](int v) {
          v = plain(v);
          if (v >= '0' && v <= '9') return v - '0';
          if (v >= 'a' && v <= 'f') return v - 'a' + 10;
          if (v >= 'A' && v <= 'F') return v - 'A' + 10;
          return -1;
        };
        int d = c2 == EOF ? -1 : hex(c2);
        if (d < 0) {
          // Pushed in reverse, so 'x' is read next and then c2: "\xg" stays as these three
          // characters.
          phase2_ungetc(c2);
          phase2_ungetc(c);
          append('\\');
          break;
        }
        // At most two digits count: \x41 gives 4 * 16 + 1 = 65.
        int c3 = phase2_getc();
        int d2 = c3 == EOF ? -1 : hex(c3);
        if (d2 < 0)
          phase2_ungetc(c3);
        else
          d = d * 16 + d2;
        append(d);
        break;
      }
      default:
        if (p >= '0' && p <= '7') {
          // Up to three octal digits: \101 goes 1, 8, 65. \777 reaches 511 and keeps its low byte,
          // 255.
          int n = p - '0';
          for (int i = 1; i < 3; i++) {
            int c2 = phase2_getc();
            int q = plain(c2);
            if (c2 == EOF || q < '0' || q > '7') {
              phase2_ungetc(c2);
              break;
            }
            n = n * 8 + (q - '0');
          }
          append(n & 0xff);
          break;
        }
        // An unknown escape keeps its backslash, so \q gives both characters. At the end of file
        // the push does nothing and the next read ends the loop.
        phase2_ungetc(c);
        append('\\');
        break;
    }
  }
}

// After '$' inside a word.
static void read_dollar(word *wp, flag_context context) {
  // Read below the quoting layer, which would mark the '(' as literal inside double quotes.
  int c = phase1_getc();
  if (c == '(') {
    phase1_ungetc(c);
    nesting_guard guard(in);
    if (!guard.entered) {
      wp->type = t_other;
      return;
    }
    // Quoting starts afresh inside "$(", so the inner quotes of "$(echo "a b")" pair up on their
    // own. The flag must be cleared before the '(' is read again through phase2_getc.
    bool saved_doublequote = open_doublequote;
    open_doublequote = false;
    phase2_getc();  // the '('
    int c2 = phase2_getc();
    if (c2 == '(') {
      // Arithmetic expansion.
      int depth = 2;
      // Both opening parentheses are already counted: the rest of $((1+(2))) takes depth through
      // 3, 2, 1, 0.
      while (depth > 0) {
        int c3 = phase2_getc();
        if (c3 == EOF) break;
        if (c3 == '(')
          depth++;
        else if (c3 == ')')
          depth--;
      }
    } else {
      phase2_ungetc(c2);
      read_command_list(')', context);
    }
    open_doublequote = saved_doublequote;
    wp->type = t_other;
    return;
  }
  if (c == '\'' && !open_doublequote) {
    read_ansi_c_string(wp);
    return;
  }
  if (c == '"' && !open_doublequote) {
    read_localized_string(context);
    wp->type = t_other;
    return;
  }
  // What follows, such as a variable name, is read by read_word as ordinary characters but not
  // stored, as the word is now t_other.
  phase1_ungetc(c);
  wp->type = t_other;
}

// Skips blanks and comments, then reads one word or terminator. The character that ends a word is
// pushed back, so a newline or ';' behind it becomes a t_separator on the next call.
static void read_word(word *wp, int looking_for, flag_context context) {
  int c;
  for (;;) {
    c = phase2_getc();
    // Only at the start of a word does '#' open a comment; in the loop further down it is plain
    // text.
    if (c == '#') {
      in.last_comment_line = in.line_number;
      comment.start();
      for (;;) {
        c = phase1_getc();
        if (c == EOF || c == '\n') break;
        if (comment.empty() && (c == ' ' || c == '\t')) continue;
        comment.add(c);
      }
      comment.line_end();
    }
    if (c == '\n') {
      in.newline_seen();
      wp->type = t_separator;
      return;
    }
    if (c != ' ' && c != '\t') break;
  }
  if (c == EOF) {
    wp->type = t_eof;
    return;
  }
  if (c == '<' || c == '>') {
    int c2 = phase2_getc();
    if (c2 == '(') {
      read_process_substitution(context);
      wp->type = t_other;
      in.code_seen();
      return;
    }
    phase2_ungetc(c2);
    read_redirection(c);
    wp->type = t_redirect;
    return;
  }
  if (c == CLOSING_BACKQUOTE) {
    if (looking_for == CLOSING_BACKQUOTE) {
      // The level is left only here, by the command list that was opened for it; a word that ran
      // into the backquote has merely pushed it back.
      saw_closing_backquote();
      wp->type = t_backquote;
      in.code_seen();
      return;
    }
    if (looking_for == ')') {
      // An unclosed "$(" inside backquotes ends with them.
      phase2_ungetc(c);
      wp->type = t_paren;
      in.code_seen();
      return;
    }
    saw_closing_backquote();
    wp->type = t_other;
    in.code_seen();
    return;
  }
  if (c == ')' && looking_for == ')') {
    wp->type = t_paren;
    in.code_seen();
    return;
  }
  if (is_operator_char(c)) {
    wp->type = c == ';' ? t_separator : t_other;
    return;
  }

  wp->type = t_string;
  wp->token.clear();
  wp->line_number_at_start = in.line_number;
  // Stays true only for bare digits: in 2>file the 2 belongs to the operator, while in "2">file it
  // is a word of its own.
  bool all_digits = true;
  for (;; c = phase2_getc()) {
    if (c == EOF) break;
    if (c == '$') {
      read_dollar(wp, context);
      all_digits = false;
      continue;
    }
    if (c == '\'') {
      if (open_singlequote)
        saw_closing_singlequote();
      else
        saw_opening_singlequote('\'');
      all_digits = false;
      continue;
    }
    if (c == '"') {
      if (open_singlequote && open_singlequote_terminator == '"')
        saw_closing_singlequote();
      else if (open_doublequote)
        saw_closing_doublequote();
      else
        saw_opening_doublequote();
      all_digits = false;
      continue;
    }
    if (c == OPENING_BACKQUOTE) {
      nesting_guard guard(in);
      if (guard.entered) {
        saw_opening_backquote();
        read_command_list(CLOSING_BACKQUOTE, context);
      }
      wp->type = t_other;
      all_digits = false;
      continue;
    }
    if (c == CLOSING_BACKQUOTE) break;
    if ((c == '<' || c == '>') && !open_singlequote && !open_doublequote) {
      if (all_digits && !wp->token.empty()) {
        // A file-descriptor number belongs to the operator.
        int c2 = phase2_getc();
        if (c2 == '(') {
          read_process_substitution(context);
          wp->type = t_other;
          in.code_seen();
          return;
        }
        phase2_ungetc(c2);
        read_redirection(c);
        wp->type = t_redirect;
        wp->token.clear();
        return;
      }
      int c2 = phase2_getc();
      if (c2 == '(') {
        read_process_substitution(context);
        wp->type = t_other;
        all_digits = false;
        continue;
      }
      phase2_ungetc(c2);
    }
    if (!open_singlequote && !open_doublequote &&
        (c == '\t' || c == '\n' || c == ' ' || is_operator_char(c)))
      break;
    if (!(c >= '0' && c <= '9')) all_digits = false;
    if (wp->type == t_string) wp->token.push_back(static_cast<char>(c & 0xff));
  }
  phase2_ungetc(c);
  // Text gathered around an expansion is only a fragment and must not be taken for a message.
  if (wp->type != t_string) wp->token.clear();
  in.code_seen();
}

// Takes the first constant word as a command name and passes over the words before it. Once a call
// is decided, the next constant word can open another in the same command.
static word_type read_command(int looking_for, flag_context outer_context) {
  arglist_parser *parser = nullptr;
  // Tells whether parser is live. Each allocated parser gets one arglist_parser_done, at the
  // terminator or as soon as it is decided.
  bool call_open = false;
  int arg = 0;
  bool skip_target = false;
  flag_context_list_iterator_ty iterator = null_context_list_iterator;
  for (;;) {
    flag_context context =
        arg == 0 ? null_context
                 : inherited_context(outer_context, flag_context_list_iterator_advance(&iterator));
    word w;
    read_word(&w, looking_for, context);
    if (w.type == t_separator || w.type == t_backquote || w.type == t_paren || w.type == t_eof) {
      if (call_open) arglist_parser_done(parser, arg);
      return w.type;
    }
    // The token is copied, since the call handling below still needs it.
    if (options.extract_all && w.type == t_string) {
      source_position pos{in.logical_file_name, static_cast<size_t>(w.line_number_at_start)};
      remember_a_message(mlp, std::nullopt, w.token, context, &pos, nullptr, savable_comment);
    }
    if (w.type == t_redirect) {
      // A redirection and its target take no argument number: in tralato 2>/dev/null "x" the text
      // is still argument 1.
      skip_target = true;
      continue;
    }
    if (skip_target) {
      skip_target = false;
      continue;
    }
    if (!call_open) {
      // Counting restarts at each word that may be a name; the increment at the end makes the next
      // word argument 1.
      arg = 0;
      if (w.type == t_string) {
        parser = arglist_parser_alloc(mlp, options.lookup(w.token));
        call_open = true;
        iterator = flag_context_list_iterator(flag_context_list_table_lookup(
            flag_context_list_table, w.token.data(), w.token.size()));
      } else
        iterator = null_context_list_iterator;
    } else if (w.type == t_string) {
      arglist_parser_remember(parser, arg, std::move(w.token), context,
                              in.logical_file_name.c_str(), w.line_number_at_start,
                              savable_comment);
      if (arglist_parser_decidedp(parser, arg)) {
        arglist_parser_done(parser, arg);
        parser = nullptr;
        call_open = false;
      }
    }
    arg++;
  }
}

// The terminator returned tells the caller whether the closing mark or the end of the file stopped
// the list.
static word_type read_command_list(int looking_for, flag_context outer_context) {
  for (;;) {
    word_type t = read_command(looking_for, outer_context);
    if (t != t_separator) return t;
  }
}

void extract_sh(FILE *fp, const char *real_filename, const char *logical_filename,
                flag_context_list_table_ty *flag_table, msgdomain_list *mdlp) {
  mlp = mdlp->items[0]->messages;
  in.begin(fp, real_filename, logical_filename);
  // An unclosed quote or substitution in an earlier file would otherwise carry over into this one.
  nested_backquotes = 0;
  open_doublequotes_mask = 0;
  open_doublequote = false;
  open_singlequote = false;
  phase1_pushback_length = 0;
  phase2_pushback_length = 0;
  flag_context_list_table = flag_table;
  options.init_keywords({"tralato", "ntralato:1,2", "eval_tralato", "eval_ntralato:1,2"});
  // '\0' matches no closing mark, so this list runs to the end of the file.
  read_command_list('\0', null_context);
  in.end();
}
