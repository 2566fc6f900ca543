/*
 * Builds, searches, edits and compares message catalogs in memory: domains own message lists, and
 * the lists hold pointers to messages. A list made with use_hashtable also has an index from
 * (msgctxt, msgid) to the message a lookup returns, which the functions that add, remove or sort
 * messages keep in step with the list. Code that changes a key in place must call
 * message_list_msgids_changed, since the index stores hashes of the old keys. The header entry is
 * edited as lines of text in the first form of its msgstr.
 */
#include "libtralatosrc/message.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <string_view>
#include <unordered_set>

// The set of (file, line) pairs of a message, for constant-time duplicate
// checks when source references pile up.
struct filepos_key_hash {
  size_t operator()(const source_position &p) const {
    return std::hash<interned_name>()(p.file_name) * 31u + std::hash<size_t>()(p.line_number);
  }
};
struct filepos_set {
  std::unordered_set<source_position, filepos_key_hash> set;
};

// Defined here because filepos_index owns a filepos_set, and destroying that needs the full type,
// which is given just above.
message::message() = default;
message::~message() = default;

// The (msgctxt, msgid) index: open addressing over (hash, message) slots.
// Keys are compared against the messages' own strings, so the index holds
// no copies of them.
namespace {
inline uint64_t mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return h;
}
// The context hash goes through mix before it is combined, so that an equal context and msgid,
// such as "Open" with "Open", do not cancel to zero. An empty context still alters the hash, as it
// makes a different key from no context.
inline uint64_t key_hash(const char *ctxt, size_t ctxt_len, const char *id, size_t id_len) {
  std::hash<std::string_view> hs;
  uint64_t h = hs(std::string_view(id, id_len));
  if (ctxt != nullptr) h ^= mix(hs(std::string_view(ctxt, ctxt_len)) + 0x9e3779b97f4a7c15ULL);
  return h;
}
inline uint64_t key_hash(const message *mp) {
  return mp->msgctxt ? key_hash(mp->msgctxt->data(), mp->msgctxt->size(), mp->msgid.data(),
                                mp->msgid.size())
                     : key_hash(nullptr, 0, mp->msgid.data(), mp->msgid.size());
}
inline bool key_equal(const message *mp, const char *ctxt, size_t ctxt_len, const char *id,
                      size_t id_len) {
  // The sizes are compared first so that memcmp stays inside both strings. A null ctxt matches
  // just messages without a context; an empty one matches a message whose context is present and
  // empty.
  if (mp->msgid.size() != id_len || memcmp(mp->msgid.data(), id, id_len) != 0) return false;
  if (ctxt == nullptr) return !mp->msgctxt;
  return mp->msgctxt && mp->msgctxt->size() == ctxt_len &&
         memcmp(mp->msgctxt->data(), ctxt, ctxt_len) == 0;
}
inline bool same_key(const message *a, const message *b) {
  return a->msgctxt ? key_equal(b, a->msgctxt->data(), a->msgctxt->size(), a->msgid.data(),
                                a->msgid.size())
                    : key_equal(b, nullptr, 0, a->msgid.data(), a->msgid.size());
}
}  // namespace

// Maps each key to the first live message with it, or to the first obsolete
// one when no live message has it: lookups want the entry in use.
struct message_list_index {
  struct slot {
    uint64_t hash;
    message *mp;  // null: empty
  };
  std::vector<slot> slots;
  size_t used = 0;

  size_t size() const { return used; }

