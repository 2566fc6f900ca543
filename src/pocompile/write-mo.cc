#include "libmoro/mo-format.h"
#include "src/pocompile/write-mo.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <unistd.h>
#include <error.h>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "lib/closeout.h"
#include "lib/hash.h"
#include "lib/replace-file.h"
#include "libmoro/libmoro.h"
#include "libmoro/mo-file.h"
#include "libtralatosrc/format.h"
#include "src/pocompile/hash-string.h"
#include "src/pocompile/populated-alloc.h"

size_t alignment = 1;
bool byteswap = false;
bool no_hash_table = false;

namespace {

// A static string in the file's order: its key (context, EOT, msgid) and
// the message.  The key is the msgid itself when there is no context (no
// copy per message); it is always followed by a NUL.  The strings are laid
// out from these records in order, the messages being all over memory.
struct static_record {
  std::string_view key;  // without the NUL
  const char *plural;    // followed by its NUL; null without a plural
  uint64_t plural_len;   // with its NUL; 0 without a plural
  const char *msgstr;
  uint64_t msgstr_len;
  uint32_t hash;
};

// What the sort moves: 24 bytes of the key as three numbers that order as
// the bytes do, and the message.  Most keys are told apart by their first
// 24 bytes without touching the strings, which are all over memory (16
// were not enough for messages that start alike, "Could not open ...");
// keys that share them are told apart by the next 24, and so on.
constexpr size_t prefix_words = 3;
constexpr size_t prefix_bytes = 8 * prefix_words;
struct sort_item {
  uint64_t prefix[prefix_words];
  uint32_t index;  // into the messages
};

// Eight bytes of KEY from FROM on as a number that orders as the bytes do.
// A key shorter than that is padded with zeros, which sort before any byte
// a key may hold.
uint64_t key_prefix(std::string_view key, size_t from) {
  if (from + 8 <= key.size()) {
    uint64_t w;
    memcpy(&w, key.data() + from, 8);
    return __builtin_bswap64(w);
  }
  uint64_t p = 0;
  for (size_t i = from; i < from + 8; i++)
    p = (p << 8) | (i < key.size() ? (unsigned char)key[i] : 0);
  return p;
}

// A lambda, not a function: the sort inlines it.
constexpr auto prefix_less = [](const sort_item &a, const sort_item &b) {
  if (a.prefix[0] != b.prefix[0]) return a.prefix[0] < b.prefix[0];
  if (a.prefix[1] != b.prefix[1]) return a.prefix[1] < b.prefix[1];
  return a.prefix[2] < b.prefix[2];
};
bool same_prefix(const sort_item &a, const sort_item &b) {
  return a.prefix[0] == b.prefix[0] && a.prefix[1] == b.prefix[1] && a.prefix[2] == b.prefix[2];
}
void fill_prefix(sort_item *it, std::string_view key, size_t from) {
  for (size_t w = 0; w < prefix_words; w++) it->prefix[w] = key_prefix(key, from + 8 * w);
}

// Sorts ITEMS by their keys as byte strings (keys hold no NUL, so that is
// the order of strcmp), identical keys in the catalog's order.  Runs that
// share the bytes compared so far are sorted again by the next 24: every
// key of such a run is read once per round instead of once per comparison.
constexpr size_t threaded_sort_minimum = 16384;
void sort_keys(sort_item *items, size_t n, const std::vector<mo_message> &msgs) {
  // First into buckets by the keys' first two bytes, then each bucket by
  // comparisons: fewer of them, each on a bucket that fits in the cache.
  constexpr size_t buckets = 65536;
  if (n >= 4096) {
    std::vector<uint32_t> starts(buckets + 1, 0);
    for (size_t i = 0; i < n; i++) starts[(items[i].prefix[0] >> 48) + 1]++;
    for (size_t b = 0; b < buckets; b++) starts[b + 1] += starts[b];
    populated_vector<sort_item> spread(n);
    std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
    for (size_t i = 0; i < n; i++) spread[next[items[i].prefix[0] >> 48]++] = items[i];
    std::copy(spread.begin(), spread.end(), items);
    // The buckets are independent: with enough keys, a second thread sorts
    // the buckets of the first half of the items.
    auto sort_buckets = [&](size_t from, size_t to) {
      for (size_t b = from; b < to; b++)
        if (starts[b + 1] - starts[b] > 1)
          std::sort(items + starts[b], items + starts[b + 1], prefix_less);
    };
    size_t middle =
        size_t(std::lower_bound(starts.begin(), starts.end(), uint32_t(n / 2)) - starts.begin());
    if (middle > buckets) middle = buckets;
    std::thread helper;
    if (n >= threaded_sort_minimum) {
      try {
        helper = std::thread(sort_buckets, size_t(0), middle);
      } catch (const std::system_error &) {
        // No thread to be had: both halves are sorted here.
      }
    }
    if (!helper.joinable()) sort_buckets(0, middle);
    sort_buckets(middle, buckets);
    if (helper.joinable()) helper.join();
  } else {
    std::sort(items, items + n, prefix_less);
  }
  // Round by round, 24 bytes further each time: the items of all the
  // runs of a round are read in one walk, so that the fetches of their
  // messages and keys run ahead across runs (most runs hold a few keys).
  // No round nests in another: a long run of keys that share kilobytes of
  // text takes rounds, not frames.
  struct run {
    size_t begin, end;
  };
  std::vector<run> runs, next_runs;
  auto add_ties = [&](size_t begin, size_t end, std::vector<run> *to) {
    for (size_t i = begin; i < end;) {
      size_t j = i + 1;
      while (j < end && same_prefix(items[i], items[j])) j++;
      if (j - i > 1) to->push_back(run{i, j});
      i = j;
    }
  };
  add_ties(0, n, &runs);
  std::vector<uint32_t> at;  // the items of the round's runs
  for (size_t depth = prefix_bytes; !runs.empty(); depth += prefix_bytes) {
    at.clear();
    for (const run &r : runs)
      for (size_t i = r.begin; i < r.end; i++) at.push_back(uint32_t(i));
    // The message record first, its key's bytes once the record is in.
    constexpr size_t record_ahead = 16, key_ahead = 8;
    for (size_t k = 0; k < at.size(); k++) {
      if (k + record_ahead < at.size())
        __builtin_prefetch(&msgs[items[at[k + record_ahead]].index]);
      if (k + key_ahead < at.size())
        __builtin_prefetch(msgs[items[at[k + key_ahead]].index].key.data() + depth);
      sort_item &it = items[at[k]];
      std::string_view key = msgs[it.index].key;
      fill_prefix(&it, key, depth);
    }
    next_runs.clear();
    for (const run &r : runs) {
      bool more = false;  // a key goes on past the bytes compared so far
      for (size_t i = r.begin; i < r.end && !more; i++)
        more = msgs[items[i].index].key.size() > depth;
      if (!more) {
        // Identical keys (a context holding EOT can join into the key of
        // another message): the catalog's order.
        std::sort(items + r.begin, items + r.end,
                  [](const sort_item &x, const sort_item &y) { return x.index < y.index; });
        continue;
      }
      std::sort(items + r.begin, items + r.end, prefix_less);
      add_ties(r.begin, r.end, &next_runs);
    }
    runs.swap(next_runs);
  }
}

struct segment {
  uint64_t size;
  uint32_t ref;
};

// One side (original or translation) of a system-dependent string.
struct sysdep_descriptor {
  std::vector<segment> segments;
  std::string static_data;
};

struct sysdep_record {
  sysdep_descriptor original;
  sysdep_descriptor translation;
};

struct layout_error {};

uint64_t align_up(uint64_t pos) {
  uint64_t a = alignment;
  uint64_t r = pos % a;
  return r == 0 ? pos : pos + (a - r);
}

// Any offset or length of the file must fit in a word.
uint32_t checked_word(uint64_t v) {
  if (v > UINT32_MAX)
    error(EXIT_FAILURE, 0,
          _("the MO file would be larger than 4 GiB; its offsets do not fit in 32 bits"));
  return uint32_t(v);
}

// Builds the file image in memory, in one pass: every offset is checked as
// it is written, so a catalog too large for the format stops the run before
// any file is touched.
struct image_writer {
  std::string out;
  uint64_t pos = 0;
  // Once set, the image goes to this descriptor in chunks of a reused
  // buffer instead of being held whole: fresh pages for a copy of the
  // whole file cost more than writing it.
  int fd = -1;
  int write_errno = 0;  // of the first write that failed
  static constexpr size_t chunk = size_t(1) << 20;
  // A full chunk is written on a thread of its own while the next one is
  // filled: the kernel's copying into the file's pages then overlaps the
  // layout instead of following it.
  std::string flying;
  std::future<void> in_flight;
  void write_all(const std::string &buf) {
    const char *p = buf.data();
    size_t left = buf.size();
    while (left > 0 && write_errno == 0) {
      ssize_t n = write(fd, p, left);
      if (n < 0) {
        if (errno != EINTR) write_errno = errno;
        continue;
      }
      p += n;
      left -= size_t(n);
    }
  }
  void wait() {
    if (in_flight.valid()) in_flight.get();
  }
  // Writes what is left, once the chunk under way is written.
  void flush() {
    wait();
    write_all(out);
    out.clear();
  }
  void flush_behind() {
    wait();
    flying.swap(out);
    out.clear();
    out.reserve(chunk + 4096);
    try {
      in_flight = std::async(std::launch::async, [this] { write_all(flying); });
    } catch (const std::system_error &) {
      write_all(flying);  // no thread to be had
    }
  }
  void stream_to(int descriptor) {
    fd = descriptor;
    flush_behind();
  }
  ~image_writer() { wait(); }
  void word(uint64_t v) {
    uint32_t w = checked_word(v);
    if (byteswap) w = (w >> 24) | ((w >> 8) & 0xff00) | ((w << 8) & 0xff0000) | (w << 24);
    bytes(reinterpret_cast<const char *>(&w), 4);
  }
  // A table of words at once, in the file's byte order (the table is
  // swapped in place when the order is the other one).
  void words(uint32_t *v, size_t count) {
    if (byteswap)
      for (size_t i = 0; i < count; i++) v[i] = __builtin_bswap32(v[i]);
    bytes(reinterpret_cast<const char *>(v), 4 * count);
  }
  void pad_to(uint64_t target) {
    if (pos < target) {
      out.append(size_t(target - pos), '\0');
      pos = target;
    }
  }
  void bytes(const char *p, size_t n) {
    out.append(p, n);
    pos += n;
    if (fd >= 0 && out.size() >= chunk) flush_behind();
  }
};

// The segment name of a piece: "<PRId64>" -> "PRId64".
std::string segment_name(const char *piece, size_t len) {
  if (len > 1 && piece[0] == '<' && piece[len - 1] == '>') return std::string(piece + 1, len - 2);
  return std::string(piece, len);
}

// The pieces of a string as absolute intervals (shifted by BASE).
void pieces_of(const char *s, bool translated, size_t base, std::vector<sysdep_interval> *out) {
  // A piece is a directive's 'I' flag or its "<NAME>": without either
  // after the first '%' the string has none, and most strings are settled
  // here without parsing their directives.
  const char *percent = strchr(s, '%');
  if (percent == nullptr || strpbrk(percent, "<I") == nullptr) return;
  std::vector<sysdep_interval> iv;
  get_sysdep_c_format_directives(s, translated, &iv);
  for (const sysdep_interval &i : iv) out->push_back({i.startpos + base, i.endpos + base});
}

uint32_t segment_ref(std::vector<std::string> *names, const std::string &name) {
  for (size_t i = 0; i < names->size(); i++)
    if ((*names)[i] == name) return uint32_t(i);
  names->push_back(name);
  return uint32_t(names->size() - 1);
}

// Cuts BYTES (LEN bytes) at the pieces into segments.
sysdep_descriptor make_descriptor(const char *bytes, size_t len,
                                  const std::vector<sysdep_interval> &pieces,
                                  std::vector<std::string> *names) {
  sysdep_descriptor d;
  size_t last = 0;
  for (const sysdep_interval &p : pieces) {
    d.segments.push_back(
        {p.startpos - last,
         segment_ref(names, segment_name(bytes + p.startpos, p.endpos - p.startpos))});
    d.static_data.append(bytes + last, p.startpos - last);
    last = p.endpos;
  }
  d.segments.push_back({len - last, MO_SEGMENTS_END});
  d.static_data.append(bytes + last, len - last);
  return d;
}

}  // namespace

