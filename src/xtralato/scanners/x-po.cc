// Catalog input: entries are taken over as they are, with comments, flags
// and translations.  Each file is read into a list of its own, converted to
// UTF-8 from the charset its header names, and then merged into the
// catalog being built, so that files in different charsets can be mixed.
#include "src/xtralato/scanners/x-po.h"

#include <cstdlib>
#include <cstring>

#include "libmoro/libmoro.h"
#include "lib/xalloc.h"
#include "libtralatosrc/po-charset.h"
#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/str-list.h"
#include "src/xtralato/xtralato.h"

namespace {

struct extract_catalog_reader : default_catalog_reader {
  std::optional<std::string> header_charset;  // of the file being read

  void add_message(std::optional<std::string> msgctxt, std::string msgid, source_position msgid_pos,
                   std::optional<std::string> msgid_plural, std::string msgstr,
                   const source_position &msgstr_pos, std::optional<std::string> prev_msgctxt,
                   std::optional<std::string> prev_msgid,
                   std::optional<std::string> prev_msgid_plural, bool force_fuzzy,
                   bool obsolete) override {
    if (exclude != nullptr && message_list_search(exclude, msgctxt, msgid) != nullptr) {
      reset_pending();
      return;
    }
    // An obsolete header entry is no header: it tells nothing about this
    // file and would stand beside the generated one.
    if (!msgctxt && msgid.empty() && obsolete) {
      reset_pending();
      return;
    }
    if (!msgctxt && msgid.empty() && !xtralato_omit_header) {
      // The input's header gives way to the generated one; only its charset
      // is carried over.
      size_t p = msgstr.find("charset=");
      if (p != std::string::npos) {
        p += strlen("charset=");
        size_t end = msgstr.find_first_of(" \t\n", p);
        if (end == std::string::npos) end = msgstr.size();
        std::string value = msgstr.substr(p, end - p);
        // msgstr holds its terminating NUL.
        size_t nul = value.find('\0');
        if (nul != std::string::npos) value.resize(nul);
        header_charset = value;
      }
      reset_pending();
      return;
    }
    default_catalog_reader::add_message(std::move(msgctxt), std::move(msgid), msgid_pos,
                                        std::move(msgid_plural), std::move(msgstr), msgstr_pos,
                                        std::move(prev_msgctxt), std::move(prev_msgid),
                                        std::move(prev_msgid_plural), force_fuzzy, obsolete);
  }
};

// A message that the catalog already holds gets the later one's comments,
// positions and flags, as the reader does for duplicates within one file.
void merge_duplicate(message *into, message *mp) {
  if (into->msgstr != mp->msgstr) {
    po_gram_error_at_line(&mp->pos, "%s", _("duplicate message definition"));
    po_gram_error_at_line(&into->pos, "%s", _("this is the location of the first definition"));
    error_count--;  // one fault, shown at both places
    return;
  }
  for (const std::string &c : mp->comment.items)
    if (!string_list_member(&into->comment, c)) message_comment_append(into, c);
  for (const std::string &c : mp->comment_dot.items)
    if (!string_list_member(&into->comment_dot, c)) message_comment_dot_append(into, c);
  for (const source_position &p : mp->filepos)
    message_comment_filepos(into, p.file_name, p.line_number);
  if (mp->is_fuzzy) into->is_fuzzy = true;
  for (int i = 0; i < NFORMATS; i++)
    if (mp->is_format[i] != format_undecided) into->is_format[i] = mp->is_format[i];
  if (has_range_p(mp->range)) into->range = mp->range;
  if (mp->do_wrap != wrap_undecided) into->do_wrap = mp->do_wrap;
}

// Errors in a catalog input end the run: a catalog that was read only in
// part would be passed off as complete.
void fail_on_errors_since(unsigned int errors_before, const char *file_name) {
  if (error_count <= errors_before) return;
  unsigned int n = error_count - errors_before;
  char *text = xasprintf(libmoro_ntralato("found %u fatal error", "found %u fatal errors", n), n);
  po_xerror(PO_SEVERITY_FATAL_ERROR, nullptr, file_name, (size_t)-1, (size_t)-1, false, text);
  free(text);
  exit(EXIT_FAILURE);
}

void extract(FILE *fp, const char *real_filename, const char *logical_filename,
             catalog_input_format_ty input_syntax, msgdomain_list *mdlp) {
  message_list *target = mdlp->items[0]->messages;
  message_list *mlp = message_list_alloc(true);

  extract_catalog_reader *reader = new extract_catalog_reader;
  reader->handle_comments = true;
  reader->allow_domain_directives = false;
  reader->allow_duplicates = false;
  reader->allow_duplicates_if_same_msgstr = true;
  reader->file_name = real_filename;
  reader->mdlp = nullptr;
  reader->mlp = mlp;
  unsigned int errors_before = error_count;
  // Obsolete entries are taken over as they are, like the others.
  struct pass_obsolete {
    bool saved = po_lex_pass_obsolete_entries_value;
    pass_obsolete() { po_lex_pass_obsolete_entries(true); }
    ~pass_obsolete() { po_lex_pass_obsolete_entries(saved); }
  };
  {
    pass_obsolete pass;
    catalog_reader_parse(reader, fp, real_filename, logical_filename, input_syntax);
  }
  std::optional<std::string> header_charset = reader->header_charset;
  delete reader;
  fail_on_errors_since(errors_before, real_filename);

  // Into UTF-8, so that the output's charset is right whatever the inputs'.
  std::optional<std::string> transferred = header_charset;
  if (!input_syntax->produces_utf8 && !is_ascii_message_list(mlp)) {
    const char *canon = nullptr;
    if (header_charset)
      canon = po_charset_canonicalize(header_charset->c_str());
    else if (xtralato_omit_header) {
      message *header = message_list_search(mlp, nullptr, "");
      if (header != nullptr) {
        std::string cs = ::header_charset(header->msgstr);
        if (!cs.empty()) canon = po_charset_canonicalize(cs.c_str());
      }
    }
    if (canon != nullptr && canon != po_charset_utf8) {
      iconv_message_list(mlp, canon, po_charset_utf8, real_filename);
      transferred = std::string(po_charset_utf8);
    }
  } else if (input_syntax->produces_utf8 && header_charset && !is_ascii_message_list(mlp))
    transferred = std::string(po_charset_utf8);

  // The catalog never holds two entries with one key: an obsolete entry
  // gives way to a live one with its key, and the first of two obsolete
  // ones stays.
  for (message *mp : mlp->items) {
    message *existing = message_list_search(target, mp->msgctxt, mp->msgid);
    if (existing == nullptr)
      message_list_append(target, mp);
    else if (mp->obsolete)
      message_free(mp);
    else if (existing->obsolete) {
      for (size_t k = 0; k < target->items.size(); k++)
        if (target->items[k] == existing) {
          message_list_delete_nth(target, k);  // frees it
          break;
        }
      message_list_append(target, mp);
    } else {
      merge_duplicate(existing, mp);
      message_free(mp);
    }
  }
  message_list_free(mlp, 1);
  // A translation that contradicts one from an earlier input is as much an
  // error as one that contradicts its own file.
  fail_on_errors_since(errors_before, real_filename);

  if (transferred && !xtralato_omit_header) {
    message *header = message_list_search(target, nullptr, "");
    if (header != nullptr && !header->obsolete) {
      size_t p = header->msgstr.find("charset=");
      if (p != std::string::npos) {
        p += strlen("charset=");
        size_t end = header->msgstr.find_first_of(std::string(" \t\n\0", 4), p);
        if (end == std::string::npos) end = header->msgstr.size();
        header->msgstr.replace(p, end - p, *transferred);
      }
    }
  }
}

}  // namespace

void extract_po(FILE *fp, const char *real_filename, const char *logical_filename,
                flag_context_list_table_ty *flag_table, msgdomain_list *mdlp) {
  extract(fp, real_filename, logical_filename, input_format_po, mdlp);
}

void extract_properties(FILE *fp, const char *real_filename, const char *logical_filename,
                        flag_context_list_table_ty *flag_table, msgdomain_list *mdlp) {
  extract(fp, real_filename, logical_filename, input_format_properties, mdlp);
}

void extract_stringtable(FILE *fp, const char *real_filename, const char *logical_filename,
                         flag_context_list_table_ty *flag_table, msgdomain_list *mdlp) {
  extract(fp, real_filename, logical_filename, input_format_stringtable, mdlp);
}
