/*
 * Keeps the output settings chosen by options, styles text as ANSI or HTML, and writes a catalog
 * to stdout or a file. The option handlers only store into shared variables, so they must run
 * before printing starts. msgdomain_list_print checks that the chosen syntax can hold the catalog,
 * then calls its print function; for PO that is po_print, which collects the text in a po_sink.
 * The sink keeps a stack of class names, and po_style_ansi turns that stack into an escape
 * sequence using rules parsed on first use from a CSS file.
 */
#include "libtralatosrc/write-catalog.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <map>
#include <unistd.h>

#include "config.h"
#include "lib/fwriteerror.h"
#include "lib/replace-file.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/po-charset.h"
#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/write-po.h"

// ----------------------------------------------------------------------------
// Style settings.

void message_print_style_indent() { po_style_indent = true; }
void message_print_style_uniforum() { po_style_uniforum = true; }
void message_print_style_escape(bool flag) { po_style_escape = flag; }
void message_print_style_filepos(filepos_comment_type type) { po_style_filepos = type; }

void message_page_width_set(size_t width) {
  // Below this nothing sensible fits on a line.
  po_page_width = width < 20 ? 20 : width;
}

// Returns false only for a negative or out-of-range number. An argument that does not start with a
// number is accepted and leaves the width as it was; "5" is accepted too, but
// message_page_width_set raises it to 20.
bool handle_width_option(const char *arg) {
  char *end;
  // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would
  // otherwise reject a good width.
  errno = 0;
  long value = strtol(arg, &end, 10);
  if (end == arg) return true;
  if (errno == ERANGE || value < 0) return false;
  message_page_width_set((size_t)value);
  return true;
}

void message_page_width_ignore() { po_wrap_strings = false; }

// A null type means the option was given without an argument and counts as "full". An unknown word
// is reported and leaves the setting unchanged.
bool handle_filepos_comment_option(const char *type) {
  if (type == nullptr || strcmp(type, "full") == 0 || strcmp(type, "yes") == 0)
    po_style_filepos = filepos_comment_full;
  else if (strcmp(type, "file") == 0)
    po_style_filepos = filepos_comment_file;
  else if (strcmp(type, "never") == 0 || strcmp(type, "no") == 0)
    po_style_filepos = filepos_comment_none;
  else {
    error(0, 0, _("invalid --add-location argument: %s"), type);
    return false;
  }
  return true;
}

// ----------------------------------------------------------------------------
// Colours.

enum color_when { color_never, color_always, color_tty, color_html };
static color_when color_mode = color_never;
bool color_test_mode = false;
static std::string style_file_name;

// A null argument means "always". "test" only raises color_test_mode and leaves color_mode alone,
// so it does not by itself colour any catalog output.
bool handle_color_option(const char *when) {
  if (when == nullptr || strcmp(when, "always") == 0 || strcmp(when, "yes") == 0 ||
      strcmp(when, "force") == 0)
    color_mode = color_always;
  else if (strcmp(when, "never") == 0 || strcmp(when, "no") == 0 || strcmp(when, "none") == 0)
    color_mode = color_never;
  else if (strcmp(when, "auto") == 0 || strcmp(when, "tty") == 0 || strcmp(when, "if-tty") == 0)
    color_mode = color_tty;
  else if (strcmp(when, "html") == 0)
    color_mode = color_html;
  else if (strcmp(when, "test") == 0)
    color_test_mode = true;
  else {
    error(0, 0, _("invalid --color argument: %s"), when);
    return false;
  }
  return true;
}

namespace {
// True once load_css has run, even if no file could be read, so a missing style file is tried and
// reported once. handle_style_option clears it to force a reload.
bool css_loaded = false;
}

void handle_style_option(const char *style_file) {
  if (style_file != nullptr) {
    style_file_name = style_file;
    css_loaded = false;  // read again at the next use
  }
}