  // The size stays a power of two (64, 128, 256), because place and find turn a hash into a
  // position by masking it with size - 1. used starts again at zero since place counts each entry
  // anew.
  void grow() {
    std::vector<slot> old = std::move(slots);
    slots.assign(old.empty() ? 64 : old.size() * 2, slot{0, nullptr});
    used = 0;
    for (const slot &s : old)
      if (s.mp != nullptr) place(s.hash, s.mp);
  }
  // Puts the entry into the first free slot from its home on. With 64 slots, hash 130 has home 130
  // & 63 = 2 and goes to slot 4 if 2 and 3 are taken. The caller must know that the key is absent
  // and that a free slot exists, or the loop has no end.
  slot *place(uint64_t h, message *mp) {
    size_t mask = slots.size() - 1;
    size_t i = h & mask;
    while (slots[i].mp != nullptr) i = (i + 1) & mask;
    slots[i] = slot{h, mp};
    used++;
    return &slots[i];
  }
  // The slot holding the key, or null.
  slot *find(uint64_t h, const char *ctxt, size_t ctxt_len, const char *id, size_t id_len) {
    if (slots.empty()) return nullptr;
    size_t mask = slots.size() - 1;
    // An empty slot ends the search, since the key would have been placed there. The loop is sure
    // to meet one because insert keeps at least half of the slots empty.
    for (size_t i = h & mask; slots[i].mp != nullptr; i = (i + 1) & mask)
      if (slots[i].hash == h && key_equal(slots[i].mp, ctxt, ctxt_len, id, id_len))
        return &slots[i];
    return nullptr;
  }
  slot *find(const message *mp, uint64_t h) {
    return mp->msgctxt ? find(h, mp->msgctxt->data(), mp->msgctxt->size(), mp->msgid.data(),
                              mp->msgid.size())
                       : find(h, nullptr, 0, mp->msgid.data(), mp->msgid.size());
  }
  // Adds MP unless its key is present; returns the slot of the key.
  slot *insert(message *mp, bool *inserted) { return insert(mp, key_hash(mp), inserted); }
  // The same, H being the hash of MP's key.
  slot *insert(message *mp, uint64_t h, bool *inserted) {
    if (slot *s = find(mp, h)) {
      *inserted = false;
      return s;
    }
    // Growing comes before place because it moves the slots and would invalidate the returned
    // pointer. With 64 slots the 32nd key still fits (32 * 2 = 64) and the 33rd doubles the table.
    // An empty table gets its first 64 slots here as well.
    if ((used + 1) * 2 > slots.size()) grow();
    *inserted = true;
    return place(h, mp);
  }
  // Removes the slot (backward-shift deletion keeps probe chains intact).
  void erase(slot *s) {
    // find stops at an empty slot, so a plain hole would hide entries that had been pushed past
    // it. The entries after it in the same run are therefore pulled back where their home allows.
    size_t mask = slots.size() - 1;
    size_t i = s - slots.data();
    slots[i].mp = nullptr;
    used--;
    for (size_t j = (i + 1) & mask; slots[j].mp != nullptr; j = (j + 1) & mask) {
      // If slot 5 is freed, an entry in slot 6 with home 5 moves back, while one with home 6
      // stays, as a search for it starts at 6. The second case of the test is for runs that wrap
      // round the end: with i = 62 and j = 1, homes 63, 0 and 1 stay put.
      size_t home = slots[j].hash & mask;
      // Move slot j back to i when its home is not within (i, j].
      bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
      if (!between) {
        slots[i] = slots[j];
        slots[j].mp = nullptr;
        i = j;
      }
    }
  }
  // For n = 100, want goes 64, 128, 256, the first of these that holds 200, so filling an empty
  // table with 100 keys causes no growth. A larger table is not shrunk.
  void reserve(size_t n) {
    size_t want = 64;
    while (want < n * 2) want *= 2;
    if (want > slots.size()) {
      std::vector<slot> old = std::move(slots);
      slots.assign(want, slot{0, nullptr});
      used = 0;
      for (const slot &s : old)
        if (s.mp != nullptr) place(s.hash, s.mp);
    }
  }
};

// Whether CANDIDATE should replace INDEXED for a key, CANDIDATE coming later.
static bool index_prefers_later(const message *indexed, const message *candidate) {
  // Between two messages of equal standing the earlier one stays; a later one wins only as live
  // over obsolete. With an obsolete A followed by live B and C, the slot goes from A to B and
  // stays there.
  return indexed->obsolete && !candidate->obsolete;
}

static void index_add_later(message_list_index *index, message *mp) {
  bool inserted;
  message_list_index::slot *s = index->insert(mp, &inserted);
  // Only the pointer changes: the key is the same, so the stored hash and the slot's place stay
  // right.
  if (!inserted && index_prefers_later(s->mp, mp)) s->mp = mp;
}

message_list::message_list() = default;
message_list::~message_list() = default;

message *message_alloc(const rare_string &msgctxt, const std::string &msgid,
                       const rare_string &msgid_plural, const char *msgstr, size_t msgstr_len,
                       const source_position &pos) {
  message *mp = new message;
  mp->msgctxt = msgctxt;
  mp->msgid = msgid;
  mp->msgid_plural = msgid_plural;
  // The length is passed along because msgstr may hold several forms separated by NULs. A null
  // msgstr leaves the member empty.
  if (msgstr != nullptr) mp->msgstr.assign(msgstr, msgstr_len);
  mp->pos = pos;
  return mp;
}

message *message_alloc(rare_string msgctxt, std::string msgid, rare_string msgid_plural,
                       std::string msgstr, source_position pos) {
  message *mp = new message;
  mp->msgctxt = std::move(msgctxt);
  mp->msgid = std::move(msgid);
  mp->msgid_plural = std::move(msgid_plural);
  mp->msgstr = std::move(msgstr);
  mp->pos = std::move(pos);
  return mp;
}

void message_free(message *mp) { delete mp; }

