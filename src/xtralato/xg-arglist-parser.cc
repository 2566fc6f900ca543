/*
 * Gathers the string arguments of one keyword call and turns them into at most one message. A
 * parser holds one alternative per call shape, and each offered string is stored in every
 * alternative that awaits that argument number. When the call ends, arglist_parser_done picks the
 * most specific completed alternative, splits off an embedded context, converts the texts to UTF-8
 * and stores the message. It also frees the parser, which must not be used afterwards.
 */
#include "src/xtralato/xg-arglist-parser.h"

#include <error.h>

#include <cstdlib>
#include <cstring>

#include "lib/error-progname.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/po-charset.h"
#include "src/xtralato/xg-encoding.h"
#include "src/xtralato/xg-message.h"
#include "src/xtralato/xtralato.h"

// Null shapes give a parser without alternatives: offered strings are ignored, it counts as
// decided at once, and finishing it merely frees it.
arglist_parser *arglist_parser_alloc(message_list *mlp, const callshapes *shapes) {
  arglist_parser *ap = new arglist_parser;
  ap->mlp = mlp;
  if (shapes != nullptr) {
    ap->keyword = shapes->keyword;
    ap->alternatives.reserve(shapes->shapes.size());
    for (const callshape &shape : shapes->shapes) {
      arglist_alternative alt;
      alt.argnum_context = shape.argnum_context;
      alt.argnum1 = shape.argnum1;
      alt.argnum2 = shape.argnum2;
      alt.argnum1_glib = shape.argnum1_glib;
      alt.argnum2_glib = shape.argnum2_glib;
      alt.argcount = shape.argcount;
      // This pointer is borrowed from the keyword table, so the shapes must stay in place until
      // the parser and its clones are done.
      alt.extra_comments = &shape.extra_comments;
      ap->alternatives.push_back(std::move(alt));
    }
  }
  return ap;
}

arglist_parser *arglist_parser_clone(const arglist_parser *ap) {
  arglist_parser *copy = new arglist_parser(*ap);
  // The copy duplicated the raw pointers. Each parser drops its references when freed, so the
  // clone needs its own.
  for (arglist_alternative &alt : copy->alternatives) add_reference(alt.msgid_comments);
  return copy;
}

void arglist_parser_remember_literal(arglist_parser *ap, int argnum, std::string string,
                                     flag_context context, const char *file_name,
                                     size_t line_number, refcounted_comment_list *comment,
                                     int escape) {
  // Zero marks a number that is unused or already stored, so an argument number of 0 would match
  // those fields.
  if (argnum < 1) abort();
  for (arglist_alternative &alt : ap->alternatives) {
    if (argnum == alt.argnum_context) {
      alt.msgctxt = string;
      alt.msgctxt_escape = escape;
      alt.msgctxt_pos = {file_name, line_number};
      // Clearing the number marks the string as stored, so a later string for the same argument is
      // ignored.
      alt.argnum_context = 0;
    } else {
      bool took_msgid = false;
      if (argnum == alt.argnum1) {
        alt.msgid = string;
        alt.msgid_escape = escape;
        alt.msgid_context = context;
        alt.msgid_pos = {file_name, line_number};
        drop_reference(alt.msgid_comments);
        // The alternative takes a reference of its own, and the caller keeps and later drops the
        // one it passed.
        alt.msgid_comments = add_reference(comment);
        alt.argnum1 = 0;
        took_msgid = true;
      }
      // This is a separate test, not an else, because a shape may name one argument as both msgid
      // and plural. Such a string fills both fields.
      if (argnum == alt.argnum2) {
        alt.msgid_plural = string;
        alt.msgid_plural_escape = escape;
        alt.msgid_plural_context = context;
        alt.msgid_plural_pos = {file_name, line_number};
        alt.argnum2 = 0;
        alt.plural_is_msgid = took_msgid;
      }
    }
  }
}

void arglist_parser_remember(arglist_parser *ap, int argnum, std::string string,
                             flag_context context, const char *file_name, size_t line_number,
                             refcounted_comment_list *comment) {
  arglist_parser_remember_literal(ap, argnum, std::move(string), context, file_name, line_number,
                                  comment, LET_NONE);
}