namespace {
// In each field -1 means that the rule says nothing about it. For the three flags 0 is a real
// value: it switches off what an outer class switched on.
struct style_attr {
  int fg = -1, bg = -1;  // ANSI colour numbers 0..7
  int bold = -1, italic = -1, underline = -1;
};
struct style_rule {
  std::vector<std::string> selector;  // classes, outermost first
  style_attr attr;
};

// The raw text goes into the HTML output, while the parsed rules serve the ANSI output. load_css
// refreshes both together.
std::string css_text;
std::vector<style_rule> css_rules;

// Maps a colour name, in any case, or #rrggbb to an ANSI number, and gives -1, which leaves the
// colour unset, for other forms. The order of the names matters, as the index is the result.
int color_number(std::string v) {
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.pop_back();
  while (!v.empty() && (v[0] == ' ' || v[0] == '\t')) v.erase(0, 1);
  static const char *const names[] = {"black", "red",     "green", "yellow",
                                      "blue",  "magenta", "cyan",  "white"};
  for (int i = 0; i < 8; i++)
    if (strcasecmp(v.c_str(), names[i]) == 0) return i;
  if (v.size() == 7 && v[0] == '#') {
    long rgb = strtol(v.c_str() + 1, nullptr, 16);
    int r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
    // Each channel becomes one bit, set from 128 upwards: red 1, green 2, blue 4. For #ff8000 red
    // and green are set and blue is not, giving 3, yellow.
    return (r >= 128 ? 1 : 0) | (g >= 128 ? 2 : 0) | (b >= 128 ? 4 : 0);
  }
  return -1;
}

// Replaces css_rules with the rules found in CSS. This handles just a small part of the language:
// blocks of declarations after comma-separated lists of class sequences. Unknown properties are
// skipped, and a block without its closing brace ends the parse.
void parse_css(const std::string &css) {
  css_rules.clear();
  std::string s;
  // Drop comments.
  for (size_t i = 0; i < css.size(); i++) {
    if (css.compare(i, 2, "/*") == 0) {
      size_t e = css.find("*/", i + 2);
      if (e == std::string::npos) break;
      // This is the index of the closing slash; the loop's own increment then steps past it.
      i = e + 1;
      continue;
    }
    s += css[i];
  }
  size_t i = 0;
  while (i < s.size()) {
    size_t open = s.find('{', i);
    if (open == std::string::npos) break;
    size_t close = s.find('}', open);
    if (close == std::string::npos) break;
    std::string selectors = s.substr(i, open - i), body = s.substr(open + 1, close - open - 1);
    i = close + 1;
    style_attr a;
    size_t p = 0;
    while (p < body.size()) {
      size_t semi = body.find(';', p);
      if (semi == std::string::npos) semi = body.size();
      std::string decl = body.substr(p, semi - p);
      p = semi + 1;
      size_t colon = decl.find(':');
      if (colon == std::string::npos) continue;
      std::string prop = decl.substr(0, colon), val = decl.substr(colon + 1);
      // For an all-blank string the first search gives npos and everything is erased. The second
      // search then also gives npos, and adding 1 wraps to 0, which is a valid position in the
      // empty string.
      prop.erase(0, prop.find_first_not_of(" \t\n"));
      prop.erase(prop.find_last_not_of(" \t\n") + 1);
      val.erase(0, val.find_first_not_of(" \t\n"));
      val.erase(val.find_last_not_of(" \t\n") + 1);
      if (prop == "color")
        a.fg = color_number(val);
      else if (prop == "background-color")
        a.bg = color_number(val);
      else if (prop == "font-weight")
        a.bold = val == "bold" || val == "bolder" ? 1 : 0;
      else if (prop == "font-style")
        a.italic = val == "italic" || val == "oblique" ? 1 : 0;
      else if (prop == "text-decoration")
        a.underline = val == "underline" ? 1 : 0;
    }
    size_t q = 0;
    // The bound includes the end so that a selector list that is empty or ends in a comma takes
    // one more harmless turn. Each comma-separated selector becomes a rule of its own with the
    // same attributes: ".a .b, .c" gives {a, b} and {c}.
    while (q <= selectors.size()) {
      size_t comma = selectors.find(',', q);
      if (comma == std::string::npos) comma = selectors.size();
      std::string sel = selectors.substr(q, comma - q);
      q = comma + 1;
      style_rule r;
      r.attr = a;
      size_t k = 0;
      while (k < sel.size()) {
        while (k < sel.size() && isspace((unsigned char)sel[k])) k++;
        size_t e = k;
        while (e < sel.size() && !isspace((unsigned char)sel[e])) e++;
        if (e > k) {
          std::string part = sel.substr(k, e - k);
          if (part[0] == '.') part.erase(0, 1);
          r.selector.push_back(part);
        }
        k = e;
      }
      // selector_matches takes the last element without checking, so an empty selector must not
      // get into css_rules.
      if (!r.selector.empty()) css_rules.push_back(r);
    }
  }
}

// Loads the user's style file or, when none is set, the installed default. Failure is not fatal:
// an unreadable user file is reported, a missing default is passed over silently, and both leave
// an empty rule set, so text gets no attributes.
void load_css() {
  if (css_loaded) return;
  css_loaded = true;
  css_text.clear();
  std::string name = style_file_name;
  std::vector<std::string> candidates;
  if (!name.empty())
    candidates.push_back(name);
  else
    candidates.push_back(std::string(PKGDATADIR) + "/styles/po-default.css");
  for (const std::string &c : candidates) {
    FILE *fp = fopen(c.c_str(), "r");
    if (fp == nullptr) {
      if (!name.empty()) error(0, errno, _("error while opening \"%s\" for reading"), c.c_str());
      continue;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0) css_text.append(buf, n);
    fclose(fp);
    break;
  }
  parse_css(css_text);
}

// Whether SELECTOR matches the class stack: its last class is the innermost
// one, the others appear outside it in order.
bool selector_matches(const std::vector<std::string> &selector,
                      const std::vector<const char *> &classes) {
  if (classes.empty() || selector.back() != classes.back()) return false;
  // J moves outwards and is kept between selector parts, which enforces their order while allowing
  // classes in between. For {a, c} against the stack a, b, c it starts at 2, passes b and finds a
  // at 0. When it runs below 0 it wraps, but then nothing was found and the function returns at
  // once.
  size_t j = classes.size() - 1;
  for (size_t i = selector.size() - 1; i-- > 0;) {
    bool found = false;
    while (j-- > 0)
      if (selector[i] == classes[j]) {
        found = true;
        break;
      }
    if (!found) return false;
  }
  return true;
}
}  // namespace

