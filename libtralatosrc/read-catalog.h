// Reading catalogs: the reader classes, the PO/properties/strings syntaxes.
#ifndef TRALATOSRC_READ_CATALOG_H
#define TRALATOSRC_READ_CATALOG_H

#include <atomic>
#include <cstdio>
#include <optional>
#include <string>

#include "libtralatosrc/message.h"

// A catalog syntax.  Chosen and compared by identity.
struct catalog_input_format {
  // Parses the whole stream, calling the reader's methods per item.
  void (*parse)(struct catalog_reader *reader, FILE *fp, const char *real_filename,
                const char *logical_filename);
  bool produces_utf8;  // the syntax always yields UTF-8 strings
};
typedef const catalog_input_format *catalog_input_format_ty;
extern const catalog_input_format input_format_po_obj;
extern const catalog_input_format input_format_properties_obj;
extern const catalog_input_format input_format_stringtable_obj;
#define input_format_po (&input_format_po_obj)
#define input_format_properties (&input_format_properties_obj)
#define input_format_stringtable (&input_format_stringtable_obj)

// The plain reader: one method per syntactic item, in the slot order
// constructor, destructor, parse start, parse end, domain directive, message
// directive, translator comment, extracted comment, file-position comment,
// special comment.  Strings passed to the directives are owned by the callee.
struct catalog_reader {
  catalog_reader();
  virtual ~catalog_reader();
  virtual void parse_brief() {}
  virtual void parse_debrief() {}
  virtual void directive_domain(std::string name) {}
  virtual void directive_message(std::optional<std::string> msgctxt, std::string msgid,
                                 source_position msgid_pos, std::optional<std::string> msgid_plural,
                                 std::string msgstr, const source_position &msgstr_pos,
                                 std::optional<std::string> prev_msgctxt,
                                 std::optional<std::string> prev_msgid,
                                 std::optional<std::string> prev_msgid_plural, bool force_fuzzy,
                                 bool obsolete) {}
  // A reader that keeps none of a message's strings sets strings_by_reference:
  // the PO parser then calls directive_message_ref instead, with its own
  // buffers, which it reuses for the next message.  An absent msgctxt,
  // msgid_plural or previous string is a null pointer.
  bool strings_by_reference = false;
  virtual void directive_message_ref(const std::string *msgctxt, const std::string &msgid,
                                     const source_position &msgid_pos,
                                     const std::string *msgid_plural, const std::string &msgstr,
                                     const source_position &msgstr_pos,
                                     const std::string *prev_msgctxt, const std::string *prev_msgid,
                                     const std::string *prev_msgid_plural, bool force_fuzzy,
                                     bool obsolete) {}
  // The msgctxt and msgid of the entry being read, as soon as they are
  // known: a reader that looks the key up may start on it while the rest
  // of the entry is read.  The entry may still turn out to be bad.
  virtual void message_key_read(const std::string *msgctxt, const std::string &msgid,
                                bool obsolete) {}
  // A reader whose comment, comment_dot and comment_filepos drop what they
  // get sets only_special_comments: the PO parser then checks the other
  // comment lines for bad bytes without handing them on.
  bool only_special_comments = false;
  virtual void comment(const char *s) {}
  virtual void comment_dot(const char *s) {}
  virtual void comment_filepos(const char *file_name, size_t line_number) {}
  virtual void comment_special(const char *s) {}
};

// The default reader builds a msgdomain_list; it adds three slots: set
// domain, add message, and a hook run on each newly stored message.
struct default_catalog_reader : catalog_reader {
  // Settings.
  bool handle_comments = false;  // collect comments ("collect_comments")
  bool handle_filepos_comments = true;
  bool allow_domain_directives = true;           // "accept_domain_directives"
  bool allow_duplicates = false;                 // "accept_duplicates"
  bool allow_duplicates_if_same_msgstr = false;  // "accept_duplicates_same_msgstr"
  std::string file_name;
  msgdomain_list *mdlp = nullptr;
  std::string domain = MESSAGE_DOMAIN_DEFAULT;
  message_list *mlp = nullptr;

  // Pending comments and flags for the next message.
  string_list *comment_list = nullptr;
  string_list *comment_dot_list = nullptr;
  std::vector<source_position> filepos;
  bool is_fuzzy = false;
  format_flag is_format[NFORMATS] = {};
  argument_range range;
  wrap_flag do_wrap = wrap_undecided;

  default_catalog_reader();
  ~default_catalog_reader() override;

  void parse_brief() override;
  void parse_debrief() override;
  void directive_domain(std::string name) override;
  void directive_message(std::optional<std::string> msgctxt, std::string msgid,
                         source_position msgid_pos, std::optional<std::string> msgid_plural,
                         std::string msgstr, const source_position &msgstr_pos,
                         std::optional<std::string> prev_msgctxt,
                         std::optional<std::string> prev_msgid,
                         std::optional<std::string> prev_msgid_plural, bool force_fuzzy,
                         bool obsolete) override;
  void comment(const char *s) override;
  void comment_dot(const char *s) override;
  void comment_filepos(const char *file_name, size_t line_number) override;
  void comment_special(const char *s) override;

