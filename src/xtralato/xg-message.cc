/*
 * Turns the strings found by the scanners into catalog messages. remember_a_message finds or
 * creates the message, and remember_a_message_plural then completes the one it returned. For the
 * format kinds, a comment flag beats everything else, the call context fills what is undecided,
 * and a trial parse guesses at the rest. Both functions empty the two comment stores before they
 * return, so comment lines serve one call only.
 */
#include "src/xtralato/xg-message.h"

#include <cstdlib>
#include <cstring>

#include "lib/error-progname.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/format.h"
#include "libtralatosrc/read-catalog.h"
#include "src/xtralato/xg-encoding.h"
#include "src/xtralato/xtralato.h"

message_list *exclude = nullptr;
const char *msgstr_prefix = nullptr;
const char *msgstr_suffix = nullptr;
int xtralato_omit_header = 0;
bool recognize_format_qt = false;
bool recognize_format_kde = false;
bool recognize_format_boost = false;
// These three slots pair by number with is_format1 to is_format3 of a flag context. A null slot is
// unused.
formatstring_parser *current_formatstring_parser1 = nullptr;
formatstring_parser *current_formatstring_parser2 = nullptr;
formatstring_parser *current_formatstring_parser3 = nullptr;
const literalstring_parser *current_literalstring_parser = nullptr;

// "FILE:LINE: warning: " for multi-line warnings.
static char *warning_prefix(const source_position *pos) {
  if (pos->line_number != NO_LINE)
    return xasprintf("%s:%ld: %s", pos->file_name.c_str(), (long)pos->line_number, _("warning: "));
  return xasprintf("%s: %s", pos->file_name.c_str(), _("warning: "));
}

// The prefix already names the file, so the program name is switched off for this one warning and
// the previous setting is put back.
static void positioned_warning(const source_position *pos, char *text) {
  bool saved = error_with_progname;
  error_with_progname = false;
  multiline_warning(warning_prefix(pos), text);
  error_with_progname = saved;
}

// Null is ruled out first because it would match a slot that is unset.
static bool is_current_parser(const formatstring_parser *parser) {
  return parser != nullptr &&
         (parser == current_formatstring_parser1 || parser == current_formatstring_parser2 ||
          parser == current_formatstring_parser3);
}

// Fills in IS_FORMAT in place and returns the same array. The context sets only undecided kinds,
// so earlier decisions stand. A kind that counts as possible is then checked by parsing STRING,
// and a failed parse makes it impossible.
format_flag *set_format_flags_from_context(format_flag is_format[NFORMATS], flag_context context,
                                           const char *string, const source_position *pos,
                                           const char *pretty_msgstr) {
  // With no flag from the context nothing is parsed, so flags set earlier are passed on unchecked.
  if (context.is_format1 == format_undecided && context.is_format2 == format_undecided &&
      context.is_format3 == format_undecided)
    return is_format;
  for (int i = 0; i < NFORMATS; i++) {
    if (is_format[i] == format_undecided) {
      // The three tests are independent: if one parser sits in two slots, the flag of the later
      // slot wins.
      if (formatstring_parsers[i] == current_formatstring_parser1 &&
          context.is_format1 != format_undecided)
        is_format[i] = context.is_format1;
      if (formatstring_parsers[i] == current_formatstring_parser2 &&
          context.is_format2 != format_undecided)
        is_format[i] = context.is_format2;
      if (formatstring_parsers[i] == current_formatstring_parser3 &&
          context.is_format3 != format_undecided)
        is_format[i] = context.is_format3;
    }
    if (possible_format_p(is_format[i])) {
      formatstring_parser *parser = formatstring_parsers[i];
      std::string invalid_reason;
      void *descr = parser->parse(string, false, nullptr, &invalid_reason);
      if (descr != nullptr)
        parser->free(descr);
      else {
        // format_possible is just a guess, so its failure is silent. Stronger flags come from the
        // context or a comment, and there the programmer needs to know.
        if (is_format[i] != format_possible) {
          const char *format =
              is_format[i] == format_yes_according_to_context
                  ? _("Although being used in a format string position, the %s is not a valid "
                      "%s format string. Reason: %s\n")
                  : _("Although declared as such, the %s is not a valid %s format string. "
                      "Reason: %s\n");
          positioned_warning(pos, xasprintf(format, pretty_msgstr, format_language_pretty[i],
                                            invalid_reason.c_str()));
        }
        is_format[i] = format_impossible;
      }
    }
  }
  return is_format;
}