// Lays the file out into W; a layout whose offsets do not fit in 32 bits is
// a fatal error.  Once the layout is complete and checked, before its
// strings, START is called (when given): it may point W at a descriptor,
// or return false to stop.
static bool lay_out(const std::vector<mo_message> &msgs, image_writer &w,
                    const std::function<bool(image_writer &)> &start) {
  // The file's hash of every key, a byte loop that the format fixes: on a
  // second thread while the keys are sorted, when there are enough of them
  // to pay for one.  The keys are read in the catalog's order, which is
  // the order of memory.
  populated_vector<uint32_t> hashes(msgs.size());
  auto hash_all = [&] {
    moro::mo_hash_strings(
        msgs.size(), [&](size_t i) { return msgs[i].key; }, [&](size_t i) { return &hashes[i]; });
  };
  struct joined_thread {
    std::thread t;
    ~joined_thread() {
      if (t.joinable()) t.join();
    }
  } hasher;
  constexpr size_t threaded_hash_minimum = 16384;
  if (msgs.size() >= threaded_hash_minimum) {
    try {
      hasher.t = std::thread(hash_all);
    } catch (const std::system_error &) {
      // No thread to be had: the hashes are computed here, below.
    }
  }
  if (!hasher.t.joinable()) hash_all();

  populated_vector<sort_item> items;
  std::vector<sysdep_record> sysdeps;
  std::vector<std::string> segment_names;
  items.reserve(msgs.size());

  for (size_t i = 0; i < msgs.size(); i++) {
    const mo_message *mp = &msgs[i];
    std::string_view key = mp->key;
    std::vector<sysdep_interval> orig_pieces, trans_pieces;
    if (mp->c_family) {
      pieces_of(key.data() + mp->msgid_offset, false, mp->msgid_offset, &orig_pieces);
      size_t off = 0;
      std::string_view ms = mp->msgstr;
      while (off < ms.size()) {
        pieces_of(ms.data() + off, true, off, &trans_pieces);
        off += strlen(ms.data() + off) + 1;
      }
    }
    if (orig_pieces.empty() && trans_pieces.empty()) {
      sort_item it;
      it.index = uint32_t(i);
      fill_prefix(&it, key, 0);
      items.push_back(it);
      continue;
    }
    sysdep_record r;
    r.original = make_descriptor(key.data(), key.size() + 1, orig_pieces, &segment_names);
    if (mp->has_plural) {
      r.original.static_data.append(mp->msgid_plural);
      r.original.static_data.push_back('\0');
      r.original.segments.back().size += mp->msgid_plural.size() + 1;
    }
    r.translation =
        make_descriptor(mp->msgstr.data(), mp->msgstr.size(), trans_pieces, &segment_names);
    sysdeps.push_back(std::move(r));
  }

  sort_keys(items.data(), items.size(), msgs);
  if (hasher.t.joinable()) hasher.t.join();
  // The records in the file's order, fetched a few messages ahead.
  populated_vector<static_record> statics(items.size());
  constexpr size_t gather_ahead = 8;
  for (size_t j = 0; j < items.size(); j++) {
    if (j + gather_ahead < items.size()) __builtin_prefetch(&msgs[items[j + gather_ahead].index]);
    const mo_message &m = msgs[items[j].index];
    statics[j] = static_record{m.key,
                               m.has_plural ? m.msgid_plural.data() : nullptr,
                               m.has_plural ? m.msgid_plural.size() + 1 : 0,
                               m.msgstr.data(),
                               m.msgstr.size(),
                               hashes[items[j].index]};
  }
  populated_vector<sort_item>().swap(items);
  populated_vector<uint32_t>().swap(hashes);

  uint64_t n = statics.size();
  uint64_t m = sysdeps.size();
  uint64_t hash_size = 0;
  if (!(no_hash_table && m == 0)) {
    uint64_t count = n + m;
    hash_size = next_prime((unsigned long)(count * 4 / 3));
    if (hash_size < 3) hash_size = 3;
  }
  bool major1 = std::find(segment_names.begin(), segment_names.end(), "I") != segment_names.end();

  uint64_t header_size = m > 0 ? MO_HEADER_SIZE_SYSDEP : MO_HEADER_SIZE;
  uint64_t orig_tab_offset = header_size;
  uint64_t trans_tab_offset = orig_tab_offset + MO_STRING_ENTRY_SIZE * n;
  uint64_t hash_tab_offset = trans_tab_offset + MO_STRING_ENTRY_SIZE * n;
  uint64_t segments_offset = hash_tab_offset + MO_HASH_SLOT_SIZE * hash_size;
  uint64_t orig_sysdep_tab_offset =
      segments_offset + MO_SEGMENT_PAIR_SIZE * uint64_t(segment_names.size());
  uint64_t trans_sysdep_tab_offset = orig_sysdep_tab_offset + 4 * m;
  uint64_t descriptors_offset = trans_sysdep_tab_offset + 4 * m;
  uint64_t end_of_tables = m > 0 ? descriptors_offset : segments_offset;
  if (m > 0) {
    for (const sysdep_record &r : sysdeps)
      end_of_tables += 4 + 8 * uint64_t(r.original.segments.size()) + 4 +
                       8 * uint64_t(r.translation.segments.size());
  }

  // Header.
  w.word(MO_MAGIC);
  w.word((major1 ? 1u << 16 : 0u) | (m > 0 ? 1u : 0u));
  w.word(n);
  w.word(orig_tab_offset);
  w.word(trans_tab_offset);
  w.word(hash_size);
  w.word(hash_tab_offset);
  if (m > 0) {
    w.word(segment_names.size());
    w.word(segments_offset);
    w.word(m);
    w.word(orig_sysdep_tab_offset);
    w.word(trans_sysdep_tab_offset);
  }

  // The string tables.
  uint64_t pos = end_of_tables;
  populated_vector<uint64_t> orig_pos(n), trans_pos(n);
  {
    // Laid out in a table of words, written whole.
    populated_vector<uint32_t> table(2 * n);
    for (uint64_t j = 0; j < n; j++) {
      const static_record &r = statics[j];
      uint64_t plural_len = r.plural_len;
      pos = align_up(pos);
      orig_pos[j] = pos;
      table[2 * j] = checked_word(r.key.size() + plural_len);
      table[2 * j + 1] = checked_word(pos);
      pos += r.key.size() + 1 + plural_len;
    }
    w.words(table.data(), table.size());
    for (uint64_t j = 0; j < n; j++) {
      const static_record &r = statics[j];
      pos = align_up(pos);
      trans_pos[j] = pos;
      table[2 * j] = checked_word(r.msgstr_len - 1);
      table[2 * j + 1] = checked_word(pos);
      pos += r.msgstr_len;
    }
    w.words(table.data(), table.size());
  }

  // The hash table.
  if (hash_size > 0) {
    populated_vector<uint32_t> slots(hash_size, 0);
    // The first slot of each key is a miss into a table larger than the
    // cache at a million messages: fetched a few keys ahead.
    constexpr uint64_t slot_ahead = 16;
    for (uint64_t j = 0; j < n; j++) {
      if (j + slot_ahead < n) __builtin_prefetch(&slots[statics[j + slot_ahead].hash % hash_size]);
      uint32_t h = statics[j].hash;
      uint64_t idx = h % hash_size;
      if (slots[idx] != 0) {
        uint64_t incr = 1 + h % (hash_size - 2);
        do idx = idx >= hash_size - incr ? idx - (hash_size - incr) : idx + incr;
        while (slots[idx] != 0);
      }
      slots[idx] = uint32_t(j + 1);
    }
    w.words(slots.data(), slots.size());
  }

  // The system-dependent part.
  std::vector<uint64_t> name_pos(segment_names.size());
  std::vector<uint64_t> orig_static_pos(m), trans_static_pos(m);
  if (m > 0) {
    for (size_t i = 0; i < segment_names.size(); i++) {
      pos = align_up(pos);
      name_pos[i] = pos;
      w.word(segment_names[i].size() + 1);
      w.word(pos);
      pos += segment_names[i].size() + 1;
    }
    uint64_t d = descriptors_offset;
    std::vector<uint64_t> orig_desc(m), trans_desc(m);
    for (uint64_t i = 0; i < m; i++) {
      orig_desc[i] = d;
      d += 4 + 8 * uint64_t(sysdeps[i].original.segments.size());
    }
    for (uint64_t i = 0; i < m; i++) {
      trans_desc[i] = d;
      d += 4 + 8 * uint64_t(sysdeps[i].translation.segments.size());
    }
    for (uint64_t i = 0; i < m; i++) w.word(orig_desc[i]);
    for (uint64_t i = 0; i < m; i++) w.word(trans_desc[i]);
    auto write_descriptor = [&](const sysdep_descriptor &desc, uint64_t *static_pos) {
      pos = align_up(pos);
      *static_pos = pos;
      w.word(pos);
      for (const segment &s : desc.segments) {
        w.word(s.size);
        w.word(s.ref);
      }
      pos += desc.static_data.size();
    };
    for (uint64_t i = 0; i < m; i++) write_descriptor(sysdeps[i].original, &orig_static_pos[i]);
    for (uint64_t i = 0; i < m; i++) write_descriptor(sysdeps[i].translation, &trans_static_pos[i]);
  }
  checked_word(pos);
  if (start && !start(w)) return false;
  if (w.fd < 0) w.out.reserve(size_t(pos));

  // The string area.
  // The strings are read in the sorted order, all over memory: they are
  // fetched a few records ahead.
  // Far enough ahead for a fetch from memory to land, and the last line of
  // a string as well as its first (most strings cross a line).
  constexpr uint64_t ahead = 16;
  auto fetch = [](const char *p, size_t len) {
    __builtin_prefetch(p);
    __builtin_prefetch(p + len);
  };
  for (uint64_t j = 0; j < n; j++) {
    const static_record &r = statics[j];
    if (j + ahead < n) fetch(statics[j + ahead].key.data(), statics[j + ahead].key.size());
    w.pad_to(orig_pos[j]);
    w.bytes(r.key.data(), r.key.size() + 1);
    if (r.plural != nullptr) w.bytes(r.plural, r.plural_len);
  }
  for (uint64_t j = 0; j < n; j++) {
    if (j + ahead < n) fetch(statics[j + ahead].msgstr, statics[j + ahead].msgstr_len - 1);
    w.pad_to(trans_pos[j]);
    w.bytes(statics[j].msgstr, statics[j].msgstr_len);
  }
  for (size_t i = 0; i < segment_names.size(); i++) {
    w.pad_to(name_pos[i]);
    w.bytes(segment_names[i].c_str(), segment_names[i].size() + 1);
  }
  for (uint64_t i = 0; i < m; i++) {
    w.pad_to(orig_static_pos[i]);
    w.bytes(sysdeps[i].original.static_data.data(), sysdeps[i].original.static_data.size());
  }
  for (uint64_t i = 0; i < m; i++) {
    w.pad_to(trans_static_pos[i]);
    w.bytes(sysdeps[i].translation.static_data.data(), sysdeps[i].translation.static_data.size());
  }
  if (w.fd >= 0) w.flush();
  return true;
}

