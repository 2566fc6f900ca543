// The in-memory catalog model: entries, lists of entries, domains.
#ifndef TRALATOSRC_MESSAGE_H
#define TRALATOSRC_MESSAGE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "libtralatosrc/format-kinds.h"
#include "libtralatosrc/str-list.h"
#include "libtralatosrc/pos.h"

// The per-kind format decision of a message.
enum format_flag : unsigned char {
  format_undecided = 0,
  format_yes = 1,
  format_no = 2,
  format_yes_according_to_context = 3,  // from a flag specification without prefix
  format_possible = 4,
  format_impossible = 5
};

// The fixed order of the format kinds (libtralatosrc/format-kinds.h).
#define TRALATO_FORMAT_ENUM(id, name, pretty) format_##id,
enum format_index { TRALATO_FORMAT_KINDS(TRALATO_FORMAT_ENUM) };
#undef TRALATO_FORMAT_ENUM
#define TRALATO_FORMAT_COUNT(id, name, pretty) +1
constexpr int NFORMATS = 0 TRALATO_FORMAT_KINDS(TRALATO_FORMAT_COUNT);
#undef TRALATO_FORMAT_COUNT

// "c", "objc", ... as in the "KIND-format" flag words.
extern const char *const format_language[NFORMATS];
// "C", "Objective C", ... for diagnostics.
extern const char *const format_language_pretty[NFORMATS];

// true for yes, yes by context and possible.
bool possible_format_p(format_flag f);

// Range of the plural argument; both negative when unset.
struct argument_range {
  int min = -1;
  int max = -1;
};
inline bool has_range_p(const argument_range &r) { return r.min >= 0 && r.max >= 0; }

enum wrap_flag : unsigned char { wrap_undecided = 0, wrap_yes = 1, wrap_no = 2 };

// An optional string that costs one pointer while unset, for the fields most
// messages leave empty; it reads and assigns like std::optional<std::string>.
class rare_string {
 public:
  rare_string() noexcept = default;
  rare_string(std::nullopt_t) noexcept {}
  rare_string(const rare_string &o) : p_(o.p_ ? std::make_unique<std::string>(*o.p_) : nullptr) {}
  rare_string(rare_string &&o) noexcept = default;
  rare_string(const std::optional<std::string> &o)
      : p_(o ? std::make_unique<std::string>(*o) : nullptr) {}
  rare_string(std::optional<std::string> &&o)
      : p_(o ? std::make_unique<std::string>(std::move(*o)) : nullptr) {}
  rare_string(const std::string &s) : p_(std::make_unique<std::string>(s)) {}
  rare_string(std::string &&s) : p_(std::make_unique<std::string>(std::move(s))) {}
  rare_string(const char *s) : p_(std::make_unique<std::string>(s)) {}
  rare_string &operator=(const rare_string &o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<std::string>(*o.p_) : nullptr;
    return *this;
  }
  rare_string &operator=(rare_string &&o) noexcept = default;

  operator std::optional<std::string>() const {
    return p_ ? std::optional<std::string>(*p_) : std::nullopt;
  }
  bool has_value() const noexcept { return p_ != nullptr; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  std::string &operator*() noexcept { return *p_; }
  const std::string &operator*() const noexcept { return *p_; }
  std::string *operator->() noexcept { return p_.get(); }
  const std::string *operator->() const noexcept { return p_.get(); }
  const std::string &value() const {
    if (!p_) throw std::bad_optional_access();
    return *p_;
  }
  void reset() noexcept { p_.reset(); }

  friend bool operator==(const rare_string &a, const rare_string &b) {
    return a.p_ ? b.p_ && *a.p_ == *b.p_ : !b.p_;
  }
  friend bool operator==(const rare_string &a, const std::string &b) { return a.p_ && *a.p_ == b; }
  friend bool operator==(const rare_string &a, const char *b) { return a.p_ && *a.p_ == b; }
  // Spelled out, or the optional's own templates would take over the
  // comparison and call two unset values different.
  friend bool operator==(const rare_string &a, const std::optional<std::string> &b) {
    return a.p_ ? b && *a.p_ == *b : !b;
  }
  friend bool operator==(const std::optional<std::string> &a, const rare_string &b) {
    return b == a;
  }

 private:
  std::unique_ptr<std::string> p_;
};

struct message {
  rare_string msgctxt;
  std::string msgid;
  rare_string msgid_plural;
  // The translations, each NUL-terminated, back to back; msgstr.size() is
  // msgstr_len (bytes including every NUL).
  std::string msgstr;
  source_position pos;
  string_list comment;      // translator comments (empty: none)
  string_list comment_dot;  // extracted comments (empty: none)
  std::vector<source_position> filepos;
  bool is_fuzzy = false;
  format_flag is_format[NFORMATS] = {};
  argument_range range;
  wrap_flag do_wrap = wrap_undecided;
  rare_string prev_msgctxt;
  rare_string prev_msgid;
  rare_string prev_msgid_plural;
  bool obsolete = false;
  int used = 0;
  // Internal: speeds up duplicate detection of file positions.
  std::unique_ptr<struct filepos_set> filepos_index;

  size_t msgstr_len() const { return msgstr.size(); }
  size_t filepos_count() const { return filepos.size(); }
  bool is_header() const { return !msgctxt && msgid.empty(); }