// Whether the heuristic looks at kind I, given the decisions so far: a
// string that is a possible c-format is not also tried as objc-format and
// the other way round, and C++ format kinds take precedence over c-format.
static bool heuristic_applies(int i, const format_flag is_format[NFORMATS]) {
  // The caller's loop updates IS_FORMAT as it goes, so a kind decided in an earlier round can rule
  // out a later one.
  if (!is_current_parser(formatstring_parsers[i])) return false;
  if (i == format_c && possible_format_p(is_format[format_objc])) return false;
  if (i == format_objc && possible_format_p(is_format[format_c])) return false;
  if (i == format_c &&
      (possible_format_p(is_format[format_qt]) || possible_format_p(is_format[format_qt_plural]) ||
       possible_format_p(is_format[format_kde]) || possible_format_p(is_format[format_boost])))
    return false;
  return true;
}

// Tries the parser of kind I on STRING: true with *possible when it parses.
static bool try_format(int i, const char *string, bool *possible) {
  formatstring_parser *parser = formatstring_parsers[i];
  std::string invalid_reason;
  void *descr = parser->parse(string, false, nullptr, &invalid_reason);
  // *possible is written only when the parse succeeds. Plain text parses as well, but has no
  // directives, so it comes back as not possible and the callers leave its flag as it was.
  if (descr == nullptr) return false;
  *possible =
      parser->get_number_of_directives(descr) > 0 &&
      !(parser->is_unlikely_intentional != nullptr && parser->is_unlikely_intentional(descr));
  parser->free(descr);
  return true;
}

void warn_format_string(const format_flag is_format[NFORMATS], const char *string,
                        const source_position *pos, const char *pretty_msgstr) {
  // A single unnamed argument has no order to change, so the warning starts at two.
  if (possible_format_p(is_format[format_python]) &&
      get_python_format_unnamed_arg_count(string) > 1)
    positioned_warning(
        pos, xasprintf(_("'%s' format string with unnamed arguments cannot be properly "
                         "localized:\nThe translator cannot reorder the arguments.\nPlease "
                         "consider using a format string with named arguments,\nand a mapping "
                         "instead of a tuple for the arguments.\n"),
                       pretty_msgstr));
}

// Without this, the next message would pick up the comments of this one.
static void reset_comments() {
  xtralato_comment_reset();
  savable_comment_reset();
}

// The suffix has an effect only together with a prefix; without a prefix the msgstr is empty.
static std::string msgstr_for(const std::string &text) {
  if (msgstr_prefix == nullptr) return std::string();
  return std::string(msgstr_prefix) + text + (msgstr_suffix != nullptr ? msgstr_suffix : "");
}

