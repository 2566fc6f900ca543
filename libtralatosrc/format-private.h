// Shared pieces of the format-string parsers: the description most kinds
// use, the reason texts, and the comparison of arguments.
#ifndef TRALATOSRC_FORMAT_PRIVATE_H
#define TRALATOSRC_FORMAT_PRIVATE_H

#include <cstdarg>
#include <string>
#include <vector>

#include "libtralatosrc/format.h"

// An argument referred to by number (1-based) with its kind-specific type.
struct numbered_arg {
  unsigned int number;
  unsigned int type;
};

// An argument referred to by name.
struct named_arg {
  std::string name;
  unsigned int type;
};

// What most parsers produce: the count of directives, the arguments they
// consume, and a few kind-specific bits.
struct generic_descr {
  unsigned int directives = 0;
  std::vector<numbered_arg> numbered;
  std::vector<named_arg> named;
  bool unlikely_intentional = false;
  unsigned int extra = 0;  // kind-specific (e.g. qt-plural: %n seen)
};

// Type compatibility between an original's argument and a translation's.
typedef bool (*type_compatible_fn)(unsigned int msgid_type, unsigned int msgstr_type);
bool types_equal(unsigned int a, unsigned int b);

void generic_free(void *descr);
int generic_get_number_of_directives(void *descr);
bool generic_is_unlikely_intentional(void *descr);
// The check of the kinds that name their arguments: the same names; the
// translation may leave some out only when !equality.
bool generic_named_check(void *msgid_descr, void *msgstr_descr, bool equality,
                         formatstring_error_logger_t error_logger, void *error_logger_data,
                         const char *pretty_msgid, const char *pretty_msgstr);

// Sorts by number, merges repeated uses of one argument (a different type
// is refused: "incompatible ways"), and, when check_gaps, refuses a number
// that is skipped.  Returns false with *invalid_reason set.
bool normalize_numbered_args(std::vector<numbered_arg> &args, bool check_gaps,
                             std::string *invalid_reason, type_compatible_fn same = types_equal);
// Sorts by name and merges repeated uses.
bool normalize_named_args(std::vector<named_arg> &args, std::string *invalid_reason,
                          type_compatible_fn same = types_equal);

// Compares sorted argument lists.  An argument of the translation that the
// original lacks is always reported; one of the original that the
// translation lacks only when must_use_all.  Returns true on a mismatch.
bool check_numbered_args(const std::vector<numbered_arg> &msgid_args,
                         const std::vector<numbered_arg> &msgstr_args, bool must_use_all,
                         formatstring_error_logger_t error_logger, void *error_logger_data,
                         const char *pretty_msgid, const char *pretty_msgstr,
                         type_compatible_fn compatible = types_equal);
bool check_named_args(const std::vector<named_arg> &msgid_args,
                      const std::vector<named_arg> &msgstr_args, bool must_use_all,
                      formatstring_error_logger_t error_logger, void *error_logger_data,
                      const char *pretty_msgid, const char *pretty_msgstr,
                      type_compatible_fn compatible = types_equal);

// A printf-style sentence as a string.
std::string format_reason(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The reason for a directive that ends with the string.
std::string reason_unterminated_directive();
// The reason for a bad conversion character c in directive number n.
std::string reason_invalid_specifier(unsigned int n, char c);
// Argument numbers and widths read from a string: at most this large.
constexpr unsigned int FORMAT_ARG_NUMBER_MAX = 100000;
// Reads the decimal digits at p (perhaps none: 0) into *value, saturating
// at FORMAT_ARG_NUMBER_MAX + 1; returns the end of the digits.
const char *read_format_number(const char *p, unsigned int *value);

// Marks fdi (when given) at the byte p of string.
inline void fdi_set(char *fdi, const char *string, const char *p, int flag) {
  if (fdi != nullptr) fdi[p - string] |= flag;
}

// Where a parser gives up at the byte where: stores reason (when asked
// for) and marks the error there, or on the last byte when where is the
// string's NUL.
inline void fdi_fail(char *fdi, const char *string, const char *where, std::string reason,
                     std::string *invalid_reason) {
  if (invalid_reason) *invalid_reason = std::move(reason);
  if (*where == '\0' && where > string) where--;
  if (*where != '\0') fdi_set(fdi, string, where, FMTDIR_ERROR);
}

// The printf family: one engine, with the dialects below.
struct printf_dialect {
  const char *flags;              // flag characters
  bool positional;                // "%N$"
  bool star;                      // '*' width and precision
  bool mixing_allowed;            // numbered and unnumbered in one string
  bool check_gaps;                // argument numbers must not be skipped
  bool percent_bare_only;         // "%%" must have nothing between
  bool percent_counts;            // "%%" counts as a directive
  unsigned int max_width_digits;  // 0: no limit
  bool quote_pad;                 // php: "'c" sets the padding character
  bool perl_vector;               // perl: "v", "*v", "*N$v"
  // Reads length modifiers at p; returns the bytes read and sets *size.
  size_t (*parse_size)(const char *p, unsigned int *size);
  // The argument type of conversion c with that size: >= 0 a type, -1 an
  // invalid conversion, -2 consumes no argument, -3 invalid size for c.
  int (*conversion)(char c, unsigned int size);
  // Optional: a directive continuing at p that the dialect reads itself
  // (C's "<PRId64>"); returns the bytes read (0: not such a directive) and
  // sets *type; -1 and *invalid_reason on an error.
  long (*special)(const char *p, unsigned int directive_number, unsigned int size,
                  unsigned int *type, std::string *invalid_reason);
  // Optional: whether the flags given suit conversion c; *bad receives the
  // first flag that does not.
  bool (*flags_fit)(const char *flags, char c, char *bad);
  unsigned int star_type;    // type of a '*' argument
  unsigned int vector_type;  // perl: type of the joining string argument
  // A conversion that takes no argument may still carry "N$" (C's "%7$m",
  // which the C library accepts among numbered directives).
  bool numbered_no_argument = false;
};

// Parses with the dialect; sysdep, when given, receives the 'I' flags and
// the special pieces found.  Returns false with *invalid_reason.
bool parse_printf_like(const printf_dialect &d, const char *string, char *fdi,
                       std::string *invalid_reason, generic_descr *spec,
                       std::vector<sysdep_interval> *sysdep);

// Wraps parse_printf_like as a parser's parse operation.
void *printf_like_parse(const printf_dialect &d, const char *string, char *fdi,
                        std::string *invalid_reason);
// The check of the printf family: same arguments with equal types; the
// translation may leave out arguments only when !equality.
bool printf_like_check(void *msgid_descr, void *msgstr_descr, bool equality,
                       formatstring_error_logger_t error_logger, void *error_logger_data,
                       const char *pretty_msgid, const char *pretty_msgstr);

// Calls the logger when there is one.
void report_mismatch(formatstring_error_logger_t error_logger, void *data, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

#endif
