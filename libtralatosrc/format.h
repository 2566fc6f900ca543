// Format strings of the programming languages, and the checks between an
// original and its translation.
#ifndef TRALATOSRC_FORMAT_H
#define TRALATOSRC_FORMAT_H

#include <cstddef>
#include <string>
#include <vector>

#include "libtralatosrc/message.h"

// Reports one problem found by a check.
typedef void (*formatstring_error_logger_t)(void *data, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// One format kind's parser.  The first four operations are what programs
// call; check is the catalog library's own.
struct formatstring_parser {
  // Parses STRING (an original when !translated).  Returns a description, or
  // null with *invalid_reason set to a sentence saying why.  fdi, when not
  // null, is an array as long as STRING in which the parser marks the bytes
  // that start (FMTDIR_START) and end (FMTDIR_END) directives.
  void *(*parse)(const char *string, bool translated, char *fdi, std::string *invalid_reason);
  void (*free)(void *descr);
  int (*get_number_of_directives)(void *descr);
  // Whether a string that parses is nevertheless unlikely to be meant as a
  // format string; may be null.
  bool (*is_unlikely_intentional)(void *descr);
  // Compares an original's description with a translation's.  equality: the
  // translation must use exactly the same directives (else it may use
  // fewer where the language allows).  Returns true when they do not fit,
  // after reporting each mismatch through the logger.
  bool (*check)(void *msgid_descr, void *msgstr_descr, bool equality,
                formatstring_error_logger_t error_logger, void *error_logger_data,
                const char *pretty_msgid, const char *pretty_msgstr);
};

enum { FMTDIR_START = 1, FMTDIR_END = 2, FMTDIR_ERROR = 4 };

#define TRALATO_FORMAT_DECLARE(id, name, pretty) extern formatstring_parser formatstring_##id;
TRALATO_FORMAT_KINDS(TRALATO_FORMAT_DECLARE)
#undef TRALATO_FORMAT_DECLARE
// By format_index.
extern formatstring_parser *const formatstring_parsers[NFORMATS];

// A [start, end) byte interval of a system-dependent piece of a c-format
// string, such as "<PRId64>".
struct sysdep_interval {
  size_t startpos;
  size_t endpos;
};
// Finds the system-dependent pieces of a c/objc format string.
void get_sysdep_c_format_directives(const char *string, bool translated,
                                    std::vector<sysdep_interval> *intervals);
// Number of unnamed arguments of a python format string (0 for invalid).
unsigned int get_python_format_unnamed_arg_count(const char *string);

// The plural distribution of a header's Plural-Forms: for each value of n
// below the table's size, which form it selects; used to decide whether a
// form is only used for a few values (then its directives may be omitted).
struct plural_distribution {
  const struct plural_expression *expr = nullptr;
  std::vector<unsigned char> often;  // often[j]: form j is used for more than a few n
  // Whether form j is chosen for more than a few values of n in [min, max]
  // (used instead of often when the message has a range).
  bool (*histogram)(const plural_distribution *self, int min, int max, unsigned long j) = nullptr;
};

// Checks one format kind between msgid/msgid_plural and every form of
// msgstr.  Returns the number of problems, each reported through the logger.
int check_msgid_msgstr_format_i(const char *msgid, const char *msgid_plural, const char *msgstr,
                                size_t msgstr_len, size_t i, argument_range range,
                                const plural_distribution *distribution,
                                formatstring_error_logger_t error_logger, void *error_logger_data);
// All format kinds the message's is_format marks as possible.
int check_msgid_msgstr_format(const char *msgid, const char *msgid_plural, const char *msgstr,
                              size_t msgstr_len, const format_flag is_format[NFORMATS],
                              argument_range range, const plural_distribution *distribution,
                              formatstring_error_logger_t error_logger, void *error_logger_data);

// Checks a whole domain's list, reporting at each message's position.
// Returns the number of fatal errors.
int check_message_list(message_list *mlp, int ignore_untranslated_messages,
                       int ignore_fuzzy_messages, int check_newlines, int check_format_strings,
                       int check_header, int check_compatibility, int check_accelerators,
                       char accelerator_char);

// A logger that reports nothing.
void silent_error_logger(void *data, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Similarity of a message's (msgctxt, msgid) to the given ones, 0..1, plus
// FUZZY_CONTEXT_BONUS for the same context or none.  Exact
// when the result is above lower_bound; may return any value <= lower_bound
// otherwise.  Reentrant.
double fuzzy_search_goal_function(const message *mp, const char *msgctxt, const char *msgid,
                                  double lower_bound);
#define FUZZY_THRESHOLD 0.6
// What the goal function adds to the similarity of a message whose context
// is the one looked up or none: the goal exceeds the similarity by at most
// this much, which bounds on the similarity must allow for.
#define FUZZY_CONTEXT_BONUS 1e-5

#endif
