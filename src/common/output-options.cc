/*
 * Turns command-line options into output choices and takes a finished catalog through sorting to
 * printing. Some options are stored in the caller's settings record; the others go straight to
 * process-wide print style, width, directory or colour state. A front end passes in each
 * getopt_long result, checks the sort flags once parsing is done, then sorts and prints. The help
 * functions at the end describe the same options and have to change with them.
 */
#include "src/common/output-options.h"

#include <error.h>

#include <cstdio>
#include <cstdlib>

#include "lib/progstart.h"
#include "libmoro/libmoro.h"

// Where two options set the same field the later one wins: -P followed by --stringtable-input
// leaves the stringtable syntax. An unknown code returns false and changes nothing, which lets the
// caller try its own options.
bool handle_catalog_output_option(int opt, const char *arg, catalog_output_settings *s) {
  switch (opt) {
    case 'D':
      dir_list_append(arg);
      return true;
    case 'e':
      message_print_style_escape(false);
      return true;
    case 'E':
      message_print_style_escape(true);
      return true;
    case 'F':
      s->sort_by_filepos = true;
      return true;
    case 'i':
      message_print_style_indent();
      return true;
    case 'n':
      if (!handle_filepos_comment_option(arg)) usage_hint(EXIT_FAILURE);
      return true;
    case 'o':
      // Only the pointer is kept, so the argument must outlive the settings; optarg points into
      // argv, which does.
      s->output_file = arg;
      return true;
    case 'p':
      s->output_syntax = output_format_properties;
      return true;
    case 'P':
      s->input_syntax = input_format_properties;
      return true;
    case 's':
      // The two sort flags do not clear each other, so check_sort_options sees a clash whichever
      // option came first.
      s->sort_by_msgid = true;
      return true;
    case 'w':
      // A width out of range is refused rather than wrapped.
      if (!handle_width_option(arg)) error(EXIT_FAILURE, 0, _("invalid page width: %s"), arg);
      return true;
    // The codes from here on start at CHAR_MAX + 1 and so cannot equal a short option letter.
    case OPT_COLOR:
      // The handler has to run first: color_test_mode is looked at only after it has accepted the
      // argument.
      if (!handle_color_option(arg) || (color_test_mode && !s->accept_color_test))
        usage_hint(EXIT_FAILURE);
      return true;
    case OPT_STYLE:
      handle_style_option(arg);
      return true;
    case OPT_NO_ESCAPE:
      message_print_style_escape(false);
      return true;
    case OPT_ESCAPE:
      message_print_style_escape(true);
      return true;
    case OPT_INDENT:
      message_print_style_indent();
      return true;
    case OPT_NO_LOCATION:
      message_print_style_filepos(filepos_comment_none);
      return true;
    case OPT_STRICT:
      message_print_style_uniforum();
      return true;
    case OPT_STRINGTABLE_INPUT:
      s->input_syntax = input_format_stringtable;
      return true;
    case OPT_STRINGTABLE_OUTPUT:
      s->output_syntax = output_format_stringtable;
      return true;
    case OPT_NO_WRAP:
      message_page_width_ignore();
      return true;
    case OPT_SORT_OUTPUT:
      s->sort_by_msgid = true;
      return true;
    case OPT_SORT_BY_FILE:
      s->sort_by_filepos = true;
      return true;
    default:
      return false;
  }
}

// Call this after the last option and before sort_catalog, which would otherwise let the file
// position win silently. error does not return when its status is non-zero.
void check_sort_options(const catalog_output_settings &s) {
  if (s.sort_by_msgid && s.sort_by_filepos)
    error(EXIT_FAILURE, 0, _("%s and %s are mutually exclusive"), "--sort-output",
          "--sort-by-file");
}

// Returns the pointer it was given; with neither flag set the order stays as it was.
msgdomain_list *sort_catalog(msgdomain_list *mdlp, const catalog_output_settings &s) {
  if (s.sort_by_filepos)
    msgdomain_list_sort_by_filepos(mdlp);
  else if (s.sort_by_msgid)
    msgdomain_list_sort_by_msgid(mdlp);
  return mdlp;
}

// The printed catalog lives until the program ends; held here it stays
// reachable for the leak checker.
__attribute__((used)) static msgdomain_list *printed_catalog;

void print_catalog(msgdomain_list *mdlp, const catalog_output_settings &s, bool force_po) {
  printed_catalog = mdlp;
  msgdomain_list_print(mdlp, s.output_file, s.output_syntax, force_po, false);
}

// Declared in usage-lines.h, so a program can print these lines without the settings record.
void print_input_syntax_usage(bool several_files) {
  printf(_("Input file syntax:\n"));
  if (several_files) {
    printf(_("  -P, --properties-input      input files are in Java .properties syntax\n"));
    printf(
        _("      --stringtable-input     input files are in NeXTstep/Veltana .strings\n"
          "                              syntax\n"));
  } else {
    printf(_("  -P, --properties-input      input file is in Java .properties syntax\n"));
    printf(_("      --stringtable-input     input file is in NeXTstep/Veltana .strings syntax\n"));
  }
}

// --force-po is listed here, but handle_catalog_output_option has no case for it: a program
// printing this help has to take the option itself and pass the outcome to print_catalog.
// Descriptions start after 30 characters, continuation lines included.
void print_output_details_usage(bool filter_wording) {
  printf(
      _("      --color                 use colors and other text attributes always\n"
        "      --color=WHEN            use colors and other text attributes if WHEN.\n"
        "                              WHEN may be 'always', 'never', 'auto', or 'html'.\n"));
  printf(_("      --style=STYLEFILE       specify CSS style rule file for --color\n"));
  printf(_("  -e, --no-escape             do not use C escapes in output (default)\n"));
  printf(_("  -E, --escape                use C escapes in output, no extended chars\n"));
  printf(_("      --force-po              write PO file even if empty\n"));
  if (filter_wording) {
    printf(_("  -i, --indent                write the .po file using indented style\n"));
    printf(_("      --no-location           do not write '#: filename:line' lines\n"));
    printf(_("  -n, --add-location          generate '#: filename:line' lines (default)\n"));
    printf(_("      --strict                write out strict Uniforum conforming .po file\n"));
  } else {
    printf(_("  -i, --indent                indented output style\n"));
    printf(_("      --no-location           suppress '#: filename:line' lines\n"));
    printf(_("  -n, --add-location          preserve '#: filename:line' lines (default)\n"));
    printf(_("      --strict                strict Uniforum output style\n"));
  }
  printf(_("  -p, --properties-output     write out a Java .properties file\n"));
  printf(_("      --stringtable-output    write out a NeXTstep/Veltana .strings file\n"));
  printf(_("  -w, --width=NUMBER          set output page width\n"));
  printf(
      _("      --no-wrap               do not break long message lines, longer than\n"
        "                              the output page width, into several lines\n"));
  printf(_("  -s, --sort-output           generate sorted output\n"));
  printf(_("  -F, --sort-by-file          sort output by file location\n"));
}
