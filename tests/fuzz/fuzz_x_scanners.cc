// Scans arbitrary bytes as JavaScript, Java, C#, awk or Vala source; the
// first byte picks the scanner and the source encoding.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "libtralatosrc/format.h"
#include "libtralatosrc/message.h"
#include "libtralatosrc/po-charset.h"
#include "src/xtralato/scanners/x-awk.h"
#include "src/xtralato/scanners/x-csharp.h"
#include "src/xtralato/scanners/x-java.h"
#include "src/xtralato/scanners/x-javascript.h"
#include "src/xtralato/scanners/x-vala.h"
#include "src/xtralato/xg-arglist-context.h"
#include "src/xtralato/xg-comment.h"
#include "src/xtralato/xg-encoding.h"
#include "src/xtralato/xg-literalstring.h"
#include "src/xtralato/xtralato.h"

namespace {

// Ties a scanner to the flag table and parsers that must be in place while it runs; the target
// installs the parsers as globals and passes the flag table as an argument.
struct scanner_row {
  extract_from_stream_func extract;
  flag_context_list_table_ty *flag_table;
  formatstring_parser *parser;
  const literalstring_parser *literal;
};

// The row is chosen by position, so reordering or inserting rows changes which scanner an existing
// corpus file reaches.
const scanner_row rows[] = {
    {extract_javascript, &flag_table_javascript, &formatstring_javascript, nullptr},
    {extract_java, &flag_table_java, &formatstring_java, nullptr},
    {extract_csharp, &flag_table_csharp, &formatstring_csharp, nullptr},
    {extract_awk, &flag_table_awk, &formatstring_awk, nullptr},
    {extract_vala, &flag_table_vala, &formatstring_c, &literalstring_c},
};
const size_t row_count = sizeof rows / sizeof rows[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const char *latin1;
  static iconv_t latin1_iconv;
  // The encoding name doubles as the mark that setup is done, so the tables are filled and the
  // converter opened only once.
  if (latin1 == nullptr) {
    init_flag_table_javascript();
    init_flag_table_java();
    init_flag_table_csharp();
    init_flag_table_awk();
    init_flag_table_vala();
    for (const char *spec : {"f:1g,2g", "g:1c,2,3t"}) {
      x_javascript_keyword(spec);
      x_java_keyword(spec);
      x_csharp_keyword(spec);
      x_awk_keyword(spec);
      x_vala_keyword(spec);
    }
    add_all_comments = true;
    latin1 = po_charset_canonicalize("ISO-8859-1");
    latin1_iconv = iconv_open("UTF-8", "ISO-8859-1");
  }
  if (size == 0) return 0;
  // The lowest bit is left for the encoding and the other seven pick the row. A first byte of 5
  // gives 5 >> 1 = 2, the C# row, with the UTF-8 bit set; 7 gives the awk row, which stays with
  // ISO-8859-1 despite that bit.
  const scanner_row &row = rows[(data[0] >> 1) % row_count];
  // Every byte is a character in ISO-8859-1, and the decoding scanners
  // take any bytes as UTF-8, so scanning never stops at an encoding error.
  bool utf8 =
      (data[0] & 1) != 0 && (row.extract == extract_javascript || row.extract == extract_csharp);
  // The name and the converter must change together: UTF-8 source needs no conversion, so it is
  // paired with the invalid descriptor (iconv_t)(-1).
  xtralato_current_source_encoding = utf8 ? po_charset_utf8 : latin1;
  xtralato_current_source_iconv = utf8 ? (iconv_t)(-1) : latin1_iconv;
  // The encoding varies from input to input here, so the global settings have to follow the
  // current ones.
  xtralato_global_source_encoding = xtralato_current_source_encoding;
  xtralato_global_source_iconv = xtralato_current_source_iconv;
  current_formatstring_parser1 = row.parser;
  current_formatstring_parser2 = nullptr;
  // Null for the rows other than Vala, which also clears the parser left by an earlier Vala input.
  current_literalstring_parser = row.literal;
  // The selector byte is not part of the source: five bytes of input give a four-byte stream. With
  // the selector alone, a single space is scanned, as fmemopen may refuse a size of zero.
  FILE *fp = fmemopen(const_cast<uint8_t *>(size > 1 ? data + 1 : (const uint8_t *)" "),
                      size > 1 ? size - 1 : 1, "r");
  if (fp == nullptr) return 0;
  msgdomain_list *mdlp = msgdomain_list_alloc(true);
  row.extract(fp, "fuzz.src", "fuzz.src", row.flag_table, mdlp);
  fclose(fp);
  msgdomain_list_free(mdlp);
  return 0;
}
