/*
 * Checks the operands of a two-catalog command line, builds a list's missing lookup table, and
 * settles a charset by falling back from catalog to header to ASCII.
 */
#include "src/common/catalog-pair.h"

#include <cstdlib>
#include <cstring>
#include <error.h>

#include "lib/progstart.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/po-charset.h"

void check_def_ref_operands(int argc, int optind) {
  if (optind >= argc) {
    // With EXIT_SUCCESS as status, error() prints and returns, so the usage hint still follows.
    error(EXIT_SUCCESS, 0, _("no input files given"));
    usage_hint(EXIT_FAILURE);
  }
  if (optind + 2 != argc) {
    error(EXIT_SUCCESS, 0, _("exactly 2 input files required"));
    usage_hint(EXIT_FAILURE);
  }
}

void ensure_lookup_table(message_list *mlp) {
  if (mlp != nullptr && !mlp->index) {
    mlp->use_hashtable = true;
    message_list_msgids_changed(mlp);
  }
}

std::optional<std::string> header_charset_of(const message *header) {
  if (header == nullptr || header->obsolete) return std::nullopt;
  const char *text = header->msgstr.c_str();
  const char *p = strstr(text, "charset=");
  if (p == nullptr) return std::nullopt;
  p += strlen("charset=");
  // Stops at the string's end too; "charset=" directly before a newline yields an empty string,
  // not nullopt.
  size_t len = strcspn(p, " \t\n");
  return std::string(p, len);
}

std::optional<std::string> first_header_charset(const msgdomain_list *mdlp) {
  for (const msgdomain *mdp : mdlp->items)
    for (const message *mp : mdp->messages->items)
      if (mp->is_header()) {
        std::optional<std::string> cs = header_charset_of(mp);
        // A header lacking the text does not end the search, but an empty value does.
        if (cs) return cs;
      }
  return std::nullopt;
}

const char *fuzzy_matching_charset(const msgdomain_list *def) {
  if (def->encoding != nullptr) return def->encoding;
  std::optional<std::string> cs = first_header_charset(def);
  // cs dies on return, so the canonical name must not point into it.
  const char *canon = cs ? po_charset_canonicalize(cs->c_str()) : nullptr;
  return canon != nullptr ? canon : po_charset_ascii;
}
