// The PO writer's internals shared by the print driver: the output sink
// with its optional colouring.
#ifndef TRALATOSRC_WRITE_PO_H
#define TRALATOSRC_WRITE_PO_H

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "libtralatosrc/message.h"

enum po_color_mode { po_color_none, po_color_ansi, po_color_html };

// Text with class markers: plain text when colouring is off, ANSI escape
// sequences or HTML spans otherwise.
struct po_sink {
  std::string out;
  po_color_mode mode = po_color_none;
  std::vector<const char *> classes;
  FILE *fp = nullptr;  // when set, full chunks are written out as they fill

  void flush_if_large() {
    if (fp != nullptr && out.size() >= 1 << 16) {
      fwrite(out.data(), 1, out.size(), fp);
      out.clear();
    }
  }

  void begin(const char *cls);
  void end();
  void text(const char *s, size_t n);
  void text(const std::string &s) { text(s.data(), s.size()); }
  void text(const char *s) { text(s, strlen(s)); }
  void ch(char c) { text(&c, 1); }
};

// The style settings, read by the writer.
extern bool po_style_escape;
extern bool po_style_indent;
extern bool po_style_uniforum;
extern int po_style_filepos;  // a filepos_comment_type
extern size_t po_page_width;
extern bool po_wrap_strings;

// Writes a whole catalog in PO syntax into SINK.
void po_write_catalog(po_sink *sink, msgdomain_list *mdlp, size_t page_width, bool debug);
// One entry; CHARSET is the canonical charset or null.
void po_write_message(po_sink *sink, const message *mp, const char *charset, size_t page_width,
                      bool debug);
// A "#:" reference as it is written, so that it reads back the same: the
// file name, enclosed in U+2068 ... U+2069 where CHARSET can hold them and
// the bare name would not read back, then ":LINE" when WITH_LINE and known.
std::string reference_text(const source_position &p, bool with_line, const char *charset);

// Colouring: the CSS text in effect and the ANSI start sequence of a class.
const std::string &po_style_css();
std::string po_style_ansi(const std::vector<const char *> &classes);

#endif
