// A domain's messages as the MO compiler keeps them: every string in one
// arena, an entry of views per message, and the (msgctxt, msgid) lookup in
// one open-addressing table.
#ifndef SRC_POCOMPILE_LEAN_CATALOG_H
#define SRC_POCOMPILE_LEAN_CATALOG_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "libtralatosrc/message.h"
#include "libtralatosrc/msgl-check.h"
#include "src/pocompile/populated-alloc.h"
#include "src/pocompile/write-mo.h"

// A key laid into the arena but not yet kept: what a lookup compares.
struct lean_key {
  char *start;  // the arena's top before the key: given back when it is not kept
  std::string_view key;
  size_t msgid_offset;  // 0 without a context
  uint32_t hash;
};

struct lean_catalog {
  // The kept messages, in the order read, and beside each what the checks
  // read besides the strings.
  struct info {
    uint32_t file;        // into file_names
    uint32_t format_set;  // into format_sets
    size_t line;
  };
  std::vector<mo_message> messages;
  std::vector<info> infos;
  // The first header entry kept, as a record: the header checks read its
  // fields by name.
  message *header = nullptr;
  std::deque<std::string> file_names;  // stable: the checks point into them

  // How many more messages the input being read may bring, at most about:
  // the tables grow by that much at once.
  size_t expected_more = 0;

  lean_catalog();
  ~lean_catalog();
  lean_catalog(const lean_catalog &) = delete;
  lean_catalog &operator=(const lean_catalog &) = delete;

  // Lays (MSGCTXT, MSGID) into the arena as the MO key; MSGCTXT is null
  // for none.
  lean_key stage_key(const std::string *msgctxt, const std::string &msgid);
  // Gives a staged key's bytes back; it must be the last thing staged.
  void unstage(const lean_key &k);

  // Starts fetching the table slot where the key of MSGID without a
  // context will be looked up: the lookup nearly always misses the cache,
  // and the rest of the entry is read meanwhile.
  // The hash is kept for the staging of the same msgid that follows.
  void prefetch_kept(const std::string &msgid);
  // Forgets the hash of the last prefetch: the next key is another one.
  void forget_prefetch() { prefetched = nullptr; }
  // The kept message of the key, or -1.
  long find_kept(const lean_key &k) const;
  // Keeps the staged key with the rest of its message.
  void keep(const lean_key &k, const std::string *msgid_plural, const std::string &msgstr,
            const std::string &file_name, size_t line, const format_flag is_format[NFORMATS],
            const argument_range &range);

  // Obsolete entries are only duplicates of one another, within one input:
  // the line of the first one of the key, or 0 after recording it.
  size_t find_or_add_obsolete(const lean_key &k, size_t line);
  void forget_obsolete();

  // Runs check_message_list's checks over the kept messages.
  int check(int check_newlines, int check_format_strings, int check_header, int check_compatibility,
            int check_accelerators, char accelerator_char) const;

  const char *file_name_of(size_t i) const { return file_names[infos[i].file].c_str(); }
  // The index of NAME in file_names, added when new.
  uint32_t intern_file_name(const std::string &name);

 private:
  struct format_set {
    format_flag is_format[NFORMATS];
    argument_range range;
  };
  struct slot {
    uint32_t hash;
    uint32_t index;  // 1 + the entry's index; 0 for an empty slot
  };
  struct obsolete_key {
    std::string_view key;
    size_t msgid_offset;
    size_t line;
  };

  char *alloc(size_t n);
  uint32_t intern_format_set(const format_flag is_format[NFORMATS], const argument_range &range);

  struct chunk {
    char *p;
    size_t size;
  };
  std::vector<chunk> chunks;
  char *top = nullptr;
  char *end = nullptr;
  populated_vector<slot> kept_slots;
  std::vector<slot> obsolete_slots;
  const std::string *prefetched = nullptr;  // the msgid of prefetched_hash
  size_t prefetched_size = 0;
  uint32_t prefetched_hash = 0;
  size_t populated_until = 0;  // messages and infos have pages up to there
  std::vector<obsolete_key> obsolete_keys;
  std::vector<format_set> format_sets;
  std::unordered_map<std::string, uint32_t> format_set_index;
  uint32_t last_format_set = UINT32_MAX;
  std::string format_set_name;
};

#endif
