/*
 * Turns catalog files into message lists in memory. read_catalog_stream hands a
 * default_catalog_reader to catalog_reader_parse, where the input syntax's parser drives the
 * reader; comments and flags gather as pending state until directive_message puts them on the next
 * message. Diagnostics go through the replaceable pointers po_xerror and po_xerror2. One catalog
 * may be read ahead on a second thread: parse state is thread_local, and a diagnostic there
 * abandons the attempt, so that the finishing call reads the file again in order. Lookup through a
 * directory list, name lists and date formatting complete it.
 */
#include "libtralatosrc/read-catalog.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <error.h>
#include <memory>
#include <sys/stat.h>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "lib/error-progname.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/po-charset.h"

// A catalog may be read on another thread while this one reads another
// (see read_catalog_file_ahead): the state of a parse is the thread's own.
thread_local source_position gram_pos;
unsigned int gram_max_allowed_errors = 20;
// Grows from parse to parse and is not reset here; the code below works with differences from a
// remembered start.
thread_local unsigned int error_count = 0;

// ----------------------------------------------------------------------------
// Diagnostics.

// A file name that stays valid to the end of the run.  error_at_line keeps
// the last name it was given, to leave out a second diagnostic at the same
// place when the program asks for one per line; names of diagnostics often
// live in temporaries, and a freed name compared as garbage.
static const char *lasting_file_name(const char *name) {
  static std::unordered_set<std::string> *names = new std::unordered_set<std::string>;
  // Set elements do not move when the set grows, so a returned pointer stays good, and an equal
  // name gets the same pointer again.
  return names->emplace(name).first->c_str();
}

static void textmode_xerror(int severity, const message *mp, const char *filename, size_t lineno,
                            size_t column, int multiline_p, const char *message_text) {
  const char *tail = severity == PO_SEVERITY_WARNING ? _("warning: ") : "";
  int status = severity == PO_SEVERITY_FATAL_ERROR ? EXIT_FAILURE : 0;
  if (multiline_p) {
    bool saved = error_with_progname;
    char *prefix;
    if (filename != nullptr) {
      if (lineno != (size_t)(-1)) {
        if (column != (size_t)(-1))
          prefix = xasprintf("%s:%lu:%lu: %s", filename, (unsigned long)lineno,
                             (unsigned long)column, tail);
        else
          prefix = xasprintf("%s:%lu: %s", filename, (unsigned long)lineno, tail);
      } else
        prefix = xasprintf("%s: %s", filename, tail);
      error_with_progname = false;
    } else
      prefix = xasprintf("%s", tail);
    if (severity >= PO_SEVERITY_ERROR)
      multiline_error(prefix, xstrdup(message_text));
    else
      multiline_warning(prefix, xstrdup(message_text));
    error_with_progname = saved;
    // The multiline functions are not given the status, so a fatal message has to end the program
    // here; error and error_at_line below get it and exit themselves.
    if (status) exit(status);
    return;
  }
  if (filename != nullptr) {
    bool saved = error_with_progname;
    error_with_progname = false;
    if (lineno != (size_t)(-1))
      error_at_line(status, 0, lasting_file_name(filename), (unsigned int)lineno, "%s%s", tail,
                    message_text);
    else
      error(status, 0, "%s: %s%s", filename, tail, message_text);
    error_with_progname = saved;
  } else
    error(status, 0, "%s%s", tail, message_text);
}

static void textmode_xerror2(int severity, const message *mp1, const char *filename1,
                             size_t lineno1, size_t column1, int multiline_p1,
                             const char *message_text1, const message *mp2, const char *filename2,
                             size_t lineno2, size_t column2, int multiline_p2,
                             const char *message_text2) {
  // A fatal first half would exit before the second half is printed, so only the second call
  // carries the fatal severity.
  int first = severity == PO_SEVERITY_FATAL_ERROR ? PO_SEVERITY_ERROR : severity;
  textmode_xerror(first, mp1, filename1, lineno1, column1, multiline_p1, message_text1);
  textmode_xerror(severity, mp2, filename2, lineno2, column2, multiline_p2, message_text2);
}

// A reading ahead swaps this pointer and po_xerror2 while it runs; a handler installed in that
// time would be overwritten when join_ahead puts the old ones back.
void (*po_xerror)(int, const message *, const char *, size_t, size_t, int,
                  const char *) = textmode_xerror;
void (*po_xerror2)(int, const message *, const char *, size_t, size_t, int, const char *,
                   const message *, const char *, size_t, size_t, int,
                   const char *) = textmode_xerror2;