message *remember_a_message(message_list *mlp, std::optional<std::string> msgctxt,
                            std::string msgid, flag_context context, const source_position *pos,
                            const char *extracted_comment, const refcounted_comment_list *comment) {
  // Callers get null for an excluded message and must test for it before calling
  // remember_a_message_plural, which dereferences its message.
  if (exclude != nullptr && message_list_search(exclude, msgctxt, msgid) != nullptr) {
    reset_comments();
    return nullptr;
  }

  // The lines are copied because COMMENT may be the store's own list, which the reset at the end
  // can free. This also clears pending lines left from before.
  savable_comment_to_xtralato_comment(comment);

  format_flag is_format[NFORMATS] = {};
  argument_range range;
  wrap_flag do_wrap = wrap_undecided;

  if (msgctxt)
    msgctxt =
        from_current_source_encoding(*msgctxt, lc_string, pos->file_name.c_str(), pos->line_number);
  msgid = from_current_source_encoding(msgid, lc_string, pos->file_name.c_str(), pos->line_number);

  // Only an empty msgid without a context is the header entry, so one with a context draws no
  // warning.
  if (!msgctxt && msgid.empty() && !xtralato_omit_header)
    positioned_warning(pos, xstrdup(_("Empty msgid.  It is reserved by KVO tralato:\n"
                                      "tralato(\"\") returns the header entry with\n"
                                      "meta information, not the empty string.\n")));

  message *mp = message_list_search(mlp, msgctxt, msgid);
  if (mp != nullptr) {
    // An obsolete entry of a catalog input is in use again.
    mp->obsolete = false;
    // Starts from what earlier occurrences decided, so the context of this one can only add to it.
    for (int i = 0; i < NFORMATS; i++) is_format[i] = mp->is_format[i];
    do_wrap = mp->do_wrap;
  } else {
    std::string msgstr = msgstr_for(msgid);
    // The length includes the terminating null, because the plural form is appended after it
    // later.
    mp = message_alloc(msgctxt, msgid, std::nullopt, msgstr.c_str(), msgstr.size() + 1, *pos);
    message_list_append(mlp, mp);
  }

  set_format_flags_from_context(is_format, context, mp->msgid.c_str(), pos, "msgid");

  // Extracted comments.
  size_t nexisting = mp->comment_dot.items.size();
  if (extracted_comment != nullptr) {
    const char *p = extracted_comment;
    for (;;) {
      const char *nl = strchr(p, '\n');
      if (nl == nullptr) {
        // A final newline adds no empty line, but empty lines in between are kept: "a\n\nb\n"
        // gives "a", "" and "b".
        if (*p != '\0') message_comment_dot_append(mp, std::string(p));
        break;
      }
      message_comment_dot_append(mp, std::string(p, nl - p));
      p = nl + 1;
    }
  }
  {
    // A local copy, because a tag found below turns it on for the remaining lines of this message
    // and not for later messages.
    bool add_all = add_all_comments;
    std::string tag_prefix;
    for (size_t j = 0;; j++) {
      const char *line = xtralato_comment(j);
      if (line == nullptr) break;
      std::string s =
          from_current_source_encoding(line, lc_comment, pos->file_name.c_str(), pos->line_number);
      const char *marker = strstr(s.c_str(), "xtralato:");
      if (marker != nullptr) {
        bool fuzzy = false;
        format_flag special_format[NFORMATS] = {};
        argument_range special_range;
        wrap_flag special_wrap = wrap_undecided;
        po_parse_comment_special(marker + strlen("xtralato:"), &fuzzy, special_format,
                                 &special_range, &special_wrap);
        bool interesting = false;
        for (int i = 0; i < NFORMATS; i++)
          if (special_format[i] != format_undecided) {
            // Replaces what earlier occurrences or the context decided. If several lines set the
            // same kind, the last one wins.
            is_format[i] = special_format[i];
            interesting = true;
          }
        if (has_range_p(special_range)) {
          range = special_range;
          interesting = true;
        }
        if (special_wrap != wrap_undecided) {
          do_wrap = special_wrap;
          interesting = true;
        }
        // A line that set a flag is an instruction and is not extracted. One that has the marker
        // but sets no format, range or wrap goes on as an ordinary comment.
        if (interesting) continue;
      }
      if (!add_all && comment_tag != nullptr) {
        const char *t = strstr(s.c_str(), comment_tag);
        if (t != nullptr) {
          add_all = true;
          // Remembers what stands before the tag. With the tag "NOTE" and the line " * NOTE: x",
          // the prefix is " * ", so a following " * more" is stored as "more".
          tag_prefix.assign(s.c_str(), t - s.c_str());
        }
      }
      if (add_all) {
        // Lines that do not begin with the prefix are kept whole.
        if (!tag_prefix.empty() && s.compare(0, tag_prefix.size(), tag_prefix) == 0)
          s.erase(0, tag_prefix.size());
        message_comment_dot_append(mp, s);
      }
    }
  }
  {
    // A repeated message after the same comment does not repeat it.
    auto &items = mp->comment_dot.items;
    size_t nadded = items.size() - nexisting;
    // Compares the new lines only with the block of equal length just before them. After "x", "y",
    // adding "x", "y" again is undone, while adding just "x" is kept, since it is compared with
    // "y".
    if (nadded > 0 && nexisting >= nadded) {
      bool same = true;
      for (size_t k = 0; k < nadded && same; k++)
        same = items[nexisting - nadded + k] == items[nexisting + k];
      if (same) items.resize(nexisting);
    }
  }

  for (int i = 0; i < NFORMATS; i++) {
    // Decided kinds are skipped, so a flag from a comment or the context is never overruled by the
    // guess.
    if (is_format[i] == format_undecided && heuristic_applies(i, is_format)) {
      bool possible = false;
      if (try_format(i, mp->msgid.c_str(), &possible)) {
        if (possible) is_format[i] = format_possible;
      } else
        is_format[i] = format_impossible;
    }
    mp->is_format[i] = is_format[i];
  }

  if (has_range_p(range)) {
    if (!has_range_p(mp->range))
      mp->range = range;
    else {
      // Ranges of several occurrences are merged into one that covers them: 1 to 5 and 3 to 10
      // give 1 to 10.
      if (range.min < mp->range.min) mp->range.min = range.min;
      if (range.max > mp->range.max) mp->range.max = range.max;
    }
  }

  // An undecided flag is stored as wrap_yes. A wrap_no from an earlier occurrence stays unless a
  // comment changes it.
  mp->do_wrap = do_wrap == wrap_no ? wrap_no : wrap_yes;

  warn_format_string(is_format, mp->msgid.c_str(), pos, "msgid");

  message_comment_filepos(mp, pos->file_name, pos->line_number);

  reset_comments();
  return mp;
}

