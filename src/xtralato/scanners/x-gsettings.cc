// The settings-schema scanner: key summaries and descriptions, and default
// values marked for localisation.  Parsed through the Glade scanner's XML
// layer.
#include "src/xtralato/scanners/x-gsettings.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "src/xtralato/scanners/x-glade.h"
#include "src/xtralato/xg-comment.h"
#include "src/xtralato/xg-encoding.h"
#include "src/xtralato/xg-message.h"

namespace {

// KEEP returns the text untouched, NORMALIZE trims it and turns each inner run of blanks into one
// space, and STRIP only trims it.
enum whitespace_type { WHITESPACE_KEEP, WHITESPACE_NORMALIZE, WHITESPACE_STRIP };

struct element_state {
  bool extract_string = false;
  whitespace_type whitespace = WHITESPACE_KEEP;
  std::optional<std::string> extracted_context;
  int lineno = 0;
  std::string buffer;

  // Clears the record in place, keeping the buffer's storage for the next
  // element at this depth.
  void clear() {
    extract_string = false;
    whitespace = WHITESPACE_KEEP;
    extracted_context.reset();
    lineno = 0;
    buffer.clear();
  }
};

struct gsettings_file_state {
  message_list *mlp = nullptr;
  std::string logical_file_name;
  // Index 0 is a dummy below the root; reused across files.
  std::vector<element_state> stack;
  size_t stack_depth = 0;
};

gsettings_file_state g;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// For "  a \n\t b " NORMALIZE gives "a b" and STRIP gives "a \n\t b".
std::string normalize_whitespace(const std::string &text, whitespace_type whitespace) {
  if (whitespace == WHITESPACE_KEEP) return text;
  size_t b = 0, e = text.size();
  while (b < e && is_blank(text[b])) b++;
  while (e > b && is_blank(text[e - 1])) e--;
  if (whitespace == WHITESPACE_STRIP) return text.substr(b, e - b);
  std::string result;
  for (size_t i = b; i < e; i++) {
    // The inner loop stops on the last blank of the run, so the outer i++ lands on the next word
    // and one space stands for the whole run.
    if (is_blank(text[i])) {
      while (i + 1 < e && is_blank(text[i + 1])) i++;
      result += ' ';
    } else {
      result += text[i];
    }
  }
  return result;
}

void XMLCALL start_element_handler(void *user_data, const XML_Char *name,
                                   const XML_Char **attributes) {
  XML_Parser parser = (XML_Parser)user_data;
  g.stack_depth++;
  // The stack must grow before p is taken, since a resize can move the records and leave p
  // dangling.
  if (g.stack.size() <= g.stack_depth)
    g.stack.resize(std::max(2 * g.stack.size(), g.stack_depth + 1));
  // A child element cancels its parent's extraction, so a summary with an element inside it yields
  // no message.
  g.stack[g.stack_depth - 1].extract_string = false;
  element_state *p = &g.stack[g.stack_depth];
  p->clear();
  if (strcmp(name, "summary") == 0 || strcmp(name, "description") == 0) {
    p->extract_string = true;
    p->whitespace = WHITESPACE_NORMALIZE;
  } else if (strcmp(name, "default") == 0) {
    // The mere presence of l10n marks the value, whatever it is set to. Both attributes are
    // collected before deciding, so their order does not matter, and a context without l10n is
    // ignored.
    bool l10n = false;
    const char *context = nullptr;
    for (const XML_Char **a = attributes; a[0] != nullptr; a += 2) {
      if (strcmp(a[0], "l10n") == 0) l10n = true;
      if (strcmp(a[0], "context") == 0) context = a[1];
    }
    if (l10n) {
      p->extract_string = true;
      p->whitespace = WHITESPACE_STRIP;
      if (context != nullptr) p->extracted_context = context;
    }
  }
  // The line of the start tag is saved now, because the parser has moved on by the time the end
  // handler builds the message.
  p->lineno = (int)rpl_XML_GetCurrentLineNumber(parser);
  if (!p->extract_string) savable_comment_reset();
}

void XMLCALL end_element_handler(void *, const XML_Char *) {
  element_state *p = &g.stack[g.stack_depth];
  if (p->extract_string && !p->buffer.empty()) {
    source_position pos;
    pos.file_name = g.logical_file_name;
    pos.line_number = p->lineno;
    remember_a_message(g.mlp, p->extracted_context, normalize_whitespace(p->buffer, p->whitespace),
                       null_context, &pos, nullptr, savable_comment);
  }
  p->clear();
  g.stack_depth--;
  savable_comment_reset();
}

// Text can arrive in several pieces, so it is gathered here and its whitespace is handled only at
// the end tag, when the whole is known.
void XMLCALL character_data_handler(void *, const XML_Char *s, int len) {
  g.stack[g.stack_depth].buffer.append(s, len);
}

}  // namespace

void extract_gsettings(FILE *fp, const char *real_filename, const char *logical_filename,
                       flag_context_list_table_ty *, msgdomain_list *mdlp) {
  g.mlp = mdlp->items[0]->messages;
  source_encoding_utf8_scope utf8;
  g.logical_file_name = logical_filename;
  // Each file starts again at depth 0 with the records of the last one still allocated; the resize
  // only creates the dummy on first use.
  g.stack_depth = 0;
  if (g.stack.empty()) g.stack.resize(1);
  xml_scan_stream(fp, real_filename, logical_filename, start_element_handler, end_element_handler,
                  character_data_handler);
  g.logical_file_name.clear();
}