const std::string &po_style_css() {
  load_css();
  return css_text;
}

// Builds the sequence for the text inside the whole class stack. Every prefix of the stack is
// matched in turn, outermost first, so an inner class inherits what its own rules leave unset.
// Between rules matching at the same depth only their order in the file counts, not how specific
// they are.
std::string po_style_ansi(const std::vector<const char *> &classes) {
  load_css();
  style_attr a;
  // Inner classes override outer ones; later rules override earlier ones.
  for (size_t depth = 1; depth <= classes.size(); depth++) {
    std::vector<const char *> prefix(classes.begin(), classes.begin() + depth);
    for (const style_rule &r : css_rules)
      if (selector_matches(r.selector, prefix)) {
        if (r.attr.fg >= 0) a.fg = r.attr.fg;
        if (r.attr.bg >= 0) a.bg = r.attr.bg;
        if (r.attr.bold >= 0) a.bold = r.attr.bold;
        if (r.attr.italic >= 0) a.italic = r.attr.italic;
        if (r.attr.underline >= 0) a.underline = r.attr.underline;
      }
  }
  // The leading 0 resets everything, so the sequence does not depend on what was active before.
  // Bold with foreground 1 gives 0;1;31, and an empty stack without attributes gives a plain
  // reset.
  std::string seq = "\033[0";
  if (a.bold == 1) seq += ";1";
  if (a.italic == 1) seq += ";3";
  if (a.underline == 1) seq += ";4";
  if (a.fg >= 0) seq += ";" + std::to_string(30 + a.fg);
  if (a.bg >= 0) seq += ";" + std::to_string(40 + a.bg);
  seq += "m";
  return seq;
}

void po_sink::begin(const char *cls) {
  if (mode == po_color_none) return;
  classes.push_back(cls);
  if (mode == po_color_html) {
    out += "<span class=\"";
    out += cls;
    out += "\">";
  } else
    out += po_style_ansi(classes);
}

// Must pair with begin. ANSI has no closing tag, so the style of the remaining stack is sent again
// in full, which restores the outer class. A call with an empty stack does nothing.
void po_sink::end() {
  if (mode == po_color_none || classes.empty()) return;
  classes.pop_back();
  if (mode == po_color_html)
    out += "</span>";
  else
    out += po_style_ansi(classes);
}

// Only HTML needs escaping; the other modes append the bytes unchanged. Markup that begin and end
// add goes straight to out and must not pass through here.
void po_sink::text(const char *s, size_t n) {
  if (mode != po_color_html) {
    out.append(s, n);
    return;
  }
  for (size_t i = 0; i < n; i++) switch (s[i]) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += s[i];
    }
}

void print_color_test() {
  static const char *const names[] = {"black", "red",     "green", "yellow",
                                      "blue",  "magenta", "cyan",  "white"};
  printf("Colors (foreground/background):\n");
  for (int fg = 0; fg < 8; fg++) {
    printf("%-8s", names[fg]);
    // The name is padded inside the coloured part, so the background fills the whole cell. Red on
    // blue, numbers 1 and 4, is sent as 31;44.
    for (int bg = 0; bg < 8; bg++) printf(" \033[%d;%dm%-7s\033[0m", 30 + fg, 40 + bg, names[bg]);
    printf("\n");
  }
  printf("\nAttributes: \033[1mbold\033[0m \033[3mitalic\033[0m \033[4munderline\033[0m\n");
}

// ----------------------------------------------------------------------------
// Printing.

static po_color_mode color_for(FILE *fp) {
  switch (color_mode) {
    case color_always:
      return po_color_ansi;
    case color_html:
      return po_color_html;
    case color_tty: {
      const char *term = getenv("TERM");
      // Colour on demand needs a terminal on this very stream and a TERM that is set and is not
      // "dumb", so output sent to a file or pipe stays plain.
      if (isatty(fileno(fp)) && term != nullptr && strcmp(term, "dumb") != 0) return po_color_ansi;
      return po_color_none;
    }
    default:
      return po_color_none;
  }
}