// Set when a handler returned from a fatal diagnostic: the parser stops.
thread_local bool po_parse_aborted = false;
// The limit counts the errors since the current parse began.
static thread_local unsigned int error_count_base = 0;

// With 15 errors from earlier parses and a limit of 20, the new parse is stopped when error_count
// reaches 35.
void po_gram_error_begin_parse() { error_count_base = error_count; }

// A null pos prints the message without a place. The call may return even after the error limit is
// reached, if the handler does; po_parse_aborted then tells the caller to stop.
void po_gram_error_at_line(const source_position *pos, const char *format, ...) {
  va_list args;
  va_start(args, format);
  char *text = nullptr;
  if (vasprintf(&text, format, args) < 0) xalloc_die();
  va_end(args);
  // The handler may leave by an exception.
  std::unique_ptr<char, decltype(&free)> owned(text, free);
  error_count++;
  po_xerror(PO_SEVERITY_ERROR, nullptr, pos ? pos->file_name.c_str() : nullptr,
            pos ? pos->line_number : (size_t)(-1), (size_t)(-1), false, text);
  // Freed ahead of the limit check, whose fatal handler may not return.
  owned.reset();
  if (error_count - error_count_base >= gram_max_allowed_errors) {
    po_xerror(PO_SEVERITY_FATAL_ERROR, nullptr, nullptr, (size_t)(-1), (size_t)(-1), false,
              _("too many errors, aborting"));
    po_parse_aborted = true;
  }
}

// ----------------------------------------------------------------------------
// The "#," words.

// The words are views into the comment: one such line stands before most
// entries, and copying each word cost more than reading it.
static bool parse_format_word(std::string_view w, format_flag formatp[NFORMATS]) {
  static const char suffix[] = "-format";
  // A bare "-format" has 7 characters and names no language. "no-c-format" is cut to "no-c"; the
  // prefix then gives format_no and leaves "c" to be looked up in format_language.
  if (w.size() <= 7 || !w.ends_with(suffix)) return false;
  std::string_view kind = w.substr(0, w.size() - 7);
  format_flag value = format_yes;
  if (kind.starts_with("no-")) {
    value = format_no;
    kind.remove_prefix(3);
  } else if (kind.starts_with("possible-")) {
    value = format_possible;
    kind.remove_prefix(9);
  } else if (kind.starts_with("impossible-")) {
    value = format_impossible;
    kind.remove_prefix(11);
  }
  for (int i = 0; i < NFORMATS; i++)
    if (kind == format_language[i]) {
      formatp[i] = value;
      return true;
    }
  return false;
}

// "MIN..MAX" with both numbers in range; false otherwise.
static bool parse_range(std::string_view s, argument_range *rangep) {
  size_t dots = s.find("..");
  // "0..10" splits into "0" and "10". A missing number, as in "..5" or "5..", is refused here;
  // "1...5" fails below because its second part is ".5".
  if (dots == std::string_view::npos || dots == 0 || dots + 2 >= s.size()) return false;
  long v[2];
  std::string_view parts[2] = {s.substr(0, dots), s.substr(dots + 2)};
  for (int i = 0; i < 2; i++) {
    // Nine digits give at most 999999999, so neither the sum nor the casts to int can overflow.
    if (parts[i].empty() || parts[i].size() > 9) return false;
    v[i] = 0;
    for (char c : parts[i]) {
      if (c < '0' || c > '9') return false;
      v[i] = v[i] * 10 + (c - '0');
    }
  }
  if (v[0] > v[1]) return false;
  // Stored only after both numbers passed, so a refused range leaves *rangep untouched.
  rangep->min = (int)v[0];
  rangep->max = (int)v[1];
  return true;
}