// True once no argument after ARGNUM can supply a string to a shape that may still match. With
// msgid in 1 and plural in 2, it is false after argument 1 and true after argument 2. A shape that
// wants fewer arguments than were already seen is out of the running. An exact count is verified
// only at the end.
bool arglist_parser_decidedp(const arglist_parser *ap, int argnum) {
  for (const arglist_alternative &alt : ap->alternatives)
    if (!((alt.argnum_context <= argnum && alt.argnum1 <= argnum && alt.argnum2 <= argnum) ||
          (alt.argcount > 0 && alt.argcount < argnum)))
      return false;
  return true;
}

// A number still set means that its argument never arrived as a string, so the shape cannot be
// used.
static bool complete(const arglist_alternative &alt) {
  return alt.argnum_context == 0 && alt.argnum1 == 0 && alt.argnum2 == 0;
}

static void free_parser(arglist_parser *ap) {
  for (arglist_alternative &alt : ap->alternatives) drop_reference(alt.msgid_comments);
  delete ap;
}

static void warn_at(const source_position &pos, const std::string &text) {
  // The program name is switched off so that the warning starts with the file position. The flag
  // is global and is therefore restored. Status 0 lets error_at_line return.
  bool saved = error_with_progname;
  error_with_progname = false;
  error_at_line(0, 0, pos.file_name.c_str(), pos.line_number, "%s", text.c_str());
  error_with_progname = saved;
}

// The string in UTF-8: escapes decoded by the language's parser, or raw
// bytes converted from the source encoding.
static std::string decode(const std::string &s, int escape, const source_position &pos) {
  if (current_literalstring_parser != nullptr && escape != LET_NONE)
    return current_literalstring_parser->parse(s.c_str(), &pos, escape);
  return from_current_source_encoding(s, lc_string, pos.file_name.c_str(), pos.line_number);
}