// MP must not be null. Its format flags are changed in place, so a plural that does not parse can
// also make a kind impossible for the singular.
void remember_a_message_plural(message *mp, std::string msgid_plural, flag_context context,
                               const source_position *pos, const refcounted_comment_list *comment) {
  savable_comment_to_xtralato_comment(comment);
  msgid_plural = from_current_source_encoding(msgid_plural, lc_string, pos->file_name.c_str(),
                                              pos->line_number);
  // The first plural stays; a later call for the same message only clears the comments.
  if (!mp->msgid_plural) {
    mp->msgid_plural = msgid_plural;
    // The forms lie one after the other, each ended by a null: with the prefix "T" and no suffix,
    // "file" and "files" give "Tfile\0Tfiles\0".
    mp->msgstr += msgstr_for(msgid_plural);
    mp->msgstr.push_back('\0');

    set_format_flags_from_context(mp->is_format, context, mp->msgid_plural->c_str(), pos,
                                  "msgid_plural");
    for (int i = 0; i < NFORMATS; i++) {
      // A guess made from the singular is tried again on the plural. "one file" has no directive
      // and leaves the C kind undecided; "%d files" can then make it possible.
      if ((mp->is_format[i] == format_undecided || mp->is_format[i] == format_possible) &&
          heuristic_applies(i, mp->is_format)) {
        bool possible = false;
        if (try_format(i, mp->msgid_plural->c_str(), &possible)) {
          if (possible) mp->is_format[i] = format_possible;
        } else
          mp->is_format[i] = format_impossible;
      }
    }
    warn_format_string(mp->is_format, mp->msgid_plural->c_str(), pos, "msgid_plural");
  }
  reset_comments();
}

// The text looked up for MSGID must take a string and then an int, in the order they are passed.
// The status 0 lets the scan go on after the message.
void source_warning(const char *msgid, const std::string &logical_file_name, int line) {
  error_with_progname = false;
  error(0, 0, _(msgid), logical_file_name.c_str(), line);
  error_with_progname = true;
}