message *message_copy(const message *mp) {
  message *result = message_alloc(mp->msgctxt, mp->msgid, mp->msgid_plural, mp->msgstr, mp->pos);
  result->comment = mp->comment;
  result->comment_dot = mp->comment_dot;
  // References are added one at a time, which drops repeated ones. The copy does not take over
  // filepos_index but builds its own when it has enough references.
  for (const source_position &p : mp->filepos)
    message_comment_filepos(result, p.file_name, p.line_number);
  result->is_fuzzy = mp->is_fuzzy;
  std::copy(std::begin(mp->is_format), std::end(mp->is_format), std::begin(result->is_format));
  result->range = mp->range;
  result->do_wrap = mp->do_wrap;
  result->prev_msgctxt = mp->prev_msgctxt;
  result->prev_msgid = mp->prev_msgid;
  result->prev_msgid_plural = mp->prev_msgid_plural;
  result->obsolete = mp->obsolete;
  return result;
}

void message_comment_append(message *mp, const std::string &comment) {
  string_list_append(&mp->comment, comment);
}

void message_comment_dot_append(message *mp, const std::string &comment) {
  string_list_append(&mp->comment_dot, comment);
}

// Up to this many references a linear check is as fast as a hash lookup.
constexpr size_t filepos_linear_limit = 8;

void message_comment_filepos(message *mp, const interned_name &file_name, size_t line) {
  source_position pos{file_name, line};
  if (mp->filepos.size() < filepos_linear_limit) {
    for (const source_position &p : mp->filepos)
      if (p == pos) return;
    mp->filepos.push_back(std::move(pos));
    return;
  }
  // The set may be stale when a caller edited the vector directly; it is
  // rebuilt whenever its size disagrees.
  if (!mp->filepos_index || mp->filepos_index->set.size() != mp->filepos.size()) {
    mp->filepos_index = std::make_unique<filepos_set>();
    // If the set is now smaller than the vector, the vector holds duplicates. The two sizes could
    // not agree then, and keeping the set would mean a rebuild at each call.
    mp->filepos_index->set.insert(mp->filepos.begin(), mp->filepos.end());
    if (mp->filepos_index->set.size() != mp->filepos.size()) {
      // Duplicates were pushed directly; fall back to a linear check.
      if (std::find(mp->filepos.begin(), mp->filepos.end(), pos) == mp->filepos.end())
        mp->filepos.push_back(pos);
      mp->filepos_index.reset();
      return;
    }
  }
  // The set and the vector grow together, which keeps their sizes equal for the staleness test
  // above. That test does not notice an edit that keeps the count; such an edit needs
  // message_filepos_changed.
  if (mp->filepos_index->set.insert(pos).second) mp->filepos.push_back(std::move(pos));
}

std::vector<std::string> message_msgstr_forms(const message *mp) {
  std::vector<std::string> forms;
  const std::string &s = mp->msgstr;
  // "a\0b\0" gives "a" and "b", since the closing NUL starts no further form, while "a\0\0" gives
  // "a" and an empty form. An empty msgstr gives no forms.
  size_t start = 0;
  while (start < s.size()) {
    size_t end = s.find('\0', start);
    if (end == std::string::npos) end = s.size();
    forms.emplace_back(s, start, end - start);
    start = end + 1;
  }
  return forms;
}

// ----------------------------------------------------------------------------
// Message lists.

message_list *message_list_alloc(bool use_hashtable) {
  message_list *mlp = new message_list;
  mlp->use_hashtable = use_hashtable;
  if (use_hashtable) mlp->index = std::make_unique<message_list_index>();
  return mlp;
}

void message_list_reserve(message_list *mlp, size_t count) {
  mlp->items.reserve(count);
  if (mlp->index) mlp->index->reserve(count);
}

void message_list_free(message_list *mlp, int free_level) {
  if (mlp == nullptr) return;
  // Any other level leaves the messages alone, for when another list still points to them, as
  // after message_list_copy with a nonzero copy_level.
  if (free_level == 0)
    for (message *mp : mlp->items) message_free(mp);
  delete mlp;
}

void message_list_append(message_list *mlp, message *mp) {
  mlp->items.push_back(mp);
  if (mlp->index) index_add_later(mlp->index.get(), mp);
}

// HASH must be what message_key_hash gives for MP's key, and the same holds for the search that
// takes a hash. With another value the entry lands in the wrong run of slots and searches miss it.
void message_list_append(message_list *mlp, message *mp, uint64_t hash) {
  mlp->items.push_back(mp);
  if (mlp->index) {
    bool inserted;
    message_list_index::slot *s = mlp->index->insert(mp, hash, &inserted);
    if (!inserted && index_prefers_later(s->mp, mp)) s->mp = mp;
  }
}