// ARGNUM is compared with each shape's argcount, so it must be the true number of arguments.
void arglist_parser_done(arglist_parser *ap, int argnum) {
  std::vector<size_t> eligible;
  for (size_t i = 0; i < ap->alternatives.size(); i++) {
    const arglist_alternative &alt = ap->alternatives[i];
    if (complete(alt) && (alt.argcount == 0 || alt.argcount == argnum)) eligible.push_back(i);
  }
  if (eligible.empty()) {
    free_parser(ap);
    return;
  }

  const arglist_alternative *best = nullptr;
  bool ambiguous = false;
  // Returns the first eligible match in shape order. A second match only sets the shared ambiguous
  // flag, and the first one is still used.
  auto pass = [&](auto predicate) -> const arglist_alternative * {
    const arglist_alternative *found = nullptr;
    for (size_t i : eligible) {
      const arglist_alternative &alt = ap->alternatives[i];
      if (predicate(alt)) {
        if (found != nullptr) {
          ambiguous = true;
          break;
        }
        found = &alt;
      }
    }
    return found;
  };
  // More specific shapes win: if both "msgid in 1" and "msgid in 1, plural in 2" are complete, the
  // latter is taken without a warning. Context with msgid and msgid with plural rank equally, so
  // having both is ambiguous, and the context wins.
  best = pass([](const arglist_alternative &a) { return a.msgctxt && a.msgid && a.msgid_plural; });
  if (best == nullptr) {
    const arglist_alternative *with_context =
        pass([](const arglist_alternative &a) { return a.msgctxt && a.msgid; });
    const arglist_alternative *with_plural =
        pass([](const arglist_alternative &a) { return a.msgid && a.msgid_plural; });
    if (with_context != nullptr && with_plural != nullptr) ambiguous = true;
    best = with_context != nullptr ? with_context : with_plural;
    if (best == nullptr) best = pass([](const arglist_alternative &a) { return (bool)a.msgid; });
  }
  if (best == nullptr) {
    free_parser(ap);
    return;
  }
  if (ambiguous)
    warn_at(best->msgid_pos, xstringprintf(_("ambiguous argument specification for keyword '%.*s'"),
                                           (int)ap->keyword.size(), ap->keyword.c_str()));

  // The copy shares the comment pointer without a reference of its own, so the parser must live
  // until the end of this function.
  arglist_alternative alt = *best;
  std::optional<std::string> msgctxt = alt.msgctxt;
  std::string msgid = *alt.msgid;
  std::optional<std::string> msgid_plural = alt.msgid_plural;
  int msgctxt_escape = alt.msgctxt_escape;
  source_position msgctxt_pos = alt.msgctxt_pos;

  if (alt.argnum1_glib || alt.argnum2_glib) {
    // A shape cannot have both a context argument and an embedded context. Whoever builds shapes
    // must rule that out.
    if (msgctxt) abort();
    if (alt.argnum1_glib) {
      // The first bar separates: "Menu|File|Open" gives the context "Menu" and the msgid
      // "File|Open". The text is still undecoded, so the context takes over the escape bits and
      // position of its argument.
      size_t bar = msgid.find('|');
      if (bar != std::string::npos) {
        msgctxt = msgid.substr(0, bar);
        msgctxt_escape = alt.msgid_escape;
        msgctxt_pos = alt.msgid_pos;
        msgid.erase(0, bar + 1);
        if (alt.plural_is_msgid) msgid_plural = msgid;
      } else
        warn_at(alt.msgid_pos, xstringprintf(_("warning: missing context for keyword '%.*s'"),
                                             (int)ap->keyword.size(), ap->keyword.c_str()));
    }
    // If the plural is the msgid that was just split, its context is gone already. A second split
    // would turn "File|Open" into "Open".
    if (alt.argnum2_glib && msgid_plural && !(alt.argnum1_glib && alt.plural_is_msgid)) {
      size_t bar = msgid_plural->find('|');
      if (bar != std::string::npos) {
        std::string plural_context = msgid_plural->substr(0, bar);
        // On a mismatch the singular's context stays in force, and the plural still loses its
        // prefix.
        if (msgctxt && *msgctxt != plural_context)
          warn_at(alt.msgid_plural_pos, _("context mismatch between singular and plural form"));
        else if (!msgctxt) {
          msgctxt = plural_context;
          msgctxt_escape = alt.msgid_plural_escape;
          msgctxt_pos = alt.msgid_plural_pos;
        }
        msgid_plural->erase(0, bar + 1);
        // The plural now differs from the msgid and must be decoded by itself below.
        alt.plural_is_msgid = false;
      } else
        warn_at(alt.msgid_plural_pos,
                xstringprintf(_("warning: missing context for plural argument of keyword '%.*s'"),
                              (int)ap->keyword.size(), ap->keyword.c_str()));
    }
  }

  flag_context msgid_context = alt.msgid_context;
  flag_context msgid_plural_context = alt.msgid_plural_context;
  if (recognize_format_qt && current_formatstring_parser3 == &formatstring_qt_plural &&
      alt.plural_is_msgid) {
    msgid_context.is_format3 = format_yes_according_to_context;
    msgid_plural_context.is_format3 = format_yes_according_to_context;
  }

  if (msgctxt) msgctxt = decode(*msgctxt, msgctxt_escape, msgctxt_pos);
  msgid = decode(msgid, alt.msgid_escape, alt.msgid_pos);
  // One argument served as both forms, so the decoded text is reused instead of being decoded
  // again.
  if (msgid_plural && alt.plural_is_msgid) msgid_plural = msgid;
  refcounted_comment_list *comments = nullptr;
  if (alt.msgid_comments != nullptr)
    comments = savable_comment_convert_encoding(alt.msgid_comments, &alt.msgid_pos);

  message *mp;
  {
    // The strings are UTF-8 by now, and this scope declares them so. It ends before the plural is
    // decoded, since that step needs the real source encoding.
    source_encoding_utf8_scope utf8;
    mp = remember_a_message(ap->mlp, std::move(msgctxt), std::move(msgid), msgid_context,
                            &alt.msgid_pos, nullptr, comments);
  }
  drop_reference(comments);
  // Without a message there is nothing to attach a plural or comments to.
  if (mp != nullptr && msgid_plural) {
    if (!alt.plural_is_msgid)
      msgid_plural = decode(*msgid_plural, alt.msgid_plural_escape, alt.msgid_plural_pos);
    source_encoding_utf8_scope utf8;
    remember_a_message_plural(mp, std::move(*msgid_plural), msgid_plural_context,
                              &alt.msgid_plural_pos, nullptr);
  }
  if (mp != nullptr && alt.extra_comments != nullptr)
    for (const std::string &c : alt.extra_comments->items) {
      // A comment that the message already carries is not added again.
      bool present = false;
      for (const std::string &have : mp->comment_dot.items)
        if (have == c) {
          present = true;
          break;
        }
      if (!present) message_comment_dot_append(mp, c);
    }
  free_parser(ap);
}