// The outputs are not reset, so several such lines before one entry add up and a later word wins:
// "wrap, no-wrap" leaves wrap_no. A null output pointer means the caller does not want that value.
// Unknown words are skipped.
void po_parse_comment_special(const char *s, bool *fuzzyp, format_flag formatp[NFORMATS],
                              argument_range *rangep, wrap_flag *wrapp) {
  // Word by word, without a list: one such line stands before most entries.
  auto is_separator = [](char c) {
    return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r';
  };
  auto next_word = [&](const char **pp) {
    const char *p = *pp;
    while (*p != '\0' && is_separator(*p)) p++;
    const char *start = p;
    while (*p != '\0' && !is_separator(*p)) p++;
    *pp = p;
    // The view is empty only at the end of the string, which is what ends the loop below.
    return std::string_view(start, p - start);
  };
  for (const char *p = s;;) {
    std::string_view w = next_word(&p);
    if (w.empty()) break;
    if (w == "fuzzy") {
      if (fuzzyp) *fuzzyp = true;
    } else if (w == "wrap") {
      if (wrapp) *wrapp = wrap_yes;
    } else if (w == "no-wrap") {
      if (wrapp) *wrapp = wrap_no;
    } else if (w == "range:") {
      // The value is read through a second pointer, and p moves past it only if it is a valid
      // range: in "range: fuzzy" the next round still sees the word fuzzy.
      const char *after = p;
      std::string_view value = next_word(&after);
      argument_range r;
      if (!value.empty() && parse_range(value, &r)) {
        if (rangep) *rangep = r;
        p = after;
      }
    } else if (w.starts_with("range:")) {
      argument_range r;
      if (parse_range(w.substr(6), &r) && rangep) *rangep = r;
    } else if (formatp)
      parse_format_word(w, formatp);
  }
}

// ----------------------------------------------------------------------------
// Readers.

catalog_reader::catalog_reader() = default;
catalog_reader::~catalog_reader() = default;

default_catalog_reader::default_catalog_reader() = default;

// Only the pending lists are freed here. The message lists outlive the reader, as
// read_catalog_stream returns them.
default_catalog_reader::~default_catalog_reader() {
  string_list_free(comment_list);
  string_list_free(comment_dot_list);
}

// Keeps what was gathered for one entry from reaching the next. last_filepos_name survives, being
// only a cache of the last interned name.
void default_catalog_reader::reset_pending() {
  string_list_free(comment_list);
  comment_list = nullptr;
  string_list_free(comment_dot_list);
  comment_dot_list = nullptr;
  filepos.clear();
  is_fuzzy = false;
  for (int i = 0; i < NFORMATS; i++) is_format[i] = format_undecided;
  range = argument_range();
  do_wrap = wrap_undecided;
}

void default_catalog_reader::parse_brief() {}

void default_catalog_reader::parse_debrief() {}

// A refused directive keeps the current domain. Either way the pending comments are dropped, not
// carried over to the message after it.
void default_catalog_reader::directive_domain(std::string name) {
  if (allow_domain_directives)
    set_domain(std::move(name));
  else
    po_gram_error_at_line(&gram_pos, _("this file may not contain domain directives"));
  reset_pending();
}

// The reset comes last because add_message takes the pending state from the reader. It also runs
// when add_message drops a duplicate, whose comments must not land on the next entry.
void default_catalog_reader::directive_message(
    std::optional<std::string> msgctxt, std::string msgid, source_position msgid_pos,
    std::optional<std::string> msgid_plural, std::string msgstr, const source_position &msgstr_pos,
    std::optional<std::string> prev_msgctxt, std::optional<std::string> prev_msgid,
    std::optional<std::string> prev_msgid_plural, bool force_fuzzy, bool obsolete) {
  add_message(std::move(msgctxt), std::move(msgid), std::move(msgid_pos), std::move(msgid_plural),
              std::move(msgstr), std::move(msgstr_pos), std::move(prev_msgctxt),
              std::move(prev_msgid), std::move(prev_msgid_plural), force_fuzzy, obsolete);
  reset_pending();
}

void default_catalog_reader::comment(const char *s) {
  if (!handle_comments) return;
  // Allocated at the first comment, so null means none and an entry without comments costs no
  // allocation.
  if (comment_list == nullptr) comment_list = string_list_alloc();
  string_list_append(comment_list, s);
}

void default_catalog_reader::comment_dot(const char *s) {
  if (!handle_comments) return;
  if (comment_dot_list == nullptr) comment_dot_list = string_list_alloc();
  string_list_append(comment_dot_list, s);
}

void default_catalog_reader::comment_filepos(const char *name, size_t line_number) {
  if (!handle_filepos_comments) return;
  // Interning hashes the name and searches a shared table; a run of references to one file pays
  // for that once and then only for a strcmp.
  if (strcmp(last_filepos_name.c_str(), name) != 0) last_filepos_name = interned_name(name);
  filepos.push_back(source_position{last_filepos_name, line_number});
}

void default_catalog_reader::comment_special(const char *s) {
  po_parse_comment_special(s, &is_fuzzy, is_format, &range, &do_wrap);
}

void default_catalog_reader::set_domain(std::string name) {
  domain = std::move(name);
  // With no domain list yet only the name is kept, and add_message makes the lists at the first
  // message.
  if (mdlp != nullptr) mlp = msgdomain_list_sublist(mdlp, domain, true);
}