uint64_t message_key_hash(const std::optional<std::string> &msgctxt, const std::string &msgid) {
  return msgctxt ? key_hash(msgctxt->data(), msgctxt->size(), msgid.data(), msgid.size())
                 : key_hash(nullptr, 0, msgid.data(), msgid.size());
}

uint64_t message_key_hash(const message *mp) { return key_hash(mp); }

void message_list_prepend(message_list *mlp, message *mp) {
  mlp->items.insert(mlp->items.begin(), mp);
  if (mlp->index) {
    bool inserted;
    message_list_index::slot *s = mlp->index->insert(mp, &inserted);
    // MP now stands first, so it takes the slot over unless it is obsolete and the indexed message
    // is live. The arguments are swapped compared with appending because the indexed message is
    // the later one here.
    if (!inserted && !index_prefers_later(mp, s->mp)) s->mp = mp;
  }
}

void message_list_insert_at(message_list *mlp, size_t n, message *mp) {
  if (n > mlp->items.size()) n = mlp->items.size();
  mlp->items.insert(mlp->items.begin() + n, mp);
  if (mlp->index) {
    bool inserted;
    message_list_index::slot *s = mlp->index->insert(mp, &inserted);
    if (!inserted) {
      // Which of two equal keys is indexed depends on their order in the list, so the first n
      // items are scanned for the indexed message. This cost arises just for duplicate keys.
      bool indexed_before = false;
      for (size_t i = 0; i < n; i++)
        if (mlp->items[i] == s->mp) indexed_before = true;
      if (indexed_before ? index_prefers_later(s->mp, mp) : !index_prefers_later(mp, s->mp))
        s->mp = mp;
    }
  }
}

void message_list_delete_nth(message_list *mlp, size_t n) {
  if (n >= mlp->items.size()) return;
  message *mp = mlp->items[n];
  mlp->items.erase(mlp->items.begin() + n);
  if (mlp->index) {
    // If the slot points to another message with this key, that one remains the right answer and
    // the index needs no change.
    message_list_index::slot *s = mlp->index->find(mp, key_hash(mp));
    if (s != nullptr && s->mp == mp) {
      // Another message with the same key may remain.
      message *next = nullptr;
      // mp has already left items, so it cannot be chosen again. An obsolete match is held until
      // the first live one replaces it and ends the search, which gives the same choice as
      // appending the remaining messages in order.
      for (message *other : mlp->items)
        if (same_key(mp, other) && (next == nullptr || index_prefers_later(next, other))) {
          next = other;
          if (!next->obsolete) break;
        }
      if (next)
        s->mp = next;
      else
        mlp->index->erase(s);
    }
  }
  // This comes last because the lookups above read mp's strings. Pointers to the message held
  // elsewhere are invalid from here on.
  message_free(mp);
}

static void rebuild_index(message_list *mlp) {
  if (!mlp->use_hashtable) return;
  mlp->index = std::make_unique<message_list_index>();
  mlp->index->reserve(mlp->items.size());
  for (message *mp : mlp->items) index_add_later(mlp->index.get(), mp);
}

void message_list_remove_if_not(message_list *mlp,
                                const std::function<bool(const message *)> &predicate) {
  size_t j = 0;
  bool removed = false;
  // Kept messages slide forward over the gaps, so their order stays the same. Dropped ones are
  // taken out of the list but not freed.
  for (size_t i = 0; i < mlp->items.size(); i++) {
    if (predicate(mlp->items[i]))
      mlp->items[j++] = mlp->items[i];
    else
      removed = true;
  }
  mlp->items.resize(j);
  // The index may still point to dropped messages, or to one of several duplicates that is now
  // gone, so it is built afresh.
  if (removed) rebuild_index(mlp);
}

// For callers that changed a msgctxt or msgid in place. Three messages with two distinct keys give
// an index of size 2 against a list of 3, hence true; duplicates from before the change count too.
// Without an index the answer is false and nothing is checked.
bool message_list_msgids_changed(message_list *mlp) {
  if (!mlp->use_hashtable) return false;
  rebuild_index(mlp);
  // Report whether two messages now share a key.
  return mlp->index->size() != mlp->items.size();
}

