// Helpers of the catalog library tests: parsing text, capturing the
// diagnostics of the reader, printing to a string.
#ifndef TESTS_LIBTRALATOSRC_PO_TEST_UTIL_H
#define TESTS_LIBTRALATOSRC_PO_TEST_UTIL_H

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "config.h"
#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/write-catalog.h"
#include "libtralatosrc/write-po.h"

namespace potest {

// Thrown by the capturing handler on a fatal diagnostic.
struct fatal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline std::vector<std::string> &diagnostics() {
  static std::vector<std::string> d;
  return d;
}

inline void capture_xerror(int severity, const message *, const char *filename, size_t lineno,
                           size_t, int, const char *text) {
  std::string line;
  if (filename) {
    line += filename;
    if (lineno != (size_t)(-1)) line += ":" + std::to_string(lineno);
    line += ": ";
  }
  line += text;
  diagnostics().push_back(line);
  if (severity == PO_SEVERITY_FATAL_ERROR) throw fatal(line);
}

// Installs the capturing handler for the life of the object.
struct capture {
  decltype(po_xerror) saved = po_xerror;
  unsigned int saved_max = gram_max_allowed_errors;
  capture() {
    diagnostics().clear();
    po_xerror = capture_xerror;
  }
  ~capture() {
    po_xerror = saved;
    gram_max_allowed_errors = saved_max;
  }
};

struct parse_result {
  msgdomain_list *mdlp = nullptr;  // null when the parse ended fatally
  std::vector<std::string> diags;
  parse_result() = default;
  parse_result(parse_result &&o) noexcept : mdlp(o.mdlp), diags(std::move(o.diags)) {
    o.mdlp = nullptr;
  }
  ~parse_result() { msgdomain_list_free(mdlp); }
};

inline parse_result parse(const std::string &text, const char *name = "t.po") {
  capture c;
  parse_result r;
  FILE *fp = text.empty() ? fopen("/dev/null", "r")
                          : fmemopen(const_cast<char *>(text.data()), text.size(), "r");
  try {
    r.mdlp = read_catalog_stream(fp, name, name, input_format_po);
  } catch (const fatal &) {
    r.mdlp = nullptr;
  }
  fclose(fp);
  r.diags = diagnostics();
  return r;
}

inline std::string read_file(const std::string &path) {
  FILE *fp = fopen(path.c_str(), "rb");
  if (!fp) return "";
  std::string s;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, fp)) > 0) s.append(buf, n);
  fclose(fp);
  return s;
}

// Resets every style setting to the default.
inline void reset_styles() {
  po_style_escape = false;
  po_style_indent = false;
  po_style_uniforum = false;
  po_style_filepos = filepos_comment_full;
  po_page_width = 79;
  po_wrap_strings = true;
  handle_color_option("never");
  color_test_mode = false;
}

// The catalog as the PO writer prints it.
inline std::string print(msgdomain_list *mdlp, bool debug = false) {
  po_sink sink;
  po_write_catalog(&sink, mdlp, po_page_width, debug);
  return sink.out;
}

inline std::string data_dir() {
  return std::string(TRALATO_SOURCE_DIR) + "/tests/data/libtralatosrc/";
}

}  // namespace potest

#endif
