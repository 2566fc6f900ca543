// What the tests of the one-file catalog syntaxes share: reading and writing
// in memory, with the diagnostics recorded instead of printed.
#ifndef TESTS_LIBTRALATOSRC_SYNTAX_FIXTURE_H
#define TESTS_LIBTRALATOSRC_SYNTAX_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "libtralatosrc/message.h"
#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/write-catalog.h"

namespace syntax_test {

struct diagnostic {
  int severity;
  std::string file;
  size_t line;
  std::string text;
};
inline std::vector<diagnostic> diagnostics;

inline void record_xerror(int severity, const message *, const char *filename, size_t lineno,
                          size_t, int, const char *text) {
  diagnostics.push_back({severity, filename ? filename : "", lineno, text});
}

class SyntaxFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = po_xerror;
    po_xerror = record_xerror;
    diagnostics.clear();
    error_count = 0;  // the reader gives up after too many errors in one process
  }
  void TearDown() override { po_xerror = saved_; }

  // TEXT read as FILE_NAME in FORMAT.
  static msgdomain_list *read_as(const std::string &text, const char *file_name,
                                 catalog_input_format_ty format) {
    std::string copy = text + " ";  // fmemopen needs a byte
    FILE *fp = fmemopen(copy.data(), text.size(), "r");
    msgdomain_list *mdlp = read_catalog_stream(fp, file_name, file_name, format);
    fclose(fp);
    return mdlp;
  }
  // MDLP written in FORMAT, 79 columns wide.
  static std::string write_as(msgdomain_list *mdlp, const catalog_output_format *format) {
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    format->print(mdlp, fp, 79, false);
    fclose(fp);
    std::string s(buf, len);
    free(buf);
    return s;
  }
  static const message_list *list(const msgdomain_list *mdlp) { return mdlp->items[0]->messages; }
  static std::string str(const message *mp) { return std::string(mp->msgstr.c_str()); }

 private:
  void (*saved_)(int, const message *, const char *, size_t, size_t, int, const char *);
};

}  // namespace syntax_test

#endif