message *message_list_search(const message_list *mlp, const char *msgctxt, const char *msgid) {
  if (mlp == nullptr || msgid == nullptr) return nullptr;
  size_t ctxt_len = msgctxt ? strlen(msgctxt) : 0;
  size_t id_len = strlen(msgid);
  if (mlp->index) {
    message_list_index::slot *s = mlp->index->find(key_hash(msgctxt, ctxt_len, msgid, id_len),
                                                   msgctxt, ctxt_len, msgid, id_len);
    return s ? s->mp : nullptr;
  }
  message *found = nullptr;
  for (message *mp : mlp->items) {
    if (mp->msgid.size() != id_len || memcmp(mp->msgid.data(), msgid, id_len) != 0) continue;
    if (msgctxt == nullptr ? !mp->msgctxt
                           : (mp->msgctxt && mp->msgctxt->size() == ctxt_len &&
                              memcmp(mp->msgctxt->data(), msgctxt, ctxt_len) == 0)) {
      // A live match ends the scan at once; an obsolete one is returned only when the whole list
      // has no live match. This is the same choice the index makes.
      if (!mp->obsolete) return mp;
      if (found == nullptr) found = mp;
    }
  }
  return found;
}

message *message_list_search(const message_list *mlp, const std::optional<std::string> &msgctxt,
                             const std::string &msgid) {
  if (mlp == nullptr) return nullptr;
  return message_list_search(mlp, msgctxt, msgid,
                             mlp->index ? message_key_hash(msgctxt, msgid) : 0);
}

message *message_list_search(const message_list *mlp, const std::optional<std::string> &msgctxt,
                             const std::string &msgid, uint64_t hash) {
  if (mlp == nullptr) return nullptr;
  if (mlp->index) {
    const char *c = msgctxt ? msgctxt->data() : nullptr;
    size_t cl = msgctxt ? msgctxt->size() : 0;
    message_list_index::slot *s = mlp->index->find(hash, c, cl, msgid.data(), msgid.size());
    return s ? s->mp : nullptr;
  }
  message *found = nullptr;
  for (message *mp : mlp->items)
    if (mp->msgid == msgid && mp->msgctxt == msgctxt) {
      if (!mp->obsolete) return mp;
      if (found == nullptr) found = mp;
    }
  return found;
}

// With a copy_level other than 0 both lists point to the same messages, so only one of them may be
// freed with free_level 0. Going through message_list_append also fills the copy's index.
message_list *message_list_copy(const message_list *mlp, int copy_level) {
  message_list *result = message_list_alloc(mlp->use_hashtable);
  result->items.reserve(mlp->items.size());
  for (message *mp : mlp->items)
    message_list_append(result, copy_level == 0 ? message_copy(mp) : mp);
  return result;
}

// ----------------------------------------------------------------------------
// Lists of message lists.

message_list_list *message_list_list_alloc() { return new message_list_list; }

// free_level 0: lists and messages; 1: the lists; 2: only this container.
void message_list_list_free(message_list_list *mllp, int free_level) {
  if (mllp == nullptr) return;
  if (free_level < 2)
    for (message_list *mlp : mllp->items) message_list_free(mlp, free_level == 0 ? 0 : 1);
  delete mllp;
}

void message_list_list_append(message_list_list *mllp, message_list *mlp) {
  mllp->items.push_back(mlp);
}

void message_list_list_append_list(message_list_list *mllp, const message_list_list *other) {
  if (other == nullptr) return;
  // Copy first: other may be mllp itself.
  std::vector<message_list *> add = other->items;
  mllp->items.insert(mllp->items.end(), add.begin(), add.end());
}

message *message_list_list_search(const message_list_list *mllp,
                                  const std::optional<std::string> &msgctxt,
                                  const std::string &msgid) {
  // Prefer a translated match; else the first match at all.
  message *found = nullptr;
  for (message_list *mlp : mllp->items) {
    if (mlp == nullptr) continue;
    message *mp = message_list_search(mlp, msgctxt, msgid);
    if (mp == nullptr) continue;
    if (!mp->msgstr.empty() && mp->msgstr[0] != '\0') return mp;
    if (found == nullptr) found = mp;
  }
  return found;
}

// ----------------------------------------------------------------------------
// Domains.

msgdomain *msgdomain_alloc(const std::string &domain, bool use_hashtable) {
  msgdomain *mdp = new msgdomain;
  mdp->domain_name = domain;
  mdp->messages = message_list_alloc(use_hashtable);
  return mdp;
}

void msgdomain_free(msgdomain *mdp) {
  if (mdp == nullptr) return;
  message_list_free(mdp->messages, 0);
  delete mdp;
}

msgdomain_list *msgdomain_list_alloc(bool use_hashtable) {
  msgdomain_list *mdlp = new msgdomain_list;
  mdlp->use_hashtable = use_hashtable;
  mdlp->items.push_back(msgdomain_alloc(MESSAGE_DOMAIN_DEFAULT, use_hashtable));
  return mdlp;
}

void msgdomain_list_free(msgdomain_list *mdlp) {
  if (mdlp == nullptr) return;
  for (msgdomain *mdp : mdlp->items) msgdomain_free(mdp);
  delete mdlp;
}

