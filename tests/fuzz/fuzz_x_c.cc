// Scans arbitrary bytes as C and Objective-C source.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "libtralatosrc/message.h"
#include "libtralatosrc/po-charset.h"
#include "src/xtralato/scanners/x-c.h"
#include "src/xtralato/xg-arglist-context.h"
#include "src/xtralato/xg-encoding.h"
#include "src/xtralato/xg-comment.h"
#include "src/xtralato/xtralato.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool initialised = false;
  // The flag and keyword tables are global and outlive a call, so they are filled only for the
  // first input.
  if (!initialised) {
    initialised = true;
    init_flag_table_c();
    init_flag_table_objc();
    x_c_keyword("f:1g,2g");
    x_c_keyword("g:1c,2,3t");
    x_c_keyword("h:1,1,2c,3t");
    add_all_comments = true;
    // Every byte is a character in ISO-8859-1, so scanning never stops at
    // an encoding error and reaches every path.
    xtralato_global_source_encoding = po_charset_canonicalize("ISO-8859-1");
    xtralato_global_source_iconv = iconv_open("UTF-8", "ISO-8859-1");
  }
  // Set again for each input, so that a scan starts from the same encoding whatever the one before
  // left behind.
  xtralato_current_source_encoding = xtralato_global_source_encoding;
  xtralato_current_source_iconv = xtralato_global_source_iconv;
  current_formatstring_parser1 = &formatstring_c;
  current_formatstring_parser2 = &formatstring_objc;
  current_literalstring_parser = &literalstring_c;
  // The same bytes go through the C scanner first and then the Objective-C one, each with its own
  // stream and message list.
  for (int objc = 0; objc < 2; objc++) {
    // fmemopen may refuse a size of zero, so an empty input gets a one-byte buffer instead. The
    // stream is opened for reading only, which is why the const can be cast away.
    FILE *fp = fmemopen(const_cast<uint8_t *>(size > 0 ? data : (const uint8_t *)""),
                        size > 0 ? size : 1, "r");
    if (fp == nullptr) return 0;
    msgdomain_list *mdlp = msgdomain_list_alloc(true);
    if (objc)
      extract_objc(fp, "fuzz.m", "fuzz.m", &flag_table_objc, mdlp);
    else
      extract_c(fp, "fuzz.c", "fuzz.c", &flag_table_c, mdlp);
    fclose(fp);
    msgdomain_list_free(mdlp);
  }
  return 0;
}
