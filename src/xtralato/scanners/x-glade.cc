// The Glade scanner: translatable element texts of the three user-interface
// XML dialects, told apart by the root element.  Also the XML layer that the
// settings-schema scanner uses: the stream loop over expat, the position
// wrappers and the comment handler.
#include "src/xtralato/scanners/x-glade.h"

#include <errno.h>
#include <error.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lib/error-progname.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"
#include "src/xtralato/xg-comment.h"
#include "src/xtralato/xg-encoding.h"
#include "src/xtralato/xg-message.h"

// ---- The XML layer ----

static bool is_XML_LARGE_SIZE_ABI() {
  // The value -1 means not yet looked up; the first call walks expat's feature list, which ends at
  // XML_FEATURE_END, and stores 0 or 1 for later calls.
  static int cached = -1;
  if (cached < 0) {
    cached = 0;
    for (const XML_Feature *f = XML_GetFeatureList(); f->feature != XML_FEATURE_END; f++)
      if (strcmp(f->name, "XML_LARGE_SIZE") == 0) cached = 1;
  }
  return cached == 1;
}

// XML_Size is the build's own type (64 bits with XML_LARGE_SIZE, else
// unsigned long), so the conversion is exact either way.
uint64_t rpl_XML_GetCurrentLineNumber(XML_Parser parser) {
  (void)is_XML_LARGE_SIZE_ABI();
  return (uint64_t)XML_GetCurrentLineNumber(parser);
}

uint64_t rpl_XML_GetCurrentColumnNumber(XML_Parser parser) {
  (void)is_XML_LARGE_SIZE_ABI();
  return (uint64_t)XML_GetCurrentColumnNumber(parser);
}

// Every line of the comment, trimmed of spaces and tabs, is one comment line.
static void comment_handler(void *, const XML_Char *data) {
  // p marks the start of the current line and moves past each newline. For "a\n b " the loop adds
  // "a" and then "b"; a blank line is added as an empty string.
  const char *p = data;
  for (;;) {
    const char *eol = strchr(p, '\n');
    const char *end = eol != nullptr ? eol : p + strlen(p);
    const char *b = p;
    while (b < end && (*b == ' ' || *b == '\t')) b++;
    const char *e = end;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t')) e--;
    savable_comment_add(std::string(b, e).c_str());
    if (eol == nullptr) break;
    p = eol + 1;
  }
}

// Documents with an internal subset may declare entities that refer to each
// other; expat expands them recursively, so a long chain of them could
// exhaust the stack.  Real interface files declare a handful at most.
enum { MAX_ENTITY_DECLARATIONS = 1000 };
static unsigned int entity_declarations;

static void entity_decl_handler(void *user_data, const XML_Char *, int, const XML_Char *, int,
                                const XML_Char *, const XML_Char *, const XML_Char *,
                                const XML_Char *) {
  // Declaration 1001 is the first to stop the parser. XML_FALSE makes the stop final rather than a
  // pause, so the running XML_Parse returns an error and xml_scan_stream ends in xml_fatal. The
  // cast relies on the parser being its own user data.
  if (++entity_declarations > MAX_ENTITY_DECLARATIONS)
    XML_StopParser((XML_Parser)user_data, XML_FALSE);
}

// Prints file, line, column and expat's message, then exits. Expat counts columns from 0, hence
// the + 1: an error in the first column is shown as column 1.
[[noreturn]] static void xml_fatal(XML_Parser parser, const char *logical_filename) {
  error_with_progname = false;
  error(EXIT_FAILURE, 0, "%s:%lu:%lu: %s", logical_filename,
        (unsigned long)rpl_XML_GetCurrentLineNumber(parser),
        (unsigned long)rpl_XML_GetCurrentColumnNumber(parser) + 1,
        XML_ErrorString(XML_GetErrorCode(parser)));
  abort();
}

void xml_scan_stream(FILE *fp, const char *real_filename, const char *logical_filename,
                     XML_StartElementHandler start, XML_EndElementHandler end,
                     XML_CharacterDataHandler character_data) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (parser == nullptr) xalloc_die();
  // Handlers get the parser itself as user data, since they need it to ask for the current line or
  // to stop the parse.
  XML_SetUserData(parser, parser);
  XML_SetElementHandler(parser, start, end);
  XML_SetCharacterDataHandler(parser, character_data);
  XML_SetCommentHandler(parser, comment_handler);
  // No external entity is ever loaded: no handler for them is installed and
  // parameter entities stay unparsed.  Entity expansion far beyond the
  // size of the input is refused by expat itself (its amplification limit).
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetEntityDeclHandler(parser, entity_decl_handler);
  entity_declarations = 0;

  char buf[4096];
  for (;;) {
    size_t n = fread(buf, 1, sizeof buf, fp);
    if (n == 0) {
      if (ferror(fp)) error(EXIT_FAILURE, errno, _("error while reading \"%s\""), real_filename);
      break;
    }
    if (XML_Parse(parser, buf, (int)n, XML_FALSE) == XML_STATUS_ERROR)
      xml_fatal(parser, logical_filename);
  }
  // The empty final call tells expat that the input is complete, which is when it reports an
  // unclosed element or a file with no root.
  if (XML_Parse(parser, nullptr, 0, XML_TRUE) == XML_STATUS_ERROR)
    xml_fatal(parser, logical_filename);
  XML_ParserFree(parser);
}