void msgdomain_list_append(msgdomain_list *mdlp, msgdomain *mdp) { mdlp->items.push_back(mdp); }

void msgdomain_list_append_list(msgdomain_list *mdlp, msgdomain_list *other) {
  // Appending a list to itself would grow the vector while the loop walks over it, and then clear
  // it.
  if (other == nullptr || other == mdlp) return;
  for (msgdomain *mdp : other->items) msgdomain_list_append(mdlp, mdp);
  // The domains now belong to mdlp; emptying other lets it be freed without freeing them.
  other->items.clear();
}

message_list *msgdomain_list_sublist(msgdomain_list *mdlp, const std::string &domain, bool create) {
  for (msgdomain *mdp : mdlp->items)
    if (mdp->domain_name == domain) return mdp->messages;
  if (!create) return nullptr;
  msgdomain *mdp = msgdomain_alloc(domain, mdlp->use_hashtable);
  msgdomain_list_append(mdlp, mdp);
  return mdp->messages;
}

msgdomain_list *msgdomain_list_copy(const msgdomain_list *mdlp, int copy_level) {
  // msgdomain_list_alloc is not used, as it would put a default domain in front of the copied
  // ones. With a nonzero copy_level the messages are shared, so the two lists must not both go to
  // msgdomain_list_free, which deletes messages.
  msgdomain_list *result = new msgdomain_list;
  result->encoding = mdlp->encoding;
  result->use_hashtable = mdlp->use_hashtable;
  for (msgdomain *mdp : mdlp->items) {
    msgdomain *copy = new msgdomain;
    copy->domain_name = mdp->domain_name;
    copy->messages = message_list_copy(mdp->messages, copy_level);
    result->items.push_back(copy);
  }
  return result;
}

// ----------------------------------------------------------------------------
// Header fields.

// The field name without a trailing colon.
static std::string field_name(const char *field) {
  std::string name = field ? field : "";
  if (!name.empty() && name.back() == ':') name.pop_back();
  return name;
}

// Offset of the line that starts with NAME ':', or npos.
static size_t find_field_line(const std::string &header, const std::string &name) {
  size_t line = 0;
  while (line < header.size()) {
    // The colon right after the name is part of the test, so that "Language" does not match the
    // line "Language-Team: ...". Names are matched at the start of a line and with their exact
    // case.
    if (header.compare(line, name.size(), name) == 0 && line + name.size() < header.size() &&
        header[line + name.size()] == ':')
      return line;
    size_t nl = header.find('\n', line);
    if (nl == std::string::npos) break;
    line = nl + 1;
  }
  return std::string::npos;
}

static std::optional<std::string> get_field(const std::string &header, const std::string &name) {
  size_t line = find_field_line(header, name);
  if (line == std::string::npos) return std::nullopt;
  // In "Language: de" the name takes 8 bytes, so v is 9, just behind the colon, and 10 once the
  // space is skipped; the result is "de". One space is dropped; further ones belong to the value.
  size_t v = line + name.size() + 1;
  if (v < header.size() && header[v] == ' ') v++;
  size_t end = header.find('\n', v);
  if (end == std::string::npos) end = header.size();
  return header.substr(v, end - v);
}

std::optional<std::string> message_header_field(const message *header, const char *field) {
  if (header == nullptr) return std::nullopt;
  // Only the first form counts: the header text ends at its NUL.
  std::string text(header->msgstr.c_str());
  return get_field(text, field_name(field));
}

std::string header_set_field(const std::string &header, const char *field, const char *value) {
  std::string name = field_name(field);
  size_t line = find_field_line(header, name);
  if (line != std::string::npos) {
    size_t v = line + name.size() + 1;
    if (v < header.size() && header[v] == ' ') v++;
    size_t end = header.find('\n', v);
    // The part up to the old value stays as it was, with or without a space after the colon. The
    // rest is taken from the old newline on, so the following lines are unchanged.
    std::string result = header.substr(0, v);
    result += value;
    if (end == std::string::npos)
      result += '\n';
    else
      result.append(header, end, std::string::npos);
    return result;
  }
  std::string result = header;
  if (!result.empty() && result.back() != '\n') result += '\n';
  result += name;
  result += ": ";
  result += value;
  result += '\n';
  return result;
}

std::string header_remove_field(const std::string &header, const char *field) {
  std::string name = field_name(field);
  size_t line = find_field_line(header, name);
  if (line == std::string::npos) return header;
  size_t end = header.find('\n', line);
  std::string result = header.substr(0, line);
  // The line goes together with its newline. If it was the unterminated last line, nothing follows
  // to append. Just the first line with this name is removed.
  if (end != std::string::npos) result.append(header, end + 1, std::string::npos);
  return result;
}