static void copy_comments(default_catalog_reader *r, message *mp, bool merging);

// Pending comments and flags go to MP; on a merged duplicate they add up.
static void copy_comment_state(default_catalog_reader *r, message *mp, bool merging) {
  if (!merging && mp->comment.empty() && mp->comment_dot.empty() && mp->filepos.empty()) {
    // A new message takes the pending state over instead of copying it.
    if (r->comment_list) mp->comment.items = std::move(r->comment_list->items);
    if (r->comment_dot_list) mp->comment_dot.items = std::move(r->comment_dot_list->items);
    // The pairwise test costs at most 8 * 7 / 2 = 28 comparisons. A longer list, or one with a
    // repeated position, is handed over position by position instead of being moved whole.
    bool distinct = r->filepos.size() <= 8;
    for (size_t i = 0; distinct && i < r->filepos.size(); i++)
      for (size_t j = 0; j < i; j++)
        if (r->filepos[i] == r->filepos[j]) distinct = false;
    if (distinct)
      mp->filepos = std::move(r->filepos);
    else
      for (const source_position &p : r->filepos)
        message_comment_filepos(mp, p.file_name, p.line_number);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    r->filepos.clear();
  } else {
    copy_comments(r, mp, merging);
    for (const source_position &p : r->filepos)
      message_comment_filepos(mp, p.file_name, p.line_number);
  }
  // Fuzzy is only ever switched on here: a merged duplicate without the flag does not clear the
  // first entry's.
  if (r->is_fuzzy) mp->is_fuzzy = true;
  if (!merging)
    // A new message has every kind undecided: the pending flags are its
    // flags (one copy instead of a test per kind).
    std::copy(std::begin(r->is_format), std::end(r->is_format), std::begin(mp->is_format));
  else
    for (int i = 0; i < NFORMATS; i++)
      if (r->is_format[i] != format_undecided) mp->is_format[i] = r->is_format[i];
  // Values that were not given leave the message's own in place, so a merged duplicate without a
  // range or wrap word does not wipe out earlier ones.
  if (has_range_p(r->range)) mp->range = r->range;
  if (r->do_wrap != wrap_undecided) mp->do_wrap = r->do_wrap;
}

// Merging skips lines the message already has; for a new message repeated lines are kept as
// written.
static void copy_comments(default_catalog_reader *r, message *mp, bool merging) {
  if (r->comment_list)
    for (const std::string &s : r->comment_list->items)
      if (!merging || !string_list_member(&mp->comment, s)) message_comment_append(mp, s);
  if (r->comment_dot_list)
    for (const std::string &s : r->comment_dot_list->items)
      if (!merging || !string_list_member(&mp->comment_dot, s)) message_comment_dot_append(mp, s);
}

namespace {
// Keys of the obsolete entries read, per list, so that an obsolete entry is
// only a duplicate of another obsolete entry.
std::string reader_key(const std::optional<std::string> &ctxt, const std::string &id) {
  // Context "menu" with id "Open" gives "4:menu|Open", no context gives "-|Open", and an empty
  // context "0:|Open". The length in front keeps a context that contains '|' from running into the
  // id.
  std::string k = ctxt ? std::to_string(ctxt->size()) + ":" + *ctxt : "-";
  k += '|';
  k += id;
  return k;
}
}  // namespace

// Per list, valid for one parse: reset when a parse starts.
static thread_local std::unordered_map<message_list *, std::unordered_map<std::string, message *>>
    obsolete_cache;

