/*
 * Brings source strings and comments to UTF-8 by the current encoding: with none set or ASCII the
 * text must be pure ASCII, UTF-8 passes unchanged, and the rest goes through iconv. Text that
 * fails the ASCII check or the conversion ends the program. Encoding names are compared by
 * pointer, so the current name has to be the canonical constant and not just an equal string.
 */
#include "src/xtralato/xg-encoding.h"

#include <errno.h>
#include <error.h>

#include <cstdlib>
#include <cstring>

#include "lib/error-progname.h"
#include "lib/unistr-aux.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/po-charset.h"

const char *xtralato_global_source_encoding = nullptr;
// The value (iconv_t)(-1) marks that there is no descriptor; it is also what iconv_open returns on
// failure.
iconv_t xtralato_global_source_iconv = (iconv_t)(-1);
const char *xtralato_current_source_encoding = nullptr;
iconv_t xtralato_current_source_iconv = (iconv_t)(-1);

static bool ascii_only(const std::string &s) {
  // The bytes are read as unsigned char because a signed char would never reach 0x80.
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

std::string non_ascii_error_message(lexical_context_ty lcontext, const char *file_name,
                                    size_t line_number) {
  std::string position = file_name != nullptr ? file_name : "";
  if (line_number != (size_t)-1) position += xstringprintf(":%ld", (long)line_number);
  const char *format;
  switch (lcontext) {
    case lc_outside:
      format = _("Non-ASCII character at %s%s.");
      break;
    case lc_comment:
      format = _("Non-ASCII comment at or before %s%s.");
      break;
    case lc_string:
      format = _("Non-ASCII string at %s%s.");
      break;
    default:
      format = _("Non-ASCII XML markup at %s%s.");
      break;
  }
  // The whole position, such as "a.c:12", fills the first slot of the format; the second stays
  // empty.
  return xstringprintf(format, position.c_str(), "");
}

// On false, *result still holds what was converted before the bad bytes.
bool convert_with_iconv(iconv_t cd, const std::string &string, std::string *result) {
  result->clear();
  // Resets the descriptor, which is reused and may have been left in a shift state by a string
  // that failed partway.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char *inptr = const_cast<char *>(string.data());
  size_t inleft = string.size();
  char buf[4096];
  while (inleft > 0) {
    char *outptr = buf;
    size_t outleft = sizeof buf;
    size_t r = iconv(cd, &inptr, &inleft, &outptr, &outleft);
    result->append(buf, outptr - buf);
    if (r == (size_t)-1) {
      // E2BIG only means that buf is full. iconv has moved inptr and inleft past the converted
      // part, so the next round goes on from there with an empty buffer.
      if (errno == E2BIG) continue;
      return false;  // EILSEQ or EINVAL: not valid in the source encoding
    }
  }
  // Flush a final shift state.
  for (;;) {
    char *outptr = buf;
    size_t outleft = sizeof buf;
    size_t r = iconv(cd, nullptr, nullptr, &outptr, &outleft);
    result->append(buf, outptr - buf);
    if (r != (size_t)-1) break;
    if (errno != E2BIG) return false;
  }
  return true;
}

std::string from_current_source_encoding(const std::string &string, lexical_context_ty lcontext,
                                         const char *file_name, size_t line_number) {
  if (xtralato_current_source_encoding == nullptr ||
      xtralato_current_source_encoding == po_charset_ascii) {
    if (!ascii_only(string)) {
      std::string msg = non_ascii_error_message(lcontext, file_name, line_number);
      char *text = xasprintf("%s\n%s\n", msg.c_str(),
                             _("Please specify the source encoding through --from-code."));
      multiline_error(xstrdup(""), text);
      exit(EXIT_FAILURE);
    }
    return string;
  }
  // UTF-8 text is passed on as it is: bytes that are no UTF-8 (as escape
  // sequences such as "\xC9\xC2" make them) are written as escapes by
  // the catalog writer, so the catalog still reads back the same bytes.
  if (xtralato_current_source_encoding == po_charset_utf8) return string;
  std::string result;
  // An encoding that needs conversion but has no descriptor ends in the same error as invalid
  // input.
  bool valid = xtralato_current_source_iconv != (iconv_t)(-1) &&
               convert_with_iconv(xtralato_current_source_iconv, string, &result);
  if (!valid) {
    std::string position = file_name != nullptr ? file_name : "";
    if (line_number != (size_t)-1) position += xstringprintf(":%ld", (long)line_number);
    // The message begins with the file position instead of the program name. The flag is not put
    // back, since error does not return with a nonzero status.
    error_with_progname = false;
    error(EXIT_FAILURE, 0, _("%s: input is not valid in \"%s\" encoding"), position.c_str(),
          xtralato_current_source_encoding);
  }
  return result;
}

// The old name and descriptor are saved before the body overwrites them, so nested scopes unwind
// correctly.
source_encoding_utf8_scope::source_encoding_utf8_scope()
    : saved_encoding(xtralato_current_source_encoding), saved_iconv(xtralato_current_source_iconv) {
  xtralato_current_source_encoding = po_charset_utf8;
  xtralato_current_source_iconv = (iconv_t)(-1);
}

source_encoding_utf8_scope::~source_encoding_utf8_scope() {
  xtralato_current_source_encoding = saved_encoding;
  xtralato_current_source_iconv = saved_iconv;
}
