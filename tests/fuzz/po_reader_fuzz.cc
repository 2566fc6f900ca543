// The PO reader on arbitrary bytes.  Besides surviving, a catalog read
// without errors must be written so that reading and writing it again gives
// the same bytes (in the strict style, from the second writing on).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/write-catalog.h"
#include "libtralatosrc/write-po.h"

// Diagnostics are counted but not printed, and a fatal one does not end the
// run: the reader then stops and returns what it has.
static void quiet_xerror(int, const message *, const char *, size_t, size_t, int, const char *) {}

static msgdomain_list *read_text(const std::string &text, bool *had_errors) {
  std::string copy = text + " ";  // fmemopen needs a non-empty buffer
  FILE *fp = fmemopen(copy.data(), text.size(), "r");
  unsigned int before = error_count;
  msgdomain_list *mdlp = read_catalog_stream(fp, "fuzz.po", "fuzz.po", input_format_po);
  *had_errors = error_count != before;
  fclose(fp);
  return mdlp;
}

static std::string write_text(msgdomain_list *mdlp) {
  char *buf = nullptr;
  size_t len = 0;
  FILE *fp = open_memstream(&buf, &len);
  output_format_po->print(mdlp, fp, po_page_width, false);
  fclose(fp);
  std::string s(buf, len);
  free(buf);
  return s;
}

// The style settings vary with the input's length, so that every setting
// meets every kind of input.
static void set_style(size_t size) {
  po_style_escape = size % 5 == 1;
  po_style_indent = size % 5 == 2;
  po_page_width = size % 5 == 3 ? 24 : 79;
  po_wrap_strings = size % 5 != 4;
  po_style_uniforum = size % 7 == 5;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  po_xerror = quiet_xerror;
  gram_max_allowed_errors = 20;
  set_style(size);
  std::string text(reinterpret_cast<const char *>(data), size);
  bool errors;
  msgdomain_list *mdlp = read_text(text, &errors);
  if (!errors) {
    std::string first = write_text(mdlp);
    bool again_errors;
    if (po_style_uniforum) {
      // Its "# File: NAME, line: N" references read back as translator
      // comments; the output is stable from the second writing on.
      msgdomain_list *comments = read_text(first, &again_errors);
      if (again_errors) abort();
      first = write_text(comments);
      msgdomain_list_free(comments);
    }
    msgdomain_list *again = read_text(first, &again_errors);
    if (again_errors) abort();
    if (write_text(again) != first) abort();
    msgdomain_list_free(again);
  }
  msgdomain_list_free(mdlp);
  return 0;
}