// With allow_duplicates no search is made and the entry is simply appended. Otherwise a second
// definition is reported and dropped, so the first one stays, or, if
// allow_duplicates_if_same_msgstr is set and the texts agree, its comments and flags are merged
// into the first. A live entry does not clash with an obsolete one of the same key.
void default_catalog_reader::add_message(
    std::optional<std::string> msgctxt, std::string msgid, source_position msgid_pos,
    std::optional<std::string> msgid_plural, std::string msgstr, const source_position &msgstr_pos,
    std::optional<std::string> prev_msgctxt, std::optional<std::string> prev_msgid,
    std::optional<std::string> prev_msgid_plural, bool force_fuzzy, bool obsolete) {
  if (mlp == nullptr) {
    if (mdlp == nullptr) mdlp = msgdomain_list_alloc(true);
    mlp = msgdomain_list_sublist(mdlp, domain, true);
  }
  message *mp = nullptr;
  // Hashed once for the lookup and the append.
  uint64_t hash = mlp->index ? message_key_hash(msgctxt, msgid) : 0;
  if (!allow_duplicates) {
    if (!obsolete) {
      mp = message_list_search(mlp, msgctxt, msgid, hash);
      if (mp && mp->obsolete) mp = nullptr;
    } else {
      // Only the obsolete entries of this parse count: a reader may mark
      // live entries obsolete to set them aside.
      auto cache = obsolete_cache.find(mlp);
      if (cache != obsolete_cache.end()) {
        auto it = cache->second.find(reader_key(msgctxt, msgid));
        if (it != cache->second.end()) mp = it->second;
      }
    }
  }
  if (mp != nullptr) {
    if (!(allow_duplicates_if_same_msgstr && mp->msgstr == msgstr)) {
      // One fault, shown at both places.
      po_gram_error_at_line(&msgid_pos, _("duplicate message definition"));
      // The first call may have reached the error limit with a handler that returned; the second
      // place is then left out.
      if (!po_parse_aborted) {
        po_gram_error_at_line(&mp->pos, _("this is the location of the first definition"));
        // The second line went through the error counter too; taking it back makes the pair count
        // as one error.
        error_count--;
      }
      return;
    }
    copy_comment_state(this, mp, true);
    return;
  }
  mp = message_alloc(std::move(msgctxt), std::move(msgid), std::move(msgid_plural),
                     std::move(msgstr), std::move(msgid_pos));
  mp->prev_msgctxt = std::move(prev_msgctxt);
  mp->prev_msgid = std::move(prev_msgid);
  mp->prev_msgid_plural = std::move(prev_msgid_plural);
  mp->obsolete = obsolete;
  if (force_fuzzy) mp->is_fuzzy = true;
  message_list_append(mlp, mp, hash);
  // The key comes from the message because the parameters were moved from above. emplace keeps an
  // earlier entry with the same key, so the first definition stays the one found.
  if (obsolete) obsolete_cache[mlp].emplace(reader_key(mp->msgctxt, mp->msgid), mp);
  copy_comment_state(this, mp, false);
  // The message holds the msgid's position now.
  frob_new_message(mp, mp->pos, msgstr_pos);
}

// ----------------------------------------------------------------------------
// Parsing a stream.

void catalog_reader_parse(catalog_reader *reader, FILE *fp, const char *real_filename,
                          const char *logical_filename, catalog_input_format_ty input_syntax) {
  unsigned int errors_before = error_count;
  po_gram_error_begin_parse();
  po_parse_aborted = false;
  // The keys are list addresses, and a new list may get the address of a freed one; leftovers of
  // an earlier parse would then lead to dead messages.
  obsolete_cache.clear();
  reader->parse_brief();
  input_syntax->parse(reader, fp, real_filename, logical_filename);
  // Runs before the errors are counted, so errors raised in this hook make the parse fail too.
  reader->parse_debrief();
  if (error_count > errors_before) {
    unsigned int n = error_count - errors_before;
    std::string text =
        xstringprintf(libmoro_ntralato("found %d fatal error", "found %d fatal errors", n), (int)n);
    // Single errors do not end the parse, so one run can show several faults; this message is what
    // finally fails it. A handler that returns lets the caller go on with what was read.
    po_xerror(PO_SEVERITY_FATAL_ERROR, nullptr, nullptr, (size_t)(-1), (size_t)(-1), false,
              text.c_str());
  }
}

thread_local bool po_lex_pass_obsolete_entries_value = false;

void po_lex_pass_obsolete_entries(bool pass) { po_lex_pass_obsolete_entries_value = pass; }

msgdomain_list *read_catalog_stream(FILE *fp, const char *real_filename,
                                    const char *logical_filename,
                                    catalog_input_format_ty input_syntax, bool allow_duplicates) {
  default_catalog_reader reader;
  reader.handle_comments = true;
  reader.allow_domain_directives = true;
  reader.allow_duplicates = allow_duplicates;
  reader.allow_duplicates_if_same_msgstr = false;
  reader.file_name = real_filename;
  reader.mdlp = msgdomain_list_alloc(true);
  reader.mlp = msgdomain_list_sublist(reader.mdlp, reader.domain, true);
  if (input_syntax->produces_utf8) reader.mdlp->encoding = po_charset_utf8;
  bool saved = po_lex_pass_obsolete_entries_value;
  po_lex_pass_obsolete_entries(true);
  // A diagnostic handler may leave by an exception.
  struct restore {
    bool value;
    msgdomain_list *mdlp;
    ~restore() {
      po_lex_pass_obsolete_entries(value);
      msgdomain_list_free(mdlp);
    }
  } guard{saved, reader.mdlp};
  catalog_reader_parse(&reader, fp, real_filename, logical_filename, input_syntax);
  // From here the lists are the caller's. On a throw this line is not reached, and the guard frees
  // the half-built lists.
  guard.mdlp = nullptr;
  return reader.mdlp;
}

