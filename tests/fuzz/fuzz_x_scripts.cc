// Scans arbitrary bytes as shell, Common Lisp, QuilloLisp, librep, Scheme,
// Smalltalk or YCP source; the first byte picks the scanner.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "libtralatosrc/message.h"
#include "libtralatosrc/po-charset.h"
#include "src/xtralato/scanners/x-librep.h"
#include "src/xtralato/scanners/x-lisp.h"
#include "src/xtralato/scanners/x-qlisp.h"
#include "src/xtralato/scanners/x-scheme.h"
#include "src/xtralato/scanners/x-sh.h"
#include "src/xtralato/scanners/x-smalltalk.h"
#include "src/xtralato/scanners/x-ycp.h"
#include "src/xtralato/xg-arglist-context.h"
#include "src/xtralato/xg-comment.h"
#include "src/xtralato/xg-encoding.h"
#include "src/xtralato/xtralato.h"

namespace {

struct scanner {
  extract_from_stream_func extract;
  flag_context_list_table_ty *flag_table;
  formatstring_parser *parser;
  const char *file_name;
};

const scanner scanners[] = {
    {extract_sh, &flag_table_sh, &formatstring_sh, "fuzz.sh"},
    {extract_lisp, &flag_table_lisp, &formatstring_lisp, "fuzz.lisp"},
    {extract_qlisp, &flag_table_qlisp, &formatstring_qlisp, "fuzz.el"},
    {extract_librep, &flag_table_librep, &formatstring_librep, "fuzz.jl"},
    {extract_scheme, &flag_table_scheme, &formatstring_scheme, "fuzz.scm"},
    {extract_smalltalk, nullptr, &formatstring_smalltalk, "fuzz.st"},
    {extract_ycp, &flag_table_ycp, &formatstring_ycp, "fuzz.ycp"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool initialised = false;
  if (!initialised) {
    initialised = true;
    init_flag_table_sh();
    init_flag_table_lisp();
    init_flag_table_qlisp();
    init_flag_table_librep();
    init_flag_table_scheme();
    init_flag_table_ycp();
    for (const char *spec : {"f:1c,2,3", "g:2,1t"}) {
      x_sh_keyword(spec);
      x_lisp_keyword(spec);
      x_qlisp_keyword(spec);
      x_librep_keyword(spec);
      x_scheme_keyword(spec);
    }
    add_all_comments = true;
    // Every byte is a character in ISO-8859-1, so no scan stops at an
    // encoding error.
    xtralato_global_source_encoding = po_charset_canonicalize("ISO-8859-1");
    xtralato_global_source_iconv = iconv_open("UTF-8", "ISO-8859-1");
  }
  if (size == 0) return 0;
  const scanner &s = scanners[data[0] % (sizeof scanners / sizeof scanners[0])];
  xtralato_current_source_encoding = xtralato_global_source_encoding;
  xtralato_current_source_iconv = xtralato_global_source_iconv;
  current_formatstring_parser1 = s.parser;
  current_formatstring_parser2 = nullptr;
  current_literalstring_parser = nullptr;
  static const uint8_t empty[1] = {0};
  FILE *fp = size > 1 ? fmemopen(const_cast<uint8_t *>(data + 1), size - 1, "r")
                      : fmemopen(const_cast<uint8_t *>(empty), 0, "r");
  if (fp == nullptr) return 0;
  msgdomain_list *mdlp = msgdomain_list_alloc(true);
  s.extract(fp, s.file_name, s.file_name, s.flag_table, mdlp);
  fclose(fp);
  msgdomain_list_free(mdlp);
  return 0;
}