std::string build_mo_image(const std::vector<mo_message> &msgs) {
  image_writer w;
  lay_out(msgs, w, nullptr);
  return std::move(w.out);
}

// Views of MLP's messages for the layout; keys with a context are joined
// into KEYS, which must outlive the views.
static std::vector<mo_message> mo_messages_of(message_list *mlp, std::deque<std::string> *keys) {
  std::vector<mo_message> msgs;
  msgs.reserve(mlp->items.size());
  for (const message *mp : mlp->items) {
    mo_message m;
    m.key = mp->msgid;
    m.msgid_offset = 0;
    if (mp->msgctxt) {
      std::string &k = keys->emplace_back(*mp->msgctxt);
      k += MO_CONTEXT_SEPARATOR;
      k += mp->msgid;
      m.key = k;
      m.msgid_offset = mp->msgctxt->size() + 1;
    }
    m.has_plural = mp->msgid_plural.has_value();
    if (m.has_plural) m.msgid_plural = *mp->msgid_plural;
    m.msgstr = mp->msgstr;
    m.c_family =
        possible_format_p(mp->is_format[format_c]) || possible_format_p(mp->is_format[format_objc]);
    msgs.push_back(m);
  }
  return msgs;
}

void write_table(FILE *output_file, message_list *mlp) {
  std::deque<std::string> keys;
  std::string image = build_mo_image(mo_messages_of(mlp, &keys));
  fwrite(image.data(), 1, image.size(), output_file);
}

