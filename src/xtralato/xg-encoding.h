// The source encoding of the file being scanned and the conversion of its
// strings and comments to UTF-8.
#ifndef XG_ENCODING_H
#define XG_ENCODING_H

#include <iconv.h>

#include <cstddef>
#include <string>

// Where a diagnosed byte was read.
enum lexical_context_ty {
  lc_outside = 0,
  lc_comment = 1,
  lc_string = 2,
  lc_xml_open_tag = 3,
  lc_xml_close_tag = 4,
  lc_xml_content = 5
};

// From --from-code (canonical name) and its conversion to UTF-8, if needed.
extern const char *xtralato_global_source_encoding;
extern iconv_t xtralato_global_source_iconv;
// The same for the file being scanned.
extern const char *xtralato_current_source_encoding;
extern iconv_t xtralato_current_source_iconv;

// "Non-ASCII ... at FILE:LINE."; LINE of SIZE_MAX means none.
std::string non_ascii_error_message(lexical_context_ty lcontext, const char *file_name,
                                    size_t line_number);

// STRING in UTF-8.  A non-ASCII byte in ASCII mode, and bytes that are not
// valid in the source encoding, are fatal, naming the position.
std::string from_current_source_encoding(const std::string &string, lexical_context_ty lcontext,
                                         const char *file_name, size_t line_number);

// Converts with CD; false when STRING is not valid in the source encoding.
bool convert_with_iconv(iconv_t cd, const std::string &string, std::string *result);

// Sets the current source encoding to UTF-8 for its lifetime.
struct source_encoding_utf8_scope {
  const char *saved_encoding;
  iconv_t saved_iconv;
  source_encoding_utf8_scope();
  ~source_encoding_utf8_scope();
};

#endif