  message();
  ~message();
  message(const message &) = delete;
  message &operator=(const message &) = delete;
};

// msgstr holds msgstr_len bytes (NULs included); the message owns copies.
message *message_alloc(const rare_string &msgctxt, const std::string &msgid,
                       const rare_string &msgid_plural, const char *msgstr, size_t msgstr_len,
                       const source_position &pos);
message *message_alloc(rare_string msgctxt, std::string msgid, rare_string msgid_plural,
                       std::string msgstr, source_position pos);
void message_free(message *mp);
message *message_copy(const message *mp);
void message_comment_append(message *mp, const std::string &comment);
void message_comment_dot_append(message *mp, const std::string &comment);
// Adds a file position unless the same one is already there.
void message_comment_filepos(message *mp, const interned_name &file_name, size_t line);
// After the file names of MP's references were changed in place.
void message_filepos_changed(message *mp);
// Splits msgstr into its plural forms.
std::vector<std::string> message_msgstr_forms(const message *mp);

struct message_list_index;

struct message_list {
  std::vector<message *> items;
  bool use_hashtable = false;
  std::unique_ptr<message_list_index> index;  // (msgctxt, msgid) -> first such message

  size_t count() const { return items.size(); }
  message_list();
  ~message_list();
};

message_list *message_list_alloc(bool use_hashtable);
// Room for COUNT messages in all, index included.
void message_list_reserve(message_list *mlp, size_t count);
// free_level 0: the messages too; 1: the list alone.
void message_list_free(message_list *mlp, int free_level);
void message_list_append(message_list *mlp, message *mp);
void message_list_prepend(message_list *mlp, message *mp);
void message_list_insert_at(message_list *mlp, size_t n, message *mp);
void message_list_delete_nth(message_list *mlp, size_t n);
// Keeps the messages for which the predicate holds (one pass); the others are
// taken out of the list, not freed.
void message_list_remove_if_not(message_list *mlp,
                                const std::function<bool(const message *)> &predicate);
// Rebuilds the index after the strings of the messages were changed.
bool message_list_msgids_changed(message_list *mlp);
message *message_list_search(const message_list *mlp, const char *msgctxt /* or nullptr */,
                             const char *msgid);
message *message_list_search(const message_list *mlp, const std::optional<std::string> &msgctxt,
                             const std::string &msgid);
// The same with the key's hash given, for a caller that looks a key up and
// then appends a message of that key: the key is hashed once.  HASH must
// be message_key_hash of the message's own key.
uint64_t message_key_hash(const std::optional<std::string> &msgctxt, const std::string &msgid);
uint64_t message_key_hash(const message *mp);  // of the message's own key
message *message_list_search(const message_list *mlp, const std::optional<std::string> &msgctxt,
                             const std::string &msgid, uint64_t hash);
void message_list_append(message_list *mlp, message *mp, uint64_t hash);
// Copies the list; copy_level 0 copies the messages, 1 shares them.
message_list *message_list_copy(const message_list *mlp, int copy_level);

struct message_list_list {
  std::vector<message_list *> items;
  size_t count() const { return items.size(); }
};
message_list_list *message_list_list_alloc();
void message_list_list_free(message_list_list *mllp, int free_level);
void message_list_list_append(message_list_list *mllp, message_list *mlp);
void message_list_list_append_list(message_list_list *mllp, const message_list_list *other);
message *message_list_list_search(const message_list_list *mllp,
                                  const std::optional<std::string> &msgctxt,
                                  const std::string &msgid);

struct msgdomain {
  std::string domain_name;
  message_list *messages = nullptr;
};
msgdomain *msgdomain_alloc(const std::string &domain, bool use_hashtable);
void msgdomain_free(msgdomain *mdp);

#define MESSAGE_DOMAIN_DEFAULT "messages"

struct msgdomain_list {
  std::vector<msgdomain *> items;
  const char *encoding = nullptr;  // canonical charset name, or null
  bool use_hashtable = false;
  size_t count() const { return items.size(); }
};
msgdomain_list *msgdomain_list_alloc(bool use_hashtable);
void msgdomain_list_free(msgdomain_list *mdlp);
void msgdomain_list_append(msgdomain_list *mdlp, msgdomain *mdp);
void msgdomain_list_append_list(msgdomain_list *mdlp, msgdomain_list *other);
message_list *msgdomain_list_sublist(msgdomain_list *mdlp, const std::string &domain, bool create);
msgdomain_list *msgdomain_list_copy(const msgdomain_list *mdlp, int copy_level);

// Positional equality, optionally ignoring the POT-Creation-Date header line.
bool msgdomain_list_equal(const msgdomain_list *a, const msgdomain_list *b, bool ignore_potcdate);
// Fills every untranslated message with its original (msgid / msgid_plural).
msgdomain_list *msgdomain_list_english(msgdomain_list *mdlp);

// Stable sorts; the header entry stays first.
void msgdomain_list_sort_by_msgid(msgdomain_list *mdlp);
void msgdomain_list_sort_by_filepos(msgdomain_list *mdlp);

// Header fields.  The header is the message with no context and msgid "".
// Returns the value of FIELD ("Content-Type" etc., without colon) or nullopt.
std::optional<std::string> message_header_field(const message *header, const char *field);
// Replaces the value of FIELD in every domain's header, appending the field
// when it is missing.
void msgdomain_list_set_header_field(msgdomain_list *mdlp, const char *field, const char *value);
std::string header_set_field(const std::string &header, const char *field, const char *value);
// Removes a field line from a header text.
std::string header_remove_field(const std::string &header, const char *field);

#endif
