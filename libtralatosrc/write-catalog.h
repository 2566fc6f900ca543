// Writing catalogs and the print style settings.
#ifndef TRALATOSRC_WRITE_CATALOG_H
#define TRALATOSRC_WRITE_CATALOG_H

#include <cstdio>
#include <string>

#include "libtralatosrc/message.h"

struct catalog_output_format {
  // Writes the catalog to the stream; page_width is the wrap width.
  void (*print)(msgdomain_list *mdlp, FILE *fp, size_t page_width, bool debug);
  bool requires_utf8;           // the syntax can only hold UTF-8 text
  bool sorts_obsoletes_to_end;  // obsolete entries are written after the live ones
  bool supports_multiple_domains;
  bool supports_contexts;
  bool supports_plurals;
  const char *name;  // for diagnostics: "PO", "Java .properties", ...
};
typedef const catalog_output_format *catalog_output_format_ty;
extern const catalog_output_format output_format_po_obj;
extern const catalog_output_format output_format_properties_obj;
extern const catalog_output_format output_format_stringtable_obj;
#define output_format_po (&output_format_po_obj)
#define output_format_properties (&output_format_properties_obj)
#define output_format_stringtable (&output_format_stringtable_obj)

// Writes the catalog to FILENAME ("-" or null: standard output).  An empty
// catalog (nothing but a header) is not written unless FORCE.  A named file
// is written to a temporary file beside it and renamed; write errors are
// fatal and name the file.
void msgdomain_list_print(msgdomain_list *mdlp, const char *filename,
                          catalog_output_format_ty output_syntax, bool force, bool debug);

// Style settings.
void message_print_style_indent();
void message_print_style_uniforum();
void message_print_style_escape(bool flag);
enum filepos_comment_type { filepos_comment_none, filepos_comment_full, filepos_comment_file };
void message_print_style_filepos(filepos_comment_type type);
void message_page_width_set(size_t width);
// The argument of -w/--width: the width is set only when digits were read.
// false when the number read is negative or too large (nothing is set then);
// each program decides whether that is an error.
bool handle_width_option(const char *arg);
void message_page_width_ignore();
// TYPE is "full", "file" or "never" (null: "full"); false when TYPE is bad.
bool handle_filepos_comment_option(const char *type);
// WHEN is "always"/"yes", "never"/"no", "auto"/"tty", "html", or "test"
// (sets color_test_mode); null means "yes".  false when WHEN is bad.
bool handle_color_option(const char *when);
extern bool color_test_mode;
void print_color_test();
void handle_style_option(const char *style_file);

// One message in PO syntax to a string (the writer's own layout); used by
// programs that print single entries.
std::string message_print_to_string(const message *mp, const char *charset, size_t page_width,
                                    bool debug);

#endif