msgdomain_list *read_catalog_file(const char *filename, catalog_input_format_ty input_syntax,
                                  bool allow_duplicates) {
  std::string real_name;
  // With true as the last argument a file that cannot be opened ends the program, so fp needs no
  // null test.
  FILE *fp = open_catalog_file(filename, &real_name, true);
  msgdomain_list *result =
      read_catalog_stream(fp, real_name.c_str(), filename, input_syntax, allow_duplicates);
  if (fp != stdin) fclose(fp);
  return result;
}

// ----------------------------------------------------------------------------
// Reading ahead on another thread.

thread_local const std::atomic<bool> *catalog_read_ahead_cancel = nullptr;

// Belongs to the caller from read_catalog_file_ahead until read_catalog_file_ahead_finish deletes
// it. The reading thread writes result without a lock, so it may be looked at only after the join.
struct catalog_read_ahead {
  std::string filename;
  catalog_input_format_ty input_syntax;
  bool allow_duplicates;
  std::thread thread;
  std::atomic<bool> cancel{false};
  msgdomain_list *result = nullptr;  // null: read it again
};

namespace {
// Thrown on the thread reading ahead, at its first diagnostic.
struct read_ahead_abandoned {};

// The one reading ahead, and the handlers it stands in front of while it
// runs (both are the starting thread's).
catalog_read_ahead *running_ahead = nullptr;
void (*ahead_saved_xerror)(int, const message *, const char *, size_t, size_t, int, const char *);
void (*ahead_saved_xerror2)(int, const message *, const char *, size_t, size_t, int, const char *,
                            const message *, const char *, size_t, size_t, int, const char *);

// Waits for the reading ahead to end and puts the handlers back.
void join_ahead() {
  // The join comes first: until the thread has ended it may still report through po_xerror, and
  // must find ahead_xerror there, not the real handler.
  running_ahead->thread.join();
  running_ahead = nullptr;
  po_xerror = ahead_saved_xerror;
  po_xerror2 = ahead_saved_xerror2;
}

void stop_ahead() {
  if (running_ahead == nullptr) return;
  // Relaxed order is enough: the flag only asks the thread to stop, and the join orders everything
  // else.
  running_ahead->cancel.store(true, std::memory_order_relaxed);
  join_ahead();
}

void ahead_xerror(int severity, const message *mp, const char *filename, size_t lineno,
                  size_t column, int multiline_p, const char *message_text) {
  // The pointer is set only on the reading thread. Throwing keeps that thread from printing out of
  // turn or ending the program.
  if (catalog_read_ahead_cancel != nullptr) throw read_ahead_abandoned{};
  auto handler = ahead_saved_xerror;
  // A fatal handler may call exit, which destroys statics such as dir_list; the thread that could
  // still be using them is joined first.
  if (severity == PO_SEVERITY_FATAL_ERROR) stop_ahead();
  handler(severity, mp, filename, lineno, column, multiline_p, message_text);
}

void ahead_xerror2(int severity, const message *mp1, const char *filename1, size_t lineno1,
                   size_t column1, int multiline_p1, const char *message_text1, const message *mp2,
                   const char *filename2, size_t lineno2, size_t column2, int multiline_p2,
                   const char *message_text2) {
  if (catalog_read_ahead_cancel != nullptr) throw read_ahead_abandoned{};
  auto handler = ahead_saved_xerror2;
  if (severity == PO_SEVERITY_FATAL_ERROR) stop_ahead();
  handler(severity, mp1, filename1, lineno1, column1, multiline_p1, message_text1, mp2, filename2,
          lineno2, column2, multiline_p2, message_text2);
}

void read_ahead(catalog_read_ahead *a) {
  // Has to come before anything that can report, since this pointer is how ahead_xerror tells the
  // two threads apart.
  catalog_read_ahead_cancel = &a->cancel;
  std::string real_name;
  FILE *fp = open_catalog_file(a->filename.c_str(), &real_name, false);
  // The result stays null, so the finishing call opens the file again and reports the failure
  // itself.
  if (fp == nullptr) return;
  msgdomain_list *mdlp = nullptr;
  try {
    mdlp = read_catalog_stream(fp, real_name.c_str(), a->filename.c_str(), a->input_syntax,
                               a->allow_duplicates);
  } catch (...) {
    // A diagnostic, or anything else: the reading in order meets it again.
    mdlp = nullptr;
  }
  fclose(fp);
  // Stopped, it may have stopped short of the end.
  if (a->cancel.load(std::memory_order_relaxed)) {
    if (mdlp != nullptr) msgdomain_list_free(mdlp);
    return;
  }
  a->result = mdlp;
}
}  // namespace