// The usual order of header fields; a missing field is inserted after the
// nearest field that precedes it in this order, so that e.g. "Language"
// lands after "Language-Team" rather than at the end.
static const char *const known_fields[] = {"Project-Id-Version", "Report-Msgid-Bugs-To",
                                           "POT-Creation-Date",  "PO-Revision-Date",
                                           "Last-Translator",    "Language-Team",
                                           "Language",           "MIME-Version",
                                           "Content-Type",       "Content-Transfer-Encoding",
                                           "Plural-Forms"};

static std::string header_put_field_ordered(const std::string &header, const std::string &name,
                                            const char *value) {
  if (find_field_line(header, name) != std::string::npos)
    return header_set_field(header, name.c_str(), value);
  // k stays -1 for a field outside known_fields, which then goes to the end through
  // header_set_field.
  int k = -1;
  for (int i = 0; i < (int)(sizeof known_fields / sizeof known_fields[0]); i++)
    if (name == known_fields[i]) k = i;
  if (k >= 0) {
    // "Language" is entry 6, so "Language-Team" (5) is tried first, then "Last-Translator" (4),
    // and so on back to the start of the table.
    for (int i = k - 1; i >= 0; i--) {
      size_t line = find_field_line(header, known_fields[i]);
      if (line == std::string::npos) continue;
      size_t end = header.find('\n', line);
      std::string result;
      if (end == std::string::npos) {
        result = header + '\n';
        end = result.size();
      } else {
        result = header;
        end = end + 1;
      }
      result.insert(end, name + ": " + value + "\n");
      return result;
    }
    // Nothing precedes it: put it before the first known field that follows.
    for (size_t i = k + 1; i < sizeof known_fields / sizeof known_fields[0]; i++) {
      size_t line = find_field_line(header, known_fields[i]);
      if (line == std::string::npos) continue;
      std::string result = header;
      result.insert(line, name + ": " + value + "\n");
      return result;
    }
  }
  return header_set_field(header, name.c_str(), value);
}

void msgdomain_list_set_header_field(msgdomain_list *mdlp, const char *field, const char *value) {
  std::string name = field_name(field);
  for (msgdomain *mdp : mdlp->items) {
    for (message *mp : mdp->messages->items) {
      if (!mp->is_header() || mp->obsolete) continue;
      std::string first(mp->msgstr.c_str());
      size_t rest = first.size() < mp->msgstr.size() ? first.size() : mp->msgstr.size();
      // tail starts at the NUL that ends the first form and holds any further forms, so they are
      // put back unchanged. If msgstr has no NUL, tail is empty and one is added to end the header
      // text.
      std::string tail = mp->msgstr.substr(rest);
      std::string updated = header_put_field_ordered(first, name, value);
      if (tail.empty()) tail = std::string(1, '\0');
      mp->msgstr = updated + tail;
      break;
    }
  }
}

// ----------------------------------------------------------------------------
// Whole-catalog operations.

static bool string_lists_equal(const string_list &a, const string_list &b) {
  return a.items == b.items;
}

static bool msgstr_equal(const message *a, const message *b, bool header_ignore_potcdate) {
  if (!header_ignore_potcdate) return a->msgstr == b->msgstr;
  std::string sa = a->msgstr, sb = b->msgstr;
  // Compare the header texts without their POT-Creation-Date lines.
  auto strip = [](const std::string &s) {
    std::string first(s.c_str());
    std::string tail = s.substr(first.size());
    return header_remove_field(first, "POT-Creation-Date") + tail;
  };
  return strip(sa) == strip(sb);
}

static bool message_equal(const message *a, const message *b, bool ignore_potcdate) {
  if (a->msgctxt != b->msgctxt || a->msgid != b->msgid || a->msgid_plural != b->msgid_plural)
    return false;
  if (!msgstr_equal(a, b, ignore_potcdate && a->is_header())) return false;
  if (!string_lists_equal(a->comment, b->comment) ||
      !string_lists_equal(a->comment_dot, b->comment_dot))
    return false;
  // References must agree in order as well as in content. The position pos is not part of the
  // comparison, so an entry that merely moved within its file still counts as equal.
  if (a->filepos != b->filepos) return false;
  if (a->is_fuzzy != b->is_fuzzy) return false;
  for (int i = 0; i < NFORMATS; i++)
    if (a->is_format[i] != b->is_format[i]) return false;
  if (a->range.min != b->range.min || a->range.max != b->range.max) return false;
  if (a->do_wrap != b->do_wrap) return false;
  if (a->prev_msgctxt != b->prev_msgctxt || a->prev_msgid != b->prev_msgid ||
      a->prev_msgid_plural != b->prev_msgid_plural)
    return false;
  return a->obsolete == b->obsolete;
}

