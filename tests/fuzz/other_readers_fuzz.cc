// The .properties, .strings and desktop entry readers on arbitrary bytes.
// The first byte picks the reader.  Besides surviving, the catalog readers
// must read what their writer wrote into a catalog that the writer writes
// the same way again, and the desktop reader must hand a copy of what it
// read without errors back identically.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/read-desktop.h"
#include "libtralatosrc/write-catalog.h"

static void quiet_xerror(int, const message *, const char *, size_t, size_t, int, const char *) {}

static msgdomain_list *read_text(const std::string &text, catalog_input_format_ty syntax,
                                 bool *had_errors) {
  std::string copy = text + " ";
  FILE *fp = fmemopen(copy.data(), text.size(), "r");
  default_catalog_reader reader;
  reader.handle_comments = true;
  reader.allow_duplicates = true;
  reader.mdlp = msgdomain_list_alloc(true);
  reader.mlp = msgdomain_list_sublist(reader.mdlp, reader.domain, true);
  unsigned int before = error_count;
  catalog_reader_parse(&reader, fp, "fuzz", "fuzz", syntax);
  *had_errors = error_count != before;
  fclose(fp);
  return reader.mdlp;
}

static std::string write_text(msgdomain_list *mdlp, catalog_output_format_ty syntax) {
  char *buf = nullptr;
  size_t len = 0;
  FILE *fp = open_memstream(&buf, &len);
  syntax->print(mdlp, fp, 79, false);
  fclose(fp);
  std::string s(buf, len);
  free(buf);
  return s;
}

struct copier : desktop_reader_class {
  std::string out;
  void handle_group(const char *g) override { out += std::string("[") + g + "]\n"; }
  void handle_pair(const source_position *, const char *key, const char *locale,
                   const char *value) override {
    out += key;
    if (locale) out += std::string("[") + locale + "]";
    out += std::string("=") + value + "\n";
    std::string text = desktop_unescape_string(value, false);
    if (desktop_unescape_string(desktop_escape_string(text.c_str(), false).c_str(), false) != text)
      abort();
  }
  void handle_comment(const char *s) override { out += std::string("#") + s + "\n"; }
  void handle_text(const char *s) override { out += std::string(s) + "\n"; }
};

static std::string copy_desktop(const std::string &text) {
  std::string buf = text + " ";
  FILE *fp = fmemopen(buf.data(), text.size(), "r");
  copier c;
  desktop_parse(&c, fp, "fuzz", "fuzz");
  fclose(fp);
  return c.out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  po_xerror = quiet_xerror;
  gram_max_allowed_errors = 1000000;
  error_count = 0;
  if (size == 0) return 0;
  std::string text((const char *)data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
    case 1: {
      catalog_input_format_ty in =
          data[0] % 3 == 0 ? input_format_properties : input_format_stringtable;
      catalog_output_format_ty out =
          data[0] % 3 == 0 ? output_format_properties : output_format_stringtable;
      bool errors;
      msgdomain_list *first = read_text(text, in, &errors);
      if (!errors) {
        std::string written = write_text(first, out);
        bool again_errors;
        msgdomain_list *second = read_text(written, in, &again_errors);
        if (again_errors || write_text(second, out) != written) abort();
        msgdomain_list_free(second);
      }
      msgdomain_list_free(first);
      break;
    }
    default: {
      // Only what read without a complaint must read back the same: a
      // malformed line (a second byte order mark, say) is handed on as it
      // is and may read differently where it lands.
      unsigned int before = error_count;
      std::string once = copy_desktop(text);
      if (error_count == before && copy_desktop(once) != once) abort();
      break;
    }
  }
  return 0;
}