// For fatal errors that go straight to error() and so bypass ahead_xerror, as in
// open_catalog_file. On the reading thread it does not return.
void catalog_read_ahead_before_fatal() {
  if (catalog_read_ahead_cancel != nullptr) throw read_ahead_abandoned{};
  stop_ahead();
}

catalog_read_ahead *read_catalog_file_ahead(const char *filename,
                                            catalog_input_format_ty input_syntax,
                                            bool allow_duplicates) {
  auto *a = new catalog_read_ahead{filename, input_syntax, allow_duplicates};
  // These cases get a handle without a thread, and the finishing call reads the file itself. Only
  // one reading can run at a time because there is a single place for the saved handlers.
  if (input_syntax != input_format_po || strcmp(filename, "-") == 0 || running_ahead != nullptr)
    return a;
  ahead_saved_xerror = po_xerror;
  ahead_saved_xerror2 = po_xerror2;
  // In place before the thread starts, or an early diagnostic from it would reach the real
  // handlers.
  po_xerror = ahead_xerror;
  po_xerror2 = ahead_xerror2;
  running_ahead = a;
  try {
    a->thread = std::thread(read_ahead, a);
  } catch (const std::system_error &) {
    // No thread to be had: the file is read in order.
    running_ahead = nullptr;
    po_xerror = ahead_saved_xerror;
    po_xerror2 = ahead_saved_xerror2;
  }
  return a;
}

msgdomain_list *read_catalog_file_ahead_finish(catalog_read_ahead *ahead) {
  std::unique_ptr<catalog_read_ahead> a(ahead);
  // The test fails if no thread was started or stop_ahead has already joined it, and a thread can
  // be joined only once. A running one must be joined before *a is destroyed, as std::thread
  // terminates the program otherwise.
  if (running_ahead == a.get()) join_ahead();
  if (a->result != nullptr) return a->result;
  // Reading in order on this thread brings out the diagnostics at their proper place.
  return read_catalog_file(a->filename.c_str(), a->input_syntax, a->allow_duplicates);
}

// ----------------------------------------------------------------------------
// Directory search list.

static std::vector<std::string> dir_list;

// A reading ahead walks this list on its own thread without a lock, so the list must not change
// while one is running.
void dir_list_append(const char *directory) { dir_list.push_back(directory); }

// An empty list acts as if it held ".", so callers can count n up from 0 until they get null. The
// pointer is good only until the list changes.
const char *dir_list_nth(int n) {
  if (dir_list.empty()) return n == 0 ? "." : nullptr;
  if (n < 0 || (size_t)n >= dir_list.size()) return nullptr;
  return dir_list[n].c_str();
}

// The caller owns the returned vector and hands it to dir_list_restore, which deletes it; it can
// be restored only once.
void *dir_list_save_reset() {
  auto *saved = new std::vector<std::string>(std::move(dir_list));
  dir_list.clear();
  return saved;
}

void dir_list_restore(void *saved) {
  auto *v = static_cast<std::vector<std::string> *>(saved);
  if (v == nullptr) return;
  dir_list = std::move(*v);
  delete v;
}

// The order decides: for "de" the exact name wins over "de.po", and that over "de.pot".
static const char *const catalog_suffixes[] = {"", ".po", ".pot"};