int msgdomain_write_mo(message_list *mlp, const char *domain_name, const char *file_name) {
  if (mlp->count() == 0) return 0;
  std::deque<std::string> keys;
  return msgdomain_write_mo_messages(mo_messages_of(mlp, &keys), domain_name, file_name);
}

int msgdomain_write_mo_messages(const std::vector<mo_message> &msgs, const char *domain_name,
                                const char *file_name) {
  if (msgs.empty()) return 0;
  if (strcmp(domain_name, "-") == 0) {
    std::string image = build_mo_image(msgs);
    fwrite(image.data(), 1, image.size(), stdout);
    if (flush_stdout_checked() != 0)
      error(EXIT_FAILURE, errno, _("error while writing \"%s\" file"), file_name);
    return 0;
  }
  // The layout is complete and checked before any file is touched.
  replace_file rf;
  image_writer w;
  bool opened = lay_out(msgs, w, [&](image_writer &iw) {
    if (!replace_file_open(&rf, file_name, true)) return false;
    // Nothing went through the stream: the image goes to its descriptor.
    iw.stream_to(fileno(rf.fp));
    return true;
  });
  if (!opened) {
    error(0, errno, _("error while opening \"%s\" for writing"), file_name);
    return 1;
  }
  if (w.write_errno != 0) {
    // As when the stream's data does not reach the file: the run ends, and
    // the temporary file goes with it.
    errno = w.write_errno;
    error(EXIT_FAILURE, errno, _("error while writing \"%s\" file"), file_name);
  }
  if (replace_file_commit(&rf) != 0) {
    // Data that did not reach the file ends the run; a file written but not
    // put in place (the rename refused) still leaves the other domains.
    if (rf.write_failed)
      error(EXIT_FAILURE, errno, _("error while writing \"%s\" file"), file_name);
    error(0, errno, _("error while writing \"%s\" file"), file_name);
    return 1;
  }
  return 0;
}
