// Scans arbitrary bytes as shell, Common Lisp, QuilloLisp, librep, Scheme,
// Smalltalk, YCP or Python source; the first byte picks the scanner.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "libtralatosrc/message.h"
#include "libtralatosrc/po-charset.h"
#include "src/xtralato/scanners/x-librep.h"
#include "src/xtralato/scanners/x-python.h"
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
  formatstring_parser *parser2;
  const char *file_name;
};

const scanner scanners[] = {
    {extract_sh, &flag_table_sh, &formatstring_sh, nullptr, "fuzz.sh"},
    {extract_lisp, &flag_table_lisp, &formatstring_lisp, nullptr, "fuzz.lisp"},
    {extract_qlisp, &flag_table_qlisp, &formatstring_qlisp, nullptr, "fuzz.el"},
    {extract_librep, &flag_table_librep, &formatstring_librep, nullptr, "fuzz.jl"},
    {extract_scheme, &flag_table_scheme, &formatstring_scheme, nullptr, "fuzz.scm"},
    {extract_smalltalk, nullptr, &formatstring_smalltalk, nullptr, "fuzz.st"},
    {extract_ycp, &flag_table_ycp, &formatstring_ycp, nullptr, "fuzz.ycp"},
    {extract_python, &flag_table_python, &formatstring_python, &formatstring_python_brace,
     "fuzz.py"},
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
    init_flag_table_python();
    for (const char *spec : {"f:1c,2,3", "g:2,1t"}) {
      x_sh_keyword(spec);
      x_lisp_keyword(spec);
      x_qlisp_keyword(spec);
      x_librep_keyword(spec);
      x_scheme_keyword(spec);
      x_python_keyword(spec);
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
  current_formatstring_parser2 = s.parser2;
  current_literalstring_parser = nullptr;
  std::string input(reinterpret_cast<const char *>(data + 1), size - 1);
  // A coding declaration could switch a Python file to an encoding in
  // which the bytes are invalid, which ends the program by design; the
  // end-to-end tests cover it.
  if (s.extract == extract_python)
    for (size_t at = input.find("coding"); at != std::string::npos; at = input.find("coding", at))
      input[at] = 'C';
  input.push_back('\0');
  FILE *fp = fmemopen(input.data(), input.size() - 1, "r");
  if (fp == nullptr) return 0;
  msgdomain_list *mdlp = msgdomain_list_alloc(true);
  s.extract(fp, s.file_name, s.file_name, s.flag_table, mdlp);
  fclose(fp);
  msgdomain_list_free(mdlp);
  return 0;
}