// ---- The Glade scanner ----

static std::set<std::string> keywords;
// True until the standard names are added or x_glade_keyword(nullptr) declines them. Names given
// by the user join the standard ones, they do not replace them.
static bool default_keywords = true;
// Read only by glade1_start; the other two dialects go by the translatable attribute.
static bool extract_all = false;

void x_glade_keyword(const char *name) {
  if (name == nullptr)
    default_keywords = false;
  else
    keywords.insert(name);
}

void x_glade_extract_all() { extract_all = true; }

static void init_keywords() {
  if (default_keywords) {
    for (const char *name :
         {"label", "title", "text", "format", "copyright", "comments", "preview_text", "tooltip"})
      keywords.insert(name);
    default_keywords = false;
  }
}

namespace {

// One open element. The start handler fills it, character data grows the buffer, and the end
// handler turns it into a message and clears it.
struct element_state {
  bool extract_string = false;
  bool extract_context = false;
  std::optional<std::string> extracted_comment;
  std::optional<std::string> extracted_context;
  int lineno = 0;
  std::string buffer;

  // Clears the record in place, keeping the strings' storage for the next
  // element at this depth.
  void clear() {
    extract_string = false;
    extract_context = false;
    extracted_comment.reset();
    extracted_context.reset();
    lineno = 0;
    buffer.clear();
  }
};

typedef void (*start_fn)(XML_Parser, element_state *p, const char *name, const char **attributes);
typedef void (*end_fn)(element_state *p, const char *name);

// The start function decides whether the element's text is wanted; the end function is called only
// for a wanted element with a nonempty buffer.
struct element_parser_ty {
  start_fn start;
  end_fn end;
};

struct glade_file_state {
  message_list *mlp = nullptr;
  std::string logical_file_name;
  element_parser_ty element_parser;
  // Index 0 is a dummy below the root; reused across files.
  std::vector<element_state> stack;
  size_t stack_depth = 0;
};

glade_file_state g;

// Expat passes attributes as alternating names and values, ended by a null name. The returned
// pointer belongs to expat and lasts only for the callback, so callers copy what they keep.
const char *attribute(const char **attributes, const char *name) {
  for (; attributes[0] != nullptr; attributes += 2)
    if (strcmp(attributes[0], name) == 0) return attributes[1];
  return nullptr;
}

bool attribute_is_yes(const char **attributes, const char *name) {
  const char *v = attribute(attributes, name);
  return v != nullptr && strcmp(v, "yes") == 0;
}

void remember(element_state *p, std::optional<std::string> context, std::string text,
              const char *extracted_comment) {
  source_position pos;
  pos.file_name = g.logical_file_name;
  pos.line_number = p->lineno;
  remember_a_message(g.mlp, std::move(context), std::move(text), null_context, &pos,
                     extracted_comment, savable_comment);
}

void null_start(XML_Parser, element_state *, const char *, const char **) {}
void null_end(element_state *, const char *) {}

void glade1_start(XML_Parser, element_state *p, const char *name, const char **) {
  p->extract_string = extract_all || keywords.count(name) != 0;
}

void glade1_end(element_state *p, const char *) { remember(p, std::nullopt, p->buffer, nullptr); }

void glade2_start(XML_Parser parser, element_state *p, const char *name, const char **attributes) {
  if (strcmp(name, "property") == 0 || strcmp(name, "atkproperty") == 0) {
    p->extract_string = attribute_is_yes(attributes, "translatable");
    // Here context is a yes/no flag; the context itself sits in the text before a bar, and
    // glade2_end splits it off.
    p->extract_context = attribute_is_yes(attributes, "context");
    const char *comments = attribute(attributes, "comments");
    if (p->extract_string && comments != nullptr) p->extracted_comment = comments;
  } else if (strcmp(name, "atkaction") == 0) {
    // This text is in an attribute, so it is recorded at once rather than at the end tag. The line
    // comes from the parser because p->lineno is still 0 here; start_element_handler sets it
    // afterwards.
    const char *description = attribute(attributes, "description");
    if (description != nullptr && description[0] != '\0') {
      source_position pos;
      pos.file_name = g.logical_file_name;
      pos.line_number = rpl_XML_GetCurrentLineNumber(parser);
      remember_a_message(g.mlp, std::nullopt, description, null_context, &pos, nullptr,
                         savable_comment);
    }
  }
}

void glade2_end(element_state *p, const char *name) {
  const char *comment = p->extracted_comment ? p->extracted_comment->c_str() : nullptr;
  if (p->extract_context) {
    // Splits at the first bar only: "menu|Open" gives context "menu" and text "Open", and "a|b|c"
    // gives "a" and "b|c". Without a bar a warning is printed and no message is recorded.
    size_t bar = p->buffer.find('|');
    if (bar == std::string::npos) {
      error_with_progname = false;
      error_at_line(0, 0, g.logical_file_name.c_str(), p->lineno,
                    _("Missing context for the string extracted from '%s' element"), name);
      error_with_progname = true;
      return;
    }
    remember(p, p->buffer.substr(0, bar), p->buffer.substr(bar + 1), comment);
  } else {
    remember(p, std::nullopt, p->buffer, comment);
  }
}

// In this dialect the context attribute holds the context itself, not a flag as in glade2_start,
// so the text is not split at a bar.
void gtkbuilder_start(XML_Parser, element_state *p, const char *, const char **attributes) {
  p->extract_string = attribute_is_yes(attributes, "translatable");
  if (p->extract_string) {
    if (const char *c = attribute(attributes, "comments")) p->extracted_comment = c;
    if (const char *c = attribute(attributes, "context")) p->extracted_context = c;
  }
}

void gtkbuilder_end(element_state *p, const char *) {
  remember(p, p->extracted_context, p->buffer,
           p->extracted_comment ? p->extracted_comment->c_str() : nullptr);
}

const element_parser_ty element_parser_null = {null_start, null_end};
const element_parser_ty element_parser_glade1 = {glade1_start, glade1_end};
const element_parser_ty element_parser_glade2 = {glade2_start, glade2_end};
const element_parser_ty element_parser_gtkbuilder = {gtkbuilder_start, gtkbuilder_end};

void XMLCALL start_element_handler(void *user_data, const XML_Char *name,
                                   const XML_Char **attributes) {
  XML_Parser parser = (XML_Parser)user_data;
  if (g.stack_depth == 0) {
    if (strcmp(name, "GTK-Interface") == 0)
      g.element_parser = element_parser_glade1;
    else if (strcmp(name, "glade-interface") == 0)
      g.element_parser = element_parser_glade2;
    else if (strcmp(name, "interface") == 0)
      g.element_parser = element_parser_gtkbuilder;
    else {
      // With the null functions no element sets extract_string, so the rest is parsed without
      // yielding messages. The status 0 below makes this a warning, not an exit.
      g.element_parser = element_parser_null;
      error_with_progname = false;
      error_at_line(0, 0, g.logical_file_name.c_str(),
                    (unsigned int)rpl_XML_GetCurrentLineNumber(parser),
                    _("The root element <%s> is not allowed in a valid Glade file"), name);
      error_with_progname = true;
    }
  }
  g.stack_depth++;
  // Doubling keeps resizes rare: from size 1 the vector grows to 2 at depth 1 and to 4 at depth 2.
  // This must happen before p is taken, since a resize can move the records.
  if (g.stack.size() <= g.stack_depth)
    g.stack.resize(std::max(2 * g.stack.size(), g.stack_depth + 1));
  // A child element cancels the extraction of its parent, so an element's buffered text is used
  // only if it has no children. For the root this writes to the dummy at index 0.
  g.stack[g.stack_depth - 1].extract_string = false;
  element_state *p = &g.stack[g.stack_depth];
  p->clear();
  g.element_parser.start(parser, p, name, attributes);
  p->lineno = (int)rpl_XML_GetCurrentLineNumber(parser);
  // Comments gathered so far are kept only if this element's text is wanted; they are then used at
  // its end tag.
  if (!p->extract_string) savable_comment_reset();
}

void XMLCALL end_element_handler(void *, const XML_Char *name) {
  element_state *p = &g.stack[g.stack_depth];
  if (p->extract_string && !p->buffer.empty()) g.element_parser.end(p, name);
  p->clear();
  g.stack_depth--;
  savable_comment_reset();
}

// Expat may deliver one run of text in several pieces, none of them null-terminated, so each is
// appended by its length.
void XMLCALL character_data_handler(void *, const XML_Char *s, int len) {
  g.stack[g.stack_depth].buffer.append(s, len);
}

}  // namespace

void extract_glade(FILE *fp, const char *real_filename, const char *logical_filename,
                   flag_context_list_table_ty *, msgdomain_list *mdlp) {
  g.mlp = mdlp->items[0]->messages;
  source_encoding_utf8_scope utf8;
  g.logical_file_name = logical_filename;
  init_keywords();
  // The depth and dialect start afresh for each file, while the stack keeps its records;
  // start_element_handler clears each one before use. Index 0 must exist before the first start
  // tag.
  g.stack_depth = 0;
  if (g.stack.empty()) g.stack.resize(1);
  g.element_parser = element_parser_null;
  xml_scan_stream(fp, real_filename, logical_filename, start_element_handler, end_element_handler,
                  character_data_handler);
  g.logical_file_name.clear();
}