  virtual void set_domain(std::string name);
  virtual void add_message(std::optional<std::string> msgctxt, std::string msgid,
                           source_position msgid_pos, std::optional<std::string> msgid_plural,
                           std::string msgstr, const source_position &msgstr_pos,
                           std::optional<std::string> prev_msgctxt,
                           std::optional<std::string> prev_msgid,
                           std::optional<std::string> prev_msgid_plural, bool force_fuzzy,
                           bool obsolete);
  virtual void frob_new_message(message *mp, const source_position &msgid_pos,
                                const source_position &msgstr_pos) {}

  // Drops the pending comments and flags.
  void reset_pending();

  // The file name of the last reference: most references of a catalog
  // name the file of the one before.
  interned_name last_filepos_name;
};

// Parses STREAM with the syntax, calling the reader's methods.
void catalog_reader_parse(catalog_reader *reader, FILE *fp, const char *real_filename,
                          const char *logical_filename, catalog_input_format_ty input_syntax);

// Whole-file readers.  "-" is standard input; errors are reported inside and a
// catalog with errors ends the program with status 1.  A message defined
// twice is an error unless ALLOW_DUPLICATES.
msgdomain_list *read_catalog_stream(FILE *fp, const char *real_filename,
                                    const char *logical_filename,
                                    catalog_input_format_ty input_syntax,
                                    bool allow_duplicates = false);
msgdomain_list *read_catalog_file(const char *filename, catalog_input_format_ty input_syntax,
                                  bool allow_duplicates = false);

// Reading a catalog on another thread while this one reads another: two
// large catalogs are read in about the time of the larger.  What the
// reader reports must come in the order of a reading one after the other,
// so the reading ahead gives up at its first diagnostic of any kind (and
// when the file cannot be opened), and read_catalog_file_ahead_finish then
// reads the file again, in order, reporting what it has to.  Only PO
// files named by a path are read ahead (not standard input); one reading
// ahead at a time.  The diagnostic handlers stay as they are until the
// finish (the reading ahead stands in front of them meanwhile).
struct catalog_read_ahead;
catalog_read_ahead *read_catalog_file_ahead(const char *filename,
                                            catalog_input_format_ty input_syntax,
                                            bool allow_duplicates = false);
// The catalog, as read_catalog_file would return it.
msgdomain_list *read_catalog_file_ahead_finish(catalog_read_ahead *ahead);
// Before a fatal exit from inside a reader: on the thread reading ahead,
// the reading gives up (the call does not return there); on the thread
// that started it, the reading ahead is stopped first, so that the program
// does not end under it.
void catalog_read_ahead_before_fatal();
// Set, on the thread reading ahead, when the reading is to stop.
extern thread_local const std::atomic<bool> *catalog_read_ahead_cancel;

// Opens a catalog, searching relative names in the directory list and trying
// the suffixes ".po" and ".pot".  On failure: fatal when exit_on_error, else
// nullptr with errno set.
FILE *open_catalog_file(const char *input_name, std::string *real_file_name, bool exit_on_error);

// Whether the PO lexer hands "#~" entries to the parser as obsolete messages
// (true) or treats them as comments.
void po_lex_pass_obsolete_entries(bool pass);
extern thread_local bool po_lex_pass_obsolete_entries_value;  // the current setting

// Position of the item being parsed (valid inside the reader methods).
extern thread_local source_position gram_pos;
// Syntax errors tolerated before giving up.
extern unsigned int gram_max_allowed_errors;
// Count of diagnostics reported through po_gram_error_at_line/po_xerror.
extern thread_local unsigned int error_count;

// A counted diagnostic headed by "FILE:LINE: ".
void po_gram_error_at_line(const source_position *pos, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
// Starts counting toward gram_max_allowed_errors afresh, for a parse of
// one file.
void po_gram_error_begin_parse();

// The replaceable diagnostic handler.  severity: 0 warning, 1 error, 2 fatal.
enum { PO_SEVERITY_WARNING = 0, PO_SEVERITY_ERROR = 1, PO_SEVERITY_FATAL_ERROR = 2 };
extern void (*po_xerror)(int severity, const message *mp, const char *filename, size_t lineno,
                         size_t column, int multiline_p, const char *message_text);
extern void (*po_xerror2)(int severity, const message *mp1, const char *filename1, size_t lineno1,
                          size_t column1, int multiline_p1, const char *message_text1,
                          const message *mp2, const char *filename2, size_t lineno2, size_t column2,
                          int multiline_p2, const char *message_text2);

// The words of a "#," line: fuzzy, [no-|possible-|impossible-]KIND-format,
// range: MIN..MAX, wrap/no-wrap.
void po_parse_comment_special(const char *s, bool *fuzzyp, format_flag formatp[NFORMATS],
                              argument_range *rangep, wrap_flag *wrapp);

// Directory search list for relative input names; empty searches ".".
void dir_list_append(const char *directory);
const char *dir_list_nth(int n);
void *dir_list_save_reset();
void dir_list_restore(void *saved);

// Lines of a file as a list of names (blank lines and '#' comments skipped).
string_list *read_names_from_file(const char *file_name);

// "YYYY-MM-DD HH:MM+ZZZZ" of a time.
std::string po_strftime(const time_t *tp);

#endif