// On failure errno steers open_catalog_file: ENOENT and EISDIR let it try the next directory,
// anything else ends the search. *real_file_name is set except when errno is ENOENT.
static FILE *try_open(const std::string &base, std::string *real_file_name) {
  std::string directory;  // a directory that has the name, if any
  for (const char *suffix : catalog_suffixes) {
    std::string name = base + suffix;
    FILE *fp = fopen(name.c_str(), "r");
    if (fp != nullptr) {
      // A directory of that name is no catalog; try the next suffix.
      struct stat st;
      // Opening a directory for reading can succeed and fail only at the first read, so the type
      // is checked on the open stream.
      if (fstat(fileno(fp), &st) == 0 && S_ISDIR(st.st_mode)) {
        fclose(fp);
        if (directory.empty()) directory = name;
        continue;
      }
      *real_file_name = name;
      return fp;
    }
    // A file that is there but cannot be opened stops the search, so that "de.po" is not quietly
    // read in place of an unreadable "de".
    if (errno != ENOENT) {
      *real_file_name = name;
      return nullptr;
    }
  }
  if (!directory.empty()) {
    *real_file_name = directory;
    errno = EISDIR;
    return nullptr;
  }
  errno = ENOENT;
  return nullptr;
}

FILE *open_catalog_file(const char *input_name, std::string *real_file_name, bool exit_on_error) {
  if (strcmp(input_name, "-") == 0 || strcmp(input_name, "/dev/stdin") == 0) {
    *real_file_name = _("<stdin>");
    return stdin;
  }
  FILE *fp = nullptr;
  std::string tried = input_name;
  // An absolute name bypasses the directory list but still gets the suffixes.
  if (input_name[0] == '/') {
    fp = try_open(input_name, real_file_name);
    if (fp == nullptr && errno != ENOENT) tried = *real_file_name;
  } else {
    std::string directory_hit;
    for (int i = 0;; i++) {
      const char *dir = dir_list_nth(i);
      if (dir == nullptr) {
        if (!directory_hit.empty()) {
          tried = directory_hit;
          errno = EISDIR;
        } else
          errno = ENOENT;
        break;
      }
      std::string base;
      // Left without a prefix, so the real file name is "de.po" and not "./de.po".
      if (strcmp(dir, ".") == 0)
        base = input_name;
      else {
        char *joined = xconcatenated_filename(dir, input_name, nullptr);
        base = joined;
        free(joined);
      }
      fp = try_open(base, real_file_name);
      if (fp != nullptr) break;
      if (errno == EISDIR) {
        // A later directory may still hold the file; the first directory hit is reported only if
        // none does.
        if (directory_hit.empty()) directory_hit = *real_file_name;
        continue;
      }
      if (errno != ENOENT) {
        tried = *real_file_name;
        break;
      }
    }
  }
  if (fp == nullptr) {
    // Stopping the other thread can change errno, so the cause is kept for the message and for the
    // caller.
    int saved_errno = errno;
    if (exit_on_error) {
      catalog_read_ahead_before_fatal();
      error(EXIT_FAILURE, saved_errno, _("error while opening \"%s\" for reading"), tried.c_str());
    }
    errno = saved_errno;
    return nullptr;
  }
  return fp;
}

// ----------------------------------------------------------------------------
// Names from a file, dates.

string_list *read_names_from_file(const char *file_name) {
  FILE *fp = strcmp(file_name, "-") == 0 ? stdin : fopen(file_name, "r");
  if (fp == nullptr)
    error(EXIT_FAILURE, errno, _("error while opening \"%s\" for reading"), file_name);
  string_list *result = string_list_alloc();
  char *line = nullptr;
  size_t size = 0;
  ssize_t len;
  while ((len = getline(&line, &size, fp)) >= 0) {
    std::string s(line, len);
    // Cutting the carriage return lets files with CRLF line ends work. Leading blanks are kept, so
    // " #x" is a name and not a comment.
    while (!s.empty() &&
           (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
      s.pop_back();
    if (s.empty() || s[0] == '#') continue;
    string_list_append(result, s);
  }
  free(line);
  // Asked before fclose, after which the stream may no longer be used.
  bool failed = ferror(fp);
  if (fp != stdin && fclose(fp) != 0) failed = true;
  if (failed) error(EXIT_FAILURE, errno, _("error while reading \"%s\""), file_name);
  return result;
}

std::string po_strftime(const time_t *tp) {
  struct tm local;
  localtime_r(tp, &local);
  long offset = local.tm_gmtoff / 60;  // minutes east of UTC
  char sign = offset < 0 ? '-' : '+';
  // Made positive once the sign is known, as dividing a negative offset would put a minus into
  // both fields. An offset of -210 gives '-', 210 / 60 = 3 and 210 % 60 = 30, printed as -0330.
  if (offset < 0) offset = -offset;
  return xstringprintf("%d-%02d-%02d %02d:%02d%c%02ld%02ld", local.tm_year + 1900, local.tm_mon + 1,
                       local.tm_mday, local.tm_hour, local.tm_min, sign, offset / 60, offset % 60);
}