bool msgdomain_list_equal(const msgdomain_list *a, const msgdomain_list *b, bool ignore_potcdate) {
  if (a->items.size() != b->items.size()) return false;
  for (size_t i = 0; i < a->items.size(); i++) {
    const msgdomain *da = a->items[i], *db = b->items[i];
    if (da->domain_name != db->domain_name) return false;
    const message_list *la = da->messages, *lb = db->messages;
    if (la->items.size() != lb->items.size()) return false;
    // Messages are compared position by position, so the same messages in another order make the
    // lists unequal. The encoding is not compared.
    for (size_t j = 0; j < la->items.size(); j++)
      if (!message_equal(la->items[j], lb->items[j], ignore_potcdate)) return false;
  }
  return true;
}

static bool msgstr_untranslated(const message *mp) {
  for (char c : mp->msgstr)
    if (c != '\0') return false;
  return true;
}

msgdomain_list *msgdomain_list_english(msgdomain_list *mdlp) {
  for (msgdomain *mdp : mdlp->items)
    for (message *mp : mdp->messages->items) {
      if (mp->is_header() || !msgstr_untranslated(mp)) continue;
      if (mp->msgid_plural) {
        // As many forms as the message already had room for, at least two.
        size_t nforms = std::count(mp->msgstr.begin(), mp->msgstr.end(), '\0');
        if (nforms < 2) nforms = 2;
        // With msgid "file", plural "files" and a msgstr of three NULs, the result is
        // "file\0files\0files\0": the singular for form 0 and the plural for the others.
        std::string s = mp->msgid;
        s += '\0';
        for (size_t k = 1; k < nforms; k++) {
          s += *mp->msgid_plural;
          s += '\0';
        }
        mp->msgstr = std::move(s);
      } else {
        mp->msgstr = mp->msgid;
        mp->msgstr += '\0';
      }
    }
  return mdlp;
}

// Sorting keeps the header entry first; the rest is sorted stably.
static void sort_list(message_list *mlp,
                      const std::function<bool(const message *, const message *)> &less) {
  auto begin = mlp->items.begin();
  // The header is kept out of the sort only when it already stands first and is live; elsewhere it
  // is sorted like other messages.
  if (begin != mlp->items.end() && (*begin)->is_header() && !(*begin)->obsolete) ++begin;
  std::stable_sort(begin, mlp->items.end(), less);
  // Which of two equal keys comes first may have changed.
  if (mlp->index) rebuild_index(mlp);
}

static int compare_by_msgid(const message *a, const message *b) {
  int c = a->msgid.compare(b->msgid);
  if (c != 0) return c;
  if (!a->msgctxt) return b->msgctxt ? -1 : 0;
  if (!b->msgctxt) return 1;
  return a->msgctxt->compare(*b->msgctxt);
}

void msgdomain_list_sort_by_msgid(msgdomain_list *mdlp) {
  for (msgdomain *mdp : mdlp->items)
    sort_list(mdp->messages,
              [](const message *a, const message *b) { return compare_by_msgid(a, b) < 0; });
}

void msgdomain_list_sort_by_filepos(msgdomain_list *mdlp) {
  for (msgdomain *mdp : mdlp->items) {
    // Each message sorts by its smallest source reference.
    std::unordered_map<const message *, const source_position *> first;
    for (const message *mp : mdp->messages->items) {
      const source_position *best = nullptr;
      for (const source_position &p : mp->filepos) {
        if (best == nullptr || p.file_name < best->file_name ||
            (p.file_name == best->file_name && p.line_number < best->line_number))
          best = &p;
      }
      // Null stands for a message without references. The stored pointers stay valid during the
      // sort, since it moves message pointers and leaves the filepos vectors where they are.
      first[mp] = best;
    }
    sort_list(mdp->messages, [&first](const message *a, const message *b) {
      const source_position *pa = first[a], *pb = first[b];
      // Messages without references come first.
      if (pa == nullptr || pb == nullptr) {
        // When just one is null, that message comes first; when both are, the msgid decides. Two
        // messages without references must not each come before the other, as std::stable_sort
        // needs a strict order.
        if (pa != pb) return pa == nullptr;
        return compare_by_msgid(a, b) < 0;
      }
      int c = pa->file_name.compare(pb->file_name);
      if (c != 0) return c < 0;
      if (pa->line_number != pb->line_number) return pa->line_number < pb->line_number;
      return compare_by_msgid(a, b) < 0;
    });
  }
}

// Needed after an edit that leaves the number of references the same, which the size test in
// message_comment_filepos cannot see. The next call there builds the set again if the message has
// eight or more references.
void message_filepos_changed(message *mp) { mp->filepos_index.reset(); }
