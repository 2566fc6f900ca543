// The desktop-entry scanner: the catalog library reads the file; this only
// decides which values become messages.
#include "src/xtralato/scanners/x-desktop.h"

#include <cstring>
#include <string>

#include "lib/hash.h"
#include "libtralatosrc/po-charset.h"
#include "libtralatosrc/read-desktop.h"
#include "src/xtralato/xg-comment.h"
#include "src/xtralato/xg-encoding.h"
#include "src/xtralato/xg-message.h"

// Key name to its is-list flag, for the whole run.
static hash_table keywords;
static bool keywords_initialised = false;
static bool default_keywords = true;

static void ensure_table() {
  if (!keywords_initialised) {
    hash_init(&keywords, 100);
    keywords_initialised = true;
  }
}

void x_desktop_keyword(const char *key) {
  if (key == nullptr) {
    default_keywords = false;
    return;
  }
  ensure_table();
  desktop_add_keyword(&keywords, key, false);
}

static void init_keywords() {
  if (default_keywords) {
    ensure_table();
    desktop_add_default_keywords(&keywords);
    default_keywords = false;
  }
}

namespace {

struct extract_methods : desktop_reader_class {
  message_list *mlp = nullptr;

  void handle_group(const char *) override { savable_comment_reset(); }

  void handle_pair(const source_position *key_pos, const char *key, const char *locale,
                   const char *value) override {
    void *is_list;
    if (locale == nullptr && keywords_initialised &&
        hash_find_entry(&keywords, key, strlen(key), &is_list) == 0)
      remember_a_message(mlp, std::nullopt, desktop_unescape_string(value, is_list != nullptr),
                         null_context, key_pos, nullptr, savable_comment);
    savable_comment_reset();
  }

  void handle_comment(const char *s) override { savable_comment_add(s); }

  void handle_text(const char *) override { savable_comment_reset(); }
};

}  // namespace

void extract_desktop(FILE *fp, const char *real_filename, const char *logical_filename,
                     flag_context_list_table_ty *, msgdomain_list *mdlp) {
  extract_methods *reader = desktop_reader_alloc<extract_methods>();
  init_keywords();
  source_encoding_utf8_scope utf8;
  reader->mlp = mdlp->items[0]->messages;
  desktop_parse(reader, fp, real_filename, logical_filename);
  desktop_reader_free(reader);
  // A comment at the end of one file must not reach the next file's first key.
  savable_comment_reset();
}