static void po_print(msgdomain_list *mdlp, FILE *fp, size_t page_width, bool debug) {
  po_sink sink;
  sink.mode = color_for(fp);
  sink.fp = fp;
  if (sink.mode == po_color_html) {
    sink.out += "<html>\n<head>\n<style type=\"text/css\">\n";
    sink.out += po_style_css();
    sink.out += "</style>\n</head>\n<body>\n<pre>\n";
  }
  po_write_catalog(&sink, mdlp, page_width, debug);
  if (sink.mode == po_color_html)
    sink.out += "</pre>\n</body>\n</html>\n";
  else if (sink.mode == po_color_ansi && !sink.out.empty())
    sink.out += "\033[0m";
  // The result is not checked here; msgdomain_list_print looks for write errors on the stream
  // after the print function returns.
  fwrite(sink.out.data(), 1, sink.out.size(), fp);
}

// The initialiser is positional, so the flags must stay in the member order of
// catalog_output_format. msgdomain_list_print consults such flags before it prints.
const catalog_output_format output_format_po_obj = {po_print, false, true, true, true, true, "PO"};

// Renders a single message in memory. Unlike po_print it does not call color_for, so the sink
// keeps its default mode. CHARSET may be null and is then passed on as null.
std::string message_print_to_string(const message *mp, const char *charset, size_t page_width,
                                    bool debug) {
  po_sink sink;
  po_write_message(&sink, mp, charset ? po_charset_canonicalize(charset) : nullptr, page_width,
                   debug);
  return sink.out;
}

// Header entries do not count, so a catalog holding nothing but headers is empty.
static bool catalog_is_empty(const msgdomain_list *mdlp) {
  for (const msgdomain *mdp : mdlp->items) {
    const message_list *mlp = mdp->messages;
    for (const message *mp : mlp->items)
      if (!mp->is_header()) return false;
  }
  return true;
}

// Does not return, which the checks in msgdomain_list_print rely on. MP is null when the problem
// concerns the whole catalog. The text the callers allocate is not freed, as the process ends
// here.
static void fatal_at(const message *mp, const char *text) {
  po_xerror(PO_SEVERITY_FATAL_ERROR, mp, nullptr, (size_t)(-1), (size_t)(-1), true, text);
  exit(EXIT_FAILURE);
}

void msgdomain_list_print(msgdomain_list *mdlp, const char *filename,
                          catalog_output_format_ty output_syntax, bool force, bool debug) {
  // Without FORCE an empty catalog opens no output at all, so an existing file of that name is
  // left as it is.
  if (!force && catalog_is_empty(mdlp)) return;
  // What the output syntax cannot hold is refused before anything is written.
  if (!output_syntax->supports_multiple_domains && mdlp->items.size() > 1)
    fatal_at(nullptr, xasprintf("%s\n%s\n",
                                _("Cannot output multiple translation domains into a single file "
                                  "with the specified output format."),
                                _("Try using PO file syntax instead.")));
  for (msgdomain *mdp : mdlp->items)
    for (message *mp : mdp->messages->items) {
      if (!output_syntax->supports_contexts && mp->msgctxt)
        fatal_at(mp, xasprintf(_("message catalog has context dependent translations, but the "
                                 "output format does not support them.\n")));
      if (!output_syntax->supports_plurals && mp->msgid_plural)
        fatal_at(mp, xasprintf(_("message catalog has plural form translations, but the output "
                                 "format does not support them.\n")));
    }
  size_t width = po_page_width;
  // Standard output, under any of its names, is written through the open stream and not replaced
  // like a named file.
  if (filename == nullptr || strcmp(filename, "-") == 0 || strcmp(filename, "/dev/stdout") == 0) {
    output_syntax->print(mdlp, stdout, width, debug);
    if (flush_stdout_checked() != 0) error(EXIT_FAILURE, errno, "%s", _("write error"));
    return;
  }
  replace_file rf;
  if (!replace_file_open(&rf, filename, false))
    error(EXIT_FAILURE, errno, _("cannot create output file \"%s\""), filename);
  output_syntax->print(mdlp, rf.fp, width, debug);
  if (ferror(rf.fp)) {
    // Saved first, because the cleanup in replace_file_abort may change errno. The abort has to
    // come before error, which exits here and would skip it.
    int e = errno;
    replace_file_abort(&rf);
    error(EXIT_FAILURE, e, _("error while writing \"%s\" file"), filename);
  }
  // The commit comes last, after the stream has been checked, so output with a known write error
  // is not committed under the final name.
  if (replace_file_commit(&rf) != 0)
    error(EXIT_FAILURE, errno, _("error while writing \"%s\" file"), filename);
}
