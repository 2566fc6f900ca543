#include "src/common/msgl-fsearch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <memory>
#include <mutex>
#include <vector>

#include <omp.h>
#include <sys/mman.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define FSEARCH_X86 1
#endif

#include "lib/xalloc.h"
#include "lib/threads-for.h"
#include "src/common/class-lcs.h"
#include "libtralatosrc/format.h"
#include "libtralatosrc/po-charset.h"

namespace {

constexpr size_t short_bucket_count = 29;  // msgid byte lengths 0 .. 28
constexpr size_t short_query_max_bytes = 12;
constexpr uint32_t no_list = UINT32_MAX;

size_t single_byte_length(const char *) { return 1; }

// Byte offsets of the characters of S (and its length at the end); a
// character is never taken to reach past the terminating NUL, whatever the
// iterator says about a truncated multibyte sequence.
void character_starts(character_iterator_t char_length, const char *s,
                      std::vector<uint32_t> &starts) {
  starts.clear();
  size_t pos = 0;
  while (s[pos] != '\0') {
    starts.push_back((uint32_t)pos);
    // In every charset a character that starts with an ASCII byte is that
    // byte alone: most characters, without a call.
    if ((unsigned char)s[pos] < 0x80) {
      pos++;
      continue;
    }
    size_t n = char_length(s + pos);
    if (n == 0) n = 1;
    size_t k = 1;
    while (k < n && s[pos + k] != '\0') k++;
    pos += k;
  }
  starts.push_back((uint32_t)pos);
}

// A 4-gram's first eight bytes as one word, zero-padded when it is shorter:
// no msgid holds a NUL, so for up to eight bytes the word is the whole key
// and its length too.  Every 4-gram has at least four bytes.
inline uint64_t gram_head(const char *p, uint32_t n) {
  if (n >= 8) {
    uint64_t w;
    memcpy(&w, p, 8);
    return w;
  }
  uint32_t lo, hi;
  memcpy(&lo, p, 4);
  memcpy(&hi, p + n - 4, 4);
  // The two loads overlap for 4 to 7 bytes, with the same bytes where
  // they do.
  return (uint64_t)lo | (uint64_t)hi << (8 * (n - 4));
}

// The head alone decides the hash: keys longer than eight bytes are rare
// (4-grams of multibyte characters) and compare their tails on a collision.
inline uint64_t hash_bytes(uint64_t head) {
  uint64_t h = head * 0x9e3779b97f4a7c15ull;
  return h ^ h >> 32;
}

// Open-addressing table from 4-gram bytes to the number of its index list.
// The 4-grams of four bytes (of ASCII characters, nearly all of them) have
// a table of their own with the bytes as one word, half the size of the
// other's slots, so that a large vocabulary's table stays in the cache.
// The longer keys point into the indexed msgids, which outlive the table.
struct gram_table {
  struct word_slot {
    uint32_t key;
    uint32_t list;
  };
  struct slot {
    uint64_t head;  // see gram_head
    const char *key;
    uint32_t length;
    uint32_t list;
  };
  std::vector<word_slot> word_slots;
  unsigned word_shift = 64;  // 64 - log2 of the word slots
  size_t words_used = 0;
  std::vector<slot> slots;
  size_t used = 0;

  void init(size_t expected) {
    size_t cap = 64;
    while (cap < expected * 2) cap <<= 1;
    word_slots.assign(cap, word_slot{0, no_list});
    word_shift = 64 - (unsigned)__builtin_ctzll(cap);
    words_used = 0;
    slots.assign(64, slot{0, nullptr, 0, no_list});
    used = 0;
  }

  // The high bits of the product, the best mixed.
  size_t word_home(uint32_t key) const {
    return (size_t)(((uint64_t)key * 0x9e3779b97f4a7c15ull) >> word_shift);
  }

  size_t probe_word(uint32_t key) const {
    size_t mask = word_slots.size() - 1;
    size_t i = word_home(key);
    for (;;) {
      const word_slot &s = word_slots[i];
      if (s.list == no_list || s.key == key) return i;
      i = (i + 1) & mask;
    }
  }

  static bool same(const slot &s, uint64_t head, const char *key, uint32_t length) {
    return s.head == head &&
           (length <= 8 || (s.length == length && memcmp(s.key + 8, key + 8, length - 8) == 0));
  }

  size_t probe(uint64_t head, const char *key, uint32_t length) const {
    size_t mask = slots.size() - 1;
    size_t i = hash_bytes(head) & mask;
    for (;;) {
      const slot &s = slots[i];
      if (s.list == no_list || same(s, head, key, length)) return i;
      i = (i + 1) & mask;
    }
  }

  uint32_t find(const char *key, uint32_t length) const {
    if (word_slots.empty()) return no_list;
    return find(gram_head(key, length), key, length);
  }

  uint32_t find(uint64_t head, const char *key, uint32_t length) const {
    if (length == 4) return word_slots[probe_word((uint32_t)head)].list;
    return slots[probe(head, key, length)].list;
  }

  // The list number of KEY (whose head is HEAD); a new key gets NEXT_LIST
  // and *inserted is set.
  uint32_t find_or_insert(uint64_t head, const char *key, uint32_t length, uint32_t next_list,
                          bool *inserted) {
    if (length == 4) {
      size_t i = probe_word((uint32_t)head);
      *inserted = word_slots[i].list == no_list;
      if (!*inserted) return word_slots[i].list;
      word_slots[i] = word_slot{(uint32_t)head, next_list};
      if (++words_used * 2 > word_slots.size()) grow_words();
      return next_list;
    }
    size_t i = probe(head, key, length);
    *inserted = slots[i].list == no_list;
    if (!*inserted) return slots[i].list;
    slots[i] = slot{head, key, length, next_list};
    if (++used * 2 > slots.size()) grow();
    return next_list;
  }

  // F(key, length, list) for every key.
  template <typename F>
  void for_each(F &&f) const {
    for (const word_slot &s : word_slots)
      if (s.list != no_list) f((const char *)&s.key, 4, s.list);
    for (const slot &s : slots)
      if (s.list != no_list) f(s.key, s.length, s.list);
  }

  void grow_words() {
    std::vector<word_slot> old;
    old.swap(word_slots);
    word_slots.assign(old.size() * 2, word_slot{0, no_list});
    word_shift--;
    size_t mask = word_slots.size() - 1;
    for (const word_slot &s : old)
      if (s.list != no_list) {
        size_t i = word_home(s.key);
        while (word_slots[i].list != no_list) i = (i + 1) & mask;
        word_slots[i] = s;
      }
  }

  void grow() {
    std::vector<slot> old;
    old.swap(slots);
    slots.assign(old.size() * 2, slot{0, nullptr, 0, no_list});
    size_t mask = slots.size() - 1;
    for (const slot &s : old)
      if (s.list != no_list) {
        size_t i = hash_bytes(s.head) & mask;
        while (slots[i].list != no_list) i = (i + 1) & mask;
        slots[i] = s;
      }
  }
};

// The byte classes of the signatures: lowercase letters, the space and the
// digits on their own (most bytes of most messages, and the numbers that
// tell otherwise equal messages apart), the rest shared.  Any grouping
// gives a valid bound; a finer one on the common bytes gives a tighter one.
constexpr size_t class_count = 64;

// The counts of classes before the class subsequence come in planes of
// sixteen classes (see class_counts_reaching).  Two planes, 32 classes of
// their own, leave fewer candidates to the subsequence than the sixteen
// of the subsequence would, for a little more to read; three or four
// planes cost more in reading than they spare.
constexpr size_t count_planes = 2;
constexpr size_t count_classes = count_planes * class_lcs_classes;

constexpr unsigned char byte_class(unsigned b) {
  return b >= 'a' && b <= 'z'   ? (unsigned char)(b - 'a')
         : b == ' '             ? 26
         : b >= 'A' && b <= 'Z' ? (unsigned char)(27 + (b - 'A') % 7)
         : b >= '0' && b <= '9' ? (unsigned char)(34 + (b - '0'))
         : b < 0x80             ? (unsigned char)(44 + b % 12)
                                : (unsigned char)(56 + (b ^ (b >> 3)) % 8);
}

struct byte_class_table {
  unsigned char of[256];
  constexpr byte_class_table() : of() {
    for (unsigned b = 0; b < 256; b++) of[b] = byte_class(b);
  }
};
constexpr byte_class_table byte_classes;

// Signatures are exact only below this msgid length: no class count can
// then reach the saturated 255.
constexpr uint32_t signature_max_length = 255;

struct candidate {
  uint32_t number;  // the index's own number of the message (see message_fuzzy_index)
  uint32_t count;   // windows of the query whose 4-gram the message contains
  uint32_t place;   // the message's place in the list
};

// More shared 4-grams first, then the earlier message.
inline bool candidate_before(const candidate &a, const candidate &b) {
  if (a.count != b.count) return a.count > b.count;
  return a.place < b.place;
}

// The messages that contain one 4-gram.  A list holding at least one
// message in 32 is kept as a bit per message number instead (no more memory
// than the numbers would take): a search then takes the union of the
// commonest lists a word of 64 messages at a time.
struct gram_list {
  uint32_t size = 0;              // the messages in the list
  uint32_t bitmap = no_list;      // its bit map in message_fuzzy_index::bitmaps, if any
  std::vector<uint32_t> numbers;  // else the message numbers, ascending, each once
};

// Longest queries for which the exact common-subsequence bound is computed;
// longer ones use the cheaper bounds alone.
constexpr size_t lcs_max_words = 16;
static_assert(lcs_max_words == class_lcs_max_words);
// Candidates tried first, in candidate order.
constexpr size_t head_size = 16;

// Memory mapped for itself and unmapped when freed: the arrays of a
// search sized by the index would otherwise stay in the searching thread's
// malloc arena long after the index is gone.
template <typename T>
struct mapped_allocator {
  using value_type = T;
  mapped_allocator() = default;
  template <typename U>
  mapped_allocator(const mapped_allocator<U> &) {}
  T *allocate(size_t n) {
    void *p =
        mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) xalloc_die();
    return static_cast<T *>(p);
  }
  void deallocate(T *p, size_t n) { munmap(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const mapped_allocator<U> &) const {
    return true;
  }
};
template <typename T>
using mapped_vector = std::vector<T, mapped_allocator<T>>;

// For the arrays every search reads across (a candidate's signature, its
// text, the bit maps): in pages of 2 MB where the system offers them, so
// that a walk over tens of thousands of candidates does not miss the
// address translation at each one.  Small arrays keep ordinary pages.
// The memory comes zeroed, and a new element is left as it is found
// instead of zeroed again: the pages of a large array are then first
// written by the threads that fill it, not all by one thread beforehand.
template <typename T>
struct large_page_allocator {
  using value_type = T;
  static constexpr size_t large_page = 2 * 1024 * 1024;
  large_page_allocator() = default;
  template <typename U>
  large_page_allocator(const large_page_allocator<U> &) {}
  static size_t mapped_size(size_t n) {
    size_t bytes = n * sizeof(T);
    return bytes < 2 * large_page ? bytes : (bytes + large_page - 1) & ~(large_page - 1);
  }
  T *allocate(size_t n) {
    size_t bytes = mapped_size(n);
    if (bytes < 2 * large_page) return static_cast<T *>(memset(::operator new(bytes), 0, bytes));
    // Mapped with room to align the start to a large page.
    size_t room = bytes + large_page;
    char *p = static_cast<char *>(
        mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (p == MAP_FAILED) xalloc_die();
    char *start = reinterpret_cast<char *>(((uintptr_t)p + large_page - 1) & ~(large_page - 1));
    if (start > p) munmap(p, (size_t)(start - p));
    size_t tail = room - (size_t)(start - p) - bytes;
    if (tail > 0) munmap(start + bytes, tail);
#ifdef MADV_HUGEPAGE
    madvise(start, bytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<T *>(start);
  }
  template <typename U>
  void construct(U *p) noexcept {
    static_assert(std::is_trivially_default_constructible_v<U>);
    ::new (static_cast<void *>(p)) U;
  }
  template <typename U, typename... A>
  void construct(U *p, A &&...a) {
    ::new (static_cast<void *>(p)) U(std::forward<A>(a)...);
  }
  void deallocate(T *p, size_t n) {
    size_t bytes = mapped_size(n);
    if (bytes < 2 * large_page)
      ::operator delete(p);
    else
      munmap(p, bytes);
  }
  template <typename U>
  bool operator==(const large_page_allocator<U> &) const {
    return true;
  }
};
template <typename T>
using large_page_vector = std::vector<T, large_page_allocator<T>>;

// The work area of one search, kept between searches.
struct search_scratch {
  mapped_vector<uint32_t> counts;        // by message number; all zero between searches
  mapped_vector<uint64_t> touched_bits;  // by message number; all zero between searches
  mapped_vector<candidate> candidates;
  std::vector<candidate> head;
  std::vector<uint32_t> starts;
  std::vector<const gram_list *> window_lists;
  std::vector<size_t> window_order;
  uint32_t query_histogram[256];
  // The query's byte counts by class (see byte_class), 255 standing for
  // "255 or more".
  alignas(16) unsigned char query_classes[class_count];
  // Bit masks of the query's byte positions, per byte value, for the
  // bit-parallel common-subsequence length: WORDS words per byte value, back
  // to back, so that a short query's masks take 2 KB of cache, not 32.
  uint64_t match_masks[256 * lcs_max_words];
  size_t words = 0;
  bool lcs_ready = false;
  // By msgid length below signature_max_length: the fewest bytes in common
  // with which such a candidate can still win, and the generation of the
  // search's best it was computed for (see need_for).
  uint32_t need[signature_max_length];
  uint64_t need_stamp[signature_max_length] = {};
  uint64_t need_generation = 0;
  unsigned char lane_rows[8 * 1024];  // see lcs_lanes
  // The query's bit masks by byte class for the class subsequence (see
  // class_lcs), when the index has the class texts for it.
  alignas(64) uint64_t class_masks[lcs_max_words * class_lcs_classes];
  // The query's counts of the count classes (see class_count_pattern).
  unsigned char class_pattern[128 * count_planes];
  bool class_ready = false;
};

}  // namespace

// The index numbers the messages by msgid length (then by their place in
// the list), so that the messages of any range of lengths have consecutive
// numbers and every index list holds them as one run: a search reads of
// each list only the lengths that can still win.
struct message_fuzzy_index {
  std::vector<message *> messages;  // by number
  std::vector<uint32_t> place;      // by number: the place in the list
  size_t count = 0;
  character_iterator_t char_length = nullptr;
  gram_table gram_table_;
  std::vector<gram_list> index_lists;
  // The bit maps of the dense index lists, bitmap_words words each, back to
  // back.
  large_page_vector<uint64_t> bitmaps;
  size_t bitmap_words = 0;
  size_t candidate_limit = 10;
  std::vector<uint32_t> short_buckets[short_bucket_count];
  // What the similarity bounds read of each indexed message, together in
  // one block so that a candidate costs one cache miss, not three: the byte
  // histogram of a msgid of signature_max_length bytes or more (pairs of
  // byte and count, the count 255 standing for "255 or more"), then the
  // msgid's bytes.
  // Whether the charset never makes an ASCII byte part of a longer
  // character, so that an ASCII query's 4-grams are byte 4-grams of every
  // msgid that contains them.
  bool ascii_windows_safe = false;
  std::vector<uint32_t> msgid_length;
  std::vector<size_t> data_start;
  std::vector<uint16_t> histogram_entries;
  large_page_vector<unsigned char> data;
  // By number: the msgid's byte counts by class, class_count bytes each (a
  // cache line), read before the block above so that most candidates are
  // rejected without touching it.
  large_page_vector<unsigned char> signatures;
  // For the class subsequence (see class_lcs), where the processor
  // computes it in vectors: each byte's class (class_lcs_pad for a byte in
  // no indexed msgid), and by number where the classes of an indexed msgid
  // start in class_text (word 0 is padding).
  bool class_text_ready = false;
  unsigned char byte_class_of[256];
  large_page_vector<uint64_t> class_text;
  std::vector<uint32_t> class_start;
  // Each byte's count class, balanced as the classes above are, and plane
  // after plane, by number, the msgid's count of each count class (see
  // class_counts_reaching).
  unsigned char count_class_of[256];
  large_page_vector<uint64_t> class_counts;
  // The work areas of the searches, one for each search running at once.
  // They belong to the index, not to the threads, so that they go when it
  // goes: a merge's threads live on while it builds its result.
  mutable std::mutex scratch_lock;
  mutable std::vector<search_scratch *> idle_scratch;

  ~message_fuzzy_index() {
    for (search_scratch *s : idle_scratch) delete s;
  }
};

namespace {

bool is_indexed(const message *mp) { return !mp->msgstr.empty() && mp->msgstr[0] != '\0'; }

const uint64_t *list_bitmap(const message_fuzzy_index *fi, const gram_list &l) {
  return fi->bitmaps.data() + (size_t)l.bitmap * fi->bitmap_words;
}

bool list_contains(const message_fuzzy_index *fi, const gram_list &l, uint32_t n) {
  if (l.bitmap != no_list) return list_bitmap(fi, l)[n / 64] >> (n % 64) & 1;
  return std::binary_search(l.numbers.begin(), l.numbers.end(), n);
}

// DST |= SRC word by word; the two never overlap, which lets the loop go
// in vectors, and in the widest where the processor has them.
#ifdef FSEARCH_X86
__attribute__((target("avx512f"))) void or_words_wide(uint64_t *__restrict dst,
                                                      const uint64_t *__restrict src, size_t n) {
  size_t k = 0;
  for (; k + 8 <= n; k += 8)
    _mm512_storeu_si512(dst + k,
                        _mm512_or_si512(_mm512_loadu_si512(dst + k), _mm512_loadu_si512(src + k)));
  for (; k < n; k++) dst[k] |= src[k];
}
#endif
void or_words(uint64_t *__restrict dst, const uint64_t *__restrict src, size_t n) {
#ifdef FSEARCH_X86
  if (class_lcs_vectorized()) return or_words_wide(dst, src, n);
#endif
  for (size_t k = 0; k < n; k++) dst[k] |= src[k];
}

// The bits of the words of a bit map that stand for the numbers [from, to).
inline uint64_t range_mask(size_t word, uint32_t from, uint32_t to) {
  uint64_t m = ~(uint64_t)0;
  if (word == from / 64) m &= ~(uint64_t)0 << (from % 64);
  if (word == to / 64) m &= ((uint64_t)1 << (to % 64)) - 1;
  return m;
}

// A work area of FI's for one search, handed back when the search ends.
struct scratch_lease {
  const message_fuzzy_index *fi;
  search_scratch *s;
  explicit scratch_lease(const message_fuzzy_index *index) : fi(index) {
    {
      std::lock_guard<std::mutex> guard(fi->scratch_lock);
      if (!fi->idle_scratch.empty()) {
        s = fi->idle_scratch.back();
        fi->idle_scratch.pop_back();
        return;
      }
    }
    s = new search_scratch;
  }
  ~scratch_lease() {
    std::lock_guard<std::mutex> guard(fi->scratch_lock);
    fi->idle_scratch.push_back(s);
  }
  scratch_lease(const scratch_lease &) = delete;
  scratch_lease &operator=(const scratch_lease &) = delete;
};

// The goal function measures the share of the two msgids' bytes that a
// longest common subsequence covers, 2 * common / (len1 + len2), and a
// context difference only lowers it.  The bounds below are that share for
// a length that is at least the common subsequence: the shorter length,
// the bytes the two have in common as multisets, the common subsequence
// itself.  Each is tried only when the cheaper ones did not settle it.
inline double share(size_t common, size_t total) {
  return total == 0 ? 1.0 : 2.0 * (double)common / (double)total + 1e-9;
}

size_t common_bytes(const unsigned char *h, size_t entries, const uint32_t *qhist) {
  size_t common = 0;
  for (size_t k = 0; k < entries; k++) {
    unsigned byte = h[2 * k], c = h[2 * k + 1];
    uint32_t q = qhist[byte];
    common += (c == 255 || c > q) ? q : c;
  }
  return common;
}

// The bytes the query and a message of fewer than signature_max_length
// bytes can have in common, counted by class: at least the exact count of
// common_bytes, for a fraction of its cost.
inline size_t common_classes(const unsigned char *sig, const unsigned char *q) {
#ifdef __SSE2__
  __m128i sum = _mm_setzero_si128();
  for (size_t k = 0; k < class_count; k += 16) {
    __m128i a = _mm_loadu_si128((const __m128i *)(sig + k));
    __m128i b = _mm_load_si128((const __m128i *)(q + k));
    sum = _mm_add_epi64(sum, _mm_sad_epu8(_mm_min_epu8(a, b), _mm_setzero_si128()));
  }
  return (size_t)_mm_cvtsi128_si64(sum) + (size_t)_mm_cvtsi128_si64(_mm_unpackhi_epi64(sum, sum));
#else
  size_t common = 0;
  for (size_t k = 0; k < class_count; k++) common += std::min(sig[k], q[k]);
  return common;
#endif
}

void prepare_lcs(search_scratch &s, const char *msgid, size_t qlen) {
  s.lcs_ready = false;
  s.words = (qlen + 63) / 64;
  if (s.words == 0 || s.words > lcs_max_words) return;
  memset(s.match_masks, 0, 256 * s.words * sizeof s.match_masks[0]);
  for (size_t i = 0; i < qlen; i++)
    s.match_masks[(unsigned char)msgid[i] * s.words + i / 64] |= (uint64_t)1 << (i % 64);
  s.lcs_ready = true;
}

// Length of a longest common subsequence of the query and TEXT
// (bit-parallel, one pass over TEXT), or an upper bound of it that already
// shows the share to stay below BEST.  W is the number of words when known
// at compile time (the loop over the words then unrolls), else 0.
template <size_t W>
size_t lcs_words(const search_scratch &s, const unsigned char *text, size_t len, size_t qlen,
                 size_t total, double best) {
  uint64_t v[W ? W : lcs_max_words];
  const size_t w = W ? W : s.words;
  for (size_t k = 0; k < w; k++) v[k] = ~(uint64_t)0;
  size_t i = 0;
  while (i < len) {
    size_t stop = std::min(len, i + 16);
    for (; i < stop; i++) {
      const uint64_t *m = s.match_masks + text[i] * w;
      bool carry = false;
      for (size_t k = 0; k < w; k++) {
        uint64_t old = v[k];
        uint64_t u = old & m[k];
        uint64_t sum;
        bool c1 = __builtin_add_overflow(old, u, &sum);
        bool c2 = __builtin_add_overflow(sum, (uint64_t)carry, &sum);
        carry = c1 | c2;
        v[k] = sum | (old - u);
      }
    }
    // A common subsequence matches some first K query bytes within the
    // text read so far and the rest within the REST bytes still to come,
    // at most one each: so it is at most LCS(query[..K], text[..i]) + REST
    // for K = qlen - REST, the largest K at which REST does not exceed the
    // query bytes left (a longer prefix gains at most a byte per byte).
    if (i < len) {
      size_t rest = len - i;
      size_t reachable = zero_bits(v, qlen > rest ? qlen - rest : 0) + rest;
      if (share(reachable, total) < best) return reachable;
    }
  }
  return zero_bits(v, qlen);
}

size_t lcs_length(const search_scratch &s, const unsigned char *text, size_t len, size_t qlen,
                  size_t total, double best) {
  switch (s.words) {
    case 1:
      return lcs_words<1>(s, text, len, qlen, total, best);
    case 2:
      return lcs_words<2>(s, text, len, qlen, total, best);
    case 3:
      return lcs_words<3>(s, text, len, qlen, total, best);
    case 4:
      return lcs_words<4>(s, text, len, qlen, total, best);
    default:
      return lcs_words<0>(s, text, len, qlen, total, best);
  }
}

// The subsequences of the query and of K texts at once, exact (no early
// exit): the same recurrence as lcs_words, in K independent chains, so that
// the processor works on the others while each step of one waits for its
// addition.  The texts are first copied to rows of LANE_ROW bytes, padded
// with NULs: a NUL is in no msgid, so its masks are zero and change nothing,
// and every lane takes the same number of steps.
constexpr size_t max_lanes = 8;
constexpr size_t lane_row = 1024;

template <size_t W, size_t K>
void lcs_lanes(const search_scratch &s, const unsigned char *const *texts, const size_t *lengths,
               size_t qlen, unsigned char *rows, size_t *out) {
  size_t longest = 0;
  for (size_t k = 0; k < K; k++) longest = std::max(longest, lengths[k]);
  for (size_t k = 0; k < K; k++) {
    memcpy(rows + k * lane_row, texts[k], lengths[k]);
    memset(rows + k * lane_row + lengths[k], 0, longest - lengths[k]);
  }
  uint64_t v[K][W];
  for (size_t k = 0; k < K; k++)
    for (size_t w = 0; w < W; w++) v[k][w] = ~(uint64_t)0;
  for (size_t i = 0; i < longest; i++) {
    const unsigned char *column = rows + i;
#pragma GCC unroll 8
    for (size_t k = 0; k < K; k++) {
      const uint64_t *m = s.match_masks + column[k * lane_row] * W;
      bool carry = false;
#pragma GCC unroll 8
      for (size_t w = 0; w < W; w++) {
        uint64_t old = v[k][w];
        uint64_t u = old & m[w];
        uint64_t sum;
        bool c1 = __builtin_add_overflow(old, u, &sum);
        bool c2 = __builtin_add_overflow(sum, (uint64_t)carry, &sum);
        carry = c1 | c2;
        v[k][w] = sum | (old - u);
      }
    }
  }
  for (size_t k = 0; k < K; k++) out[k] = zero_bits(v[k], qlen);
}

// Texts whose subsequences are computed together, by the query's words.
size_t lane_count(const search_scratch &s) {
  return !s.lcs_ready ? 0 : s.words == 1 ? 8 : s.words == 2 ? 4 : s.words <= 8 ? 2 : 0;
}

// The subsequences of COUNT texts shorter than lane_row bytes, a full batch
// of lane_count(s) texts together, fewer one by one and exactly.
void batch_lcs(search_scratch &s, const unsigned char *const *texts, const size_t *lengths,
               size_t count, size_t qlen, size_t *out) {
  if (count < lane_count(s)) {
    for (size_t k = 0; k < count; k++) out[k] = lcs_length(s, texts[k], lengths[k], qlen, 0, 0.0);
    return;
  }
  switch (s.words) {
    case 1:
      return lcs_lanes<1, 8>(s, texts, lengths, qlen, s.lane_rows, out);
    case 2:
      return lcs_lanes<2, 4>(s, texts, lengths, qlen, s.lane_rows, out);
    case 3:
      return lcs_lanes<3, 2>(s, texts, lengths, qlen, s.lane_rows, out);
    case 4:
      return lcs_lanes<4, 2>(s, texts, lengths, qlen, s.lane_rows, out);
    case 5:
      return lcs_lanes<5, 2>(s, texts, lengths, qlen, s.lane_rows, out);
    case 6:
      return lcs_lanes<6, 2>(s, texts, lengths, qlen, s.lane_rows, out);
    case 7:
      return lcs_lanes<7, 2>(s, texts, lengths, qlen, s.lane_rows, out);
    default:
      return lcs_lanes<8, 2>(s, texts, lengths, qlen, s.lane_rows, out);
  }
}

// The fewest windows that an ASCII query of QLEN bytes shares with a message
// whose similarity reaches BEST.  Take a longest common subsequence of L
// bytes.  A window of the query whose four bytes are matched to four
// consecutive bytes of the message is a 4-gram of the message.  Each of the
// qlen - L unmatched query bytes spoils at most 4 windows, and each of the at
// most len - L places where consecutive matched bytes are apart in the
// message at most 3; so the shared windows number at least
// (qlen - 3) - 4 (qlen - L) - 3 (len - L) = 7 L - 3 T - 3 with T = qlen + len,
// and the similarity 2 L / T is at most 6/7 + 2 (shared + 3) / (7 T).  The
// length bound gives T >= 2 qlen / (2 - best).
size_t min_shared_windows(double best, size_t qlen) {
  if (best <= 6.0 / 7.0) return 0;
  double t_min = 2.0 * (double)qlen / (2.0 - best);
  double k = (best - 6.0 / 7.0) * 3.5 * t_min - 3.0 - 1e-6;
  return k <= 0 ? 0 : (size_t)std::ceil(k);
}

}  // namespace

namespace {

// The classes of the class subsequence balanced by how often the indexed
// msgids hold each byte (the commonest byte first, into the class that holds
// the fewest so far), and the msgids' classes.
void build_class_text(message_fuzzy_index *fi, const std::vector<unsigned char> &indexed,
                      int threads) {
  auto text_of = [fi](size_t n) {
    return fi->data.data() + fi->data_start[n] + 2 * fi->histogram_entries[n];
  };
  uint64_t frequency[256] = {0};
#pragma omp parallel num_threads(threads)
  {
    uint64_t own[256] = {0};
#pragma omp for schedule(static, 4096) nowait
    for (size_t n = 0; n < fi->count; n++) {
      if (!indexed[n]) continue;
      const unsigned char *t = text_of(n);
      for (size_t k = 0; k < fi->msgid_length[n]; k++) own[t[k]]++;
    }
#pragma omp critical
    for (size_t b = 0; b < 256; b++) frequency[b] += own[b];
  }
  unsigned order[256];
  for (unsigned b = 0; b < 256; b++) order[b] = b;
  std::stable_sort(order, order + 256,
                   [&](unsigned x, unsigned y) { return frequency[x] > frequency[y]; });
  uint64_t load[class_lcs_pad] = {0};
  for (unsigned b : order) {
    if (frequency[b] == 0) {
      fi->byte_class_of[b] = class_lcs_pad;
      continue;
    }
    size_t lightest = 0;
    for (size_t c = 1; c < class_lcs_pad; c++)
      if (load[c] < load[lightest]) lightest = c;
    fi->byte_class_of[b] = (unsigned char)lightest;
    load[lightest] += frequency[b];
  }
  uint64_t weight[count_classes] = {0};
  for (unsigned b : order) {
    size_t lightest = 0;
    for (size_t c = 1; c < count_classes; c++)
      if (weight[c] < weight[lightest]) lightest = c;
    fi->count_class_of[b] = (unsigned char)lightest;
    weight[lightest] += frequency[b];
  }
  fi->class_start.assign(fi->count, 0);
  size_t total = 1;
  for (size_t n = 0; n < fi->count; n++)
    if (indexed[n]) {
      fi->class_start[n] = (uint32_t)total;
      total += (fi->msgid_length[n] + class_lcs_per_word - 1) / class_lcs_per_word;
      if (total >= UINT32_MAX) return;
    }
  fi->class_text.resize(total);
  fi->class_text[0] = ~(uint64_t)0;
  fi->class_counts.resize(count_planes * fi->count);
#pragma omp parallel for schedule(static, 4096) num_threads(threads)
  for (size_t n = 0; n < fi->count; n++) {
    if (!indexed[n]) continue;
    uint64_t *words = fi->class_text.data() + fi->class_start[n];
    std::fill(words, words + (fi->msgid_length[n] + class_lcs_per_word - 1) / class_lcs_per_word,
              ~(uint64_t)0);
    const unsigned char *t = text_of(n);
    unsigned char counts[count_classes] = {0};
    for (size_t k = 0; k < fi->msgid_length[n]; k++) {
      unsigned char c = fi->byte_class_of[t[k]];
      uint64_t &w = words[k / class_lcs_per_word];
      unsigned shift = 4 * (unsigned)(k % class_lcs_per_word);
      w = (w & ~((uint64_t)15 << shift)) | (uint64_t)c << shift;
      unsigned char &m = counts[fi->count_class_of[t[k]]];
      if (m < 15) m++;
    }
    for (size_t c = 0; c < count_classes; c++)
      fi->class_counts[c / class_lcs_classes * fi->count + n] |= (uint64_t)counts[c]
                                                                 << (4 * (c % class_lcs_classes));
  }
  fi->class_text_ready = true;
}

}  // namespace

namespace {

// The 4-gram windows of indexed message N, whose msgid's copy TEXT holds
// LEN bytes: F(head, key, length) for each, in order.  An ASCII msgid has a
// window at every byte, whatever the charset (see character_starts).
template <typename F>
void for_each_window(const message_fuzzy_index *fi, size_t n, const char *text, size_t len,
                     std::vector<uint32_t> &starts, F &&f) {
  unsigned char high = 0;
  for (size_t k = 0; k < len; k++) high |= (unsigned char)text[k];
  if (high < 0x80) {
    for (size_t p = 0; p + 4 <= len; p++) {
      uint32_t w;
      memcpy(&w, text + p, 4);
      f((uint64_t)w, text + p, 4);
    }
    return;
  }
  character_starts(fi->char_length, fi->messages[n]->msgid.c_str(), starts);
  size_t nchars = starts.size() - 1;
  for (size_t w = 0; w + 4 <= nchars; w++) {
    const char *key = text + starts[w];
    uint32_t length = starts[w + 4] - starts[w];
    f(gram_head(key, length), key, length);
  }
}

}  // namespace

namespace {

// The messages of a list, by size of their index part (see index_part).
struct list_tally {
  uint32_t last;  // the message the list saw last: a 4-gram twice in a msgid counts once
  uint32_t size;
};

// What a list is filled through: its bit map, or the next place of its
// numbers.  COUNTDOWN, when not zero, is the messages of the part after
// which the list reaches the size of a bit map.
struct fill_state {
  uint32_t last;
  uint32_t countdown;
  uint32_t *next;
  uint64_t *bits;
};

// A range of message numbers whose lists are counted and filled on their
// own, on a thread of their own when there are several; its lists are
// numbered in the order it met them, the index's lists in the order the
// parts met them, part by part, which is the order of a single part.
struct index_part {
  size_t from = 0, to = 0;
  gram_table own;  // the part's 4-grams, unless it is the only part
  gram_table *table = nullptr;
  std::vector<list_tally> tally;  // by the part's list
  // The lists that reached the size of a bit map in the part, in the order
  // they did (in the first part while counting, else while filling), by
  // the part's numbers while counting, by the index's while filling.
  std::vector<uint32_t> reached;
  std::vector<uint32_t> global;  // by the part's list: the index's list (several parts)
  std::vector<uint32_t> offset;  // by the part's list: its messages in earlier parts
};

// The list size from which a list is a bit map.
size_t dense_size(const message_fuzzy_index *fi) { return (fi->count + 31) / 32; }

// The texts, histograms and signatures of part P's messages, and its lists
// counted.
void count_part(message_fuzzy_index *fi, const std::vector<unsigned char> &indexed, index_part &p,
                bool first) {
  std::vector<uint32_t> starts;
  uint32_t local_histogram[256];
  const size_t dense = dense_size(fi);
  unsigned char *data = fi->data.data();
  for (size_t i = p.from; i < p.to; i++) {
    if (!indexed[i]) continue;
    // The messages lie scattered through the heap: their msgids are asked
    // for a few messages ahead.
    if (i + 16 < p.to) __builtin_prefetch(fi->messages[i + 16]);
    if (i + 8 < p.to) __builtin_prefetch(fi->messages[i + 8]->msgid.data());
    const char *msgid = fi->messages[i]->msgid.c_str();
    size_t len = fi->msgid_length[i];
    unsigned char *out = data + fi->data_start[i];

    // Below signature_max_length the signature is exact and the histogram
    // is never read.
    if (len >= signature_max_length) {
      memset(local_histogram, 0, sizeof local_histogram);
      for (size_t k = 0; k < len; k++) local_histogram[(unsigned char)msgid[k]]++;
      for (unsigned b = 0; b < 256; b++)
        if (local_histogram[b]) {
          *out++ = (unsigned char)b;
          *out++ = (unsigned char)std::min<uint32_t>(local_histogram[b], 255);
        }
    }
    memcpy(out, msgid, len);
    const char *text = (const char *)out;
    unsigned char *sig = fi->signatures.data() + i * class_count;
    for (size_t k = 0; k < len; k++) {
      unsigned char &c = sig[byte_classes.of[(unsigned char)msgid[k]]];
      if (c < 255) c++;
    }

    for_each_window(fi, i, text, len, starts, [&](uint64_t head, const char *key, uint32_t length) {
      bool inserted;
      uint32_t ln = p.table->find_or_insert(head, key, length, (uint32_t)p.tally.size(), &inserted);
      if (inserted) p.tally.push_back({no_list, 0});
      list_tally &t = p.tally[ln];
      if (t.last == (uint32_t)i) return;
      t.last = (uint32_t)i;
      // Lists only grow, so one that reaches the share of a bit map now is
      // one at the end; the maps are numbered in the order the lists reach
      // it.  Only the first part knows its lists' sizes so far.
      if (++t.size == dense && first) p.reached.push_back(ln);
    });
  }
}

// Part P's messages put into the lists, through FILL by the part's lists.
void fill_part(message_fuzzy_index *fi, const std::vector<unsigned char> &indexed, index_part &p,
               std::vector<fill_state> &fill) {
  std::vector<uint32_t> starts;
  p.reached.clear();
  for (size_t i = p.from; i < p.to; i++) {
    if (!indexed[i]) continue;
    const char *text =
        (const char *)fi->data.data() + fi->data_start[i] + 2 * fi->histogram_entries[i];
    for_each_window(fi, i, text, fi->msgid_length[i], starts,
                    [&](uint64_t head, const char *key, uint32_t length) {
                      uint32_t ln = p.table->find(head, key, length);
                      fill_state &f = fill[ln];
                      if (f.last == (uint32_t)i) return;
                      f.last = (uint32_t)i;
                      if (!f.bits) {
                        *f.next++ = (uint32_t)i;
                        return;
                      }
                      f.bits[i / 64] |= (uint64_t)1 << (i % 64);
                      if (f.countdown && --f.countdown == 0)
                        p.reached.push_back(p.global.empty() ? ln : p.global[ln]);
                    });
  }
}

// Numbers of messages from which the index is built in parts, each on a
// thread, and the fewest messages of a part: below them the threads cost
// more than they save.
constexpr size_t parallel_from = 200000;
constexpr size_t part_min_messages = 50000;

}  // namespace

message_fuzzy_index *message_fuzzy_index_alloc(const message_list *list,
                                               const char *canon_charset) {
  size_t parts =
      list->items.size() >= parallel_from ? threads_for(list->items.size(), part_min_messages) : 1;
  return message_fuzzy_index_alloc_parts(list, canon_charset, parts);
}

message_fuzzy_index *message_fuzzy_index_alloc_parts(const message_list *list,
                                                     const char *canon_charset, size_t parts) {
  auto *fi = new message_fuzzy_index;
  fi->count = list->items.size();
  if (fi->count >= UINT32_MAX) xalloc_die();
  fi->data_start.resize(fi->count);
  fi->histogram_entries.resize(fi->count);
  parts = std::max<size_t>(1, std::min(parts, fi->count));
  const int threads = (int)std::min<size_t>(parts, (size_t)omp_get_max_threads());
  // By number: whether the message is indexed (asked once: the messages
  // lie scattered through the heap).
  std::vector<unsigned char> indexed;
  {
    // The lengths, whether indexed, and the histogram entries of the long
    // msgids in the list's order, where the messages lie in the heap as
    // they were read, then a counting sort by length, stable: the order of
    // sorting (length, place) pairs.
    std::vector<size_t> length_at(fi->count);
    std::vector<unsigned char> indexed_at(fi->count);
    std::vector<uint16_t> entries_at(fi->count);
    size_t longest = 0;
#pragma omp parallel for schedule(static, 4096) num_threads(threads) reduction(max : longest)
    for (size_t i = 0; i < fi->count; i++) {
      const message *mp = list->items[i];
      const char *msgid = mp->msgid.c_str();
      size_t len = strlen(msgid);
      length_at[i] = len;
      indexed_at[i] = is_indexed(mp);
      longest = std::max(longest, len);
      if (indexed_at[i] && len >= signature_max_length) {
        bool seen[256] = {};
        uint16_t entries = 0;
        for (size_t k = 0; k < len; k++) {
          unsigned char b = (unsigned char)msgid[k];
          entries += !seen[b];
          seen[b] = true;
        }
        entries_at[i] = entries;
      }
    }
    std::vector<uint32_t> by_length(fi->count);
    if (longest <= 4 * fi->count + 4096) {
      std::vector<uint32_t> first(longest + 2, 0);
      for (size_t i = 0; i < fi->count; i++) first[length_at[i] + 1]++;
      for (size_t l = 1; l < first.size(); l++) first[l] += first[l - 1];
      for (size_t i = 0; i < fi->count; i++) by_length[first[length_at[i]]++] = (uint32_t)i;
    } else {
      for (size_t i = 0; i < fi->count; i++) by_length[i] = (uint32_t)i;
      std::sort(by_length.begin(), by_length.end(), [&](uint32_t a, uint32_t b) {
        return length_at[a] != length_at[b] ? length_at[a] < length_at[b] : a < b;
      });
    }
    fi->messages.resize(fi->count);
    fi->place.resize(fi->count);
    indexed.resize(fi->count);
    fi->msgid_length.resize(fi->count);
    // The texts' block is sized whole, each text's place known before it
    // is copied.
    size_t data_bytes = 0;
    for (size_t n = 0; n < fi->count; n++) {
      uint32_t at = by_length[n];
      fi->place[n] = at;
      fi->messages[n] = list->items[at];
      size_t len = length_at[at];
      fi->msgid_length[n] = (uint32_t)std::min<size_t>(len, UINT32_MAX);
      indexed[n] = indexed_at[at];
      fi->data_start[n] = data_bytes;
      fi->histogram_entries[n] = entries_at[at];
      if (indexed[n]) data_bytes += len + 2 * (size_t)entries_at[at];
    }
    fi->data.resize(data_bytes);
  }
  fi->char_length = canon_charset ? po_charset_character_iterator(canon_charset) : nullptr;
  if (fi->char_length == nullptr) fi->char_length = single_byte_length;
  fi->ascii_windows_safe = canon_charset == nullptr || !po_is_charset_weird_cjk(canon_charset);
  fi->bitmap_words = fi->count / 64 + 1;
  fi->signatures.resize(fi->count * class_count);

  // The parts hold about equal shares of the msgids' bytes.
  std::vector<index_part> part(parts);
  {
    size_t total = 0;
    for (size_t i = 0; i < fi->count; i++) total += 16 + (indexed[i] ? fi->msgid_length[i] : 0);
    // A part starts at a multiple of 64 messages, so that no two parts
    // write to one word of a bit map.  A long msgid may end several shares
    // at once: the parts after it start at the same place, and are empty
    // but the last.
    size_t t = 0, sum = 0;
    for (size_t i = 0; i < fi->count && t + 1 < parts; i++) {
      sum += 16 + (indexed[i] ? fi->msgid_length[i] : 0);
      while (t + 1 < parts && sum * parts >= total * (t + 1))
        part[++t].from = std::min(fi->count, (i + 64) / 64 * 64);
    }
    for (t++; t < parts; t++) part[t].from = fi->count;
    for (t = 0; t < parts; t++) part[t].to = t + 1 < parts ? part[t + 1].from : fi->count;
  }
  // Started small: the distinct 4-grams of a catalog follow its vocabulary,
  // not its message count (14,000 of them in 100,000 generated messages,
  // and in a million), and growing it costs a fraction of the windows' own
  // hashing.
  fi->gram_table_.init(512);
  for (index_part &p : part) {
    p.table = parts == 1 ? &fi->gram_table_ : &p.own;
    if (parts > 1) p.own.init(512);
  }
#pragma omp parallel for schedule(static, 1) num_threads(threads)
  for (size_t t = 0; t < parts; t++) count_part(fi, indexed, part[t], t == 0);

  // The parts' lists become the index's, in the order the parts met them.
  std::vector<uint32_t> sizes;
  if (parts == 1) {
    for (const list_tally &t : part[0].tally) sizes.push_back(t.size);
    part[0].offset.assign(sizes.size(), 0);
  } else {
    for (index_part &p : part) {
      std::vector<std::pair<const char *, uint32_t>> keys(p.tally.size());
      p.own.for_each([&](const char *key, uint32_t length, uint32_t ln) {
        keys[ln] = {key, length};
      });
      p.global.resize(p.tally.size());
      p.offset.resize(p.tally.size());
      for (size_t ln = 0; ln < keys.size(); ln++) {
        bool inserted;
        const char *key = keys[ln].first;
        uint32_t length = keys[ln].second;
        uint32_t g = fi->gram_table_.find_or_insert(gram_head(key, length), key, length,
                                                    (uint32_t)sizes.size(), &inserted);
        if (inserted) sizes.push_back(0);
        p.global[ln] = g;
        p.offset[ln] = sizes[g];
        sizes[g] += p.tally[ln].size;
      }
    }
    for (uint32_t &ln : part[0].reached) ln = part[0].global[ln];
  }
  // The bit maps of the lists that reached their size in the first part
  // have their numbers; the others take theirs in the order of the index's
  // lists until the parts show in which order they reached it.
  const size_t dense = dense_size(fi);
  fi->index_lists.resize(sizes.size());
  uint32_t bitmap_count = 0;
  for (uint32_t g : part[0].reached) fi->index_lists[g].bitmap = bitmap_count++;
  const uint32_t known = bitmap_count;
  for (size_t g = 0; g < sizes.size(); g++) {
    gram_list &l = fi->index_lists[g];
    l.size = sizes[g];
    if (l.size >= dense && l.bitmap == no_list) l.bitmap = bitmap_count++;
  }
  fi->bitmaps.resize((size_t)bitmap_count * fi->bitmap_words);
  for (gram_list &l : fi->index_lists)
    if (l.bitmap == no_list) l.numbers.resize(l.size);
#pragma omp parallel for schedule(static, 1) num_threads(threads)
  for (size_t t = 0; t < parts; t++) {
    index_part &p = part[t];
    std::vector<fill_state> fill(p.tally.size());
    for (size_t ln = 0; ln < fill.size(); ln++) {
      gram_list &l = fi->index_lists[p.global.empty() ? ln : p.global[ln]];
      uint32_t before = p.offset[ln], own = p.tally[ln].size;
      fill[ln] = {no_list, 0, nullptr, nullptr};
      if (l.bitmap == no_list) {
        fill[ln].next = l.numbers.data() + before;
        continue;
      }
      fill[ln].bits = fi->bitmaps.data() + (size_t)l.bitmap * fi->bitmap_words;
      if (t > 0 && before < dense && before + own >= dense) fill[ln].countdown = dense - before;
    }
    std::vector<list_tally>().swap(p.tally);
    fill_part(fi, indexed, p, fill);
  }
  // The bit maps of the later parts put in the order their lists reached
  // the size, each moved once along the cycles of the permutation.
  if (bitmap_count > known) {
    std::vector<uint32_t> final_of(bitmap_count - known);  // by the provisional number
    uint32_t next = known;
    for (size_t t = 1; t < parts; t++)
      for (uint32_t g : part[t].reached) final_of[fi->index_lists[g].bitmap - known] = next++;
    for (gram_list &l : fi->index_lists)
      if (l.bitmap != no_list && l.bitmap >= known) l.bitmap = final_of[l.bitmap - known];
    std::vector<uint64_t> held(fi->bitmap_words);
    const size_t bytes = fi->bitmap_words * sizeof(uint64_t);
    for (uint32_t start = 0; start < final_of.size(); start++) {
      if (final_of[start] == no_list) continue;
      // The map at START goes to its final place, the one there to its own,
      // and so on round the cycle.
      memcpy(held.data(), fi->bitmaps.data() + (size_t)(known + start) * fi->bitmap_words, bytes);
      uint32_t at = start;
      while (final_of[at] != no_list) {
        uint32_t to = final_of[at] - known;
        final_of[at] = no_list;
        if (to == start) {
          memcpy(fi->bitmaps.data() + (size_t)(known + to) * fi->bitmap_words, held.data(), bytes);
          break;
        }
        uint64_t *there = fi->bitmaps.data() + (size_t)(known + to) * fi->bitmap_words;
        std::swap_ranges(held.data(), held.data() + fi->bitmap_words, there);
        at = to;
      }
    }
  }
  for (index_part &p : part) p = index_part();

  fi->candidate_limit = (size_t)std::sqrt((double)fi->count);
  if (fi->candidate_limit < 10) fi->candidate_limit = 10;

  for (size_t i = 0; i < fi->count; i++)
    if (indexed[i] && fi->msgid_length[i] < short_bucket_count)
      fi->short_buckets[fi->msgid_length[i]].push_back((uint32_t)i);
  for (auto &b : fi->short_buckets) b.shrink_to_fit();
  if (class_lcs_vectorized()) build_class_text(fi, indexed, threads);
  return fi;
}

size_t message_fuzzy_index_candidate_limit(const message_fuzzy_index *findex) {
  return findex->candidate_limit;
}

message *message_fuzzy_index_search(const message_fuzzy_index *fi, const char *msgctxt,
                                    const char *msgid, double lower_bound, bool heuristic) {
  if (fi == nullptr || msgid == nullptr || fi->count == 0) return nullptr;
  scratch_lease lease(fi);
  search_scratch &s = *lease.s;
  size_t qlen = strlen(msgid);
  memset(s.query_histogram, 0, sizeof s.query_histogram);
  for (size_t k = 0; k < qlen; k++) s.query_histogram[(unsigned char)msgid[k]]++;
  memset(s.query_classes, 0, sizeof s.query_classes);
  for (size_t k = 0; k < qlen; k++) {
    unsigned char &c = s.query_classes[byte_classes.of[(unsigned char)msgid[k]]];
    if (c < 255) c++;
  }
  prepare_lcs(s, msgid, qlen);
  s.class_ready = fi->class_text_ready && s.lcs_ready;
  if (s.class_ready) {
    memset(s.class_masks, 0, s.words * class_lcs_classes * sizeof s.class_masks[0]);
    unsigned char counts[count_classes] = {0};
    for (size_t i = 0; i < qlen; i++) {
      unsigned char c = fi->byte_class_of[(unsigned char)msgid[i]];
      if (c != class_lcs_pad) {
        s.class_masks[i / 64 * class_lcs_classes + c] |= (uint64_t)1 << (i % 64);
        unsigned char &m = counts[fi->count_class_of[(unsigned char)msgid[i]]];
        if (m < 255) m++;
      }
    }
    for (size_t h = 0; h < count_planes; h++)
      class_count_pattern(counts + class_lcs_classes * h, s.class_pattern + 128 * h);
  }

  character_starts(fi->char_length, msgid, s.starts);
  size_t nchars = s.starts.size() - 1;

  // The winner is the candidate with the highest similarity above the
  // lower bound, the earliest in candidate order among equals.  Candidates
  // may therefore be tried in any order, and one is skipped when a bound
  // shows that it cannot reach the current best.  Candidate order is
  // decided only when two are equally similar.
  double best = lower_bound;
  message *winner = nullptr;
  uint32_t winner_number = 0;
  // ties_break: whether an equally similar candidate may still win, which
  // its place in candidate order decides (earlier_than_winner).
  // max_shared: at most that many windows shared with the query, when the
  // bound of min_shared_windows applies; else unknown (SIZE_MAX).
  // The bounds are on the similarity; the goal may add the context bonus.
  auto can_win = [&](double bound, bool ties_break) {
    bound += FUZZY_CONTEXT_BONUS;
    return bound > best || (ties_break && winner != nullptr && bound >= best);
  };
  // The bounds by common length, as a count per candidate length: for the
  // running best, with ties breaking, the least common length (of the
  // shorter length, the common bytes or the subsequence) that passes
  // can_win, found with can_win itself so that the integer comparison
  // decides as the comparison of shares would; one more than the shorter
  // length when none passes.  Most candidates are settled by it without a
  // division.  An entry is computed when first asked for after the best or
  // the presence of a winner changed: a search meets only a few lengths.
  double need_best = -1.0;
  bool need_winner = false;
  // The generation of the entries that hold for the running best.
  auto need_generation = [&]() {
    if (need_best != best || need_winner != (winner != nullptr)) {
      need_best = best;
      need_winner = winner != nullptr;
      s.need_generation++;
    }
    return s.need_generation;
  };
  auto compute_need = [&](size_t clen) __attribute__((noinline))->uint32_t {
    if (s.need_stamp[clen] == need_generation()) return s.need[clen];
    double goal = best - FUZZY_CONTEXT_BONUS;
    size_t total = qlen + clen, most = std::min(qlen, clen);
    double guess = std::floor(goal * (double)total / 2.0);
    size_t c = guess <= 0.0 ? 0 : std::min(most, (size_t)guess);
    while (c > 0 && can_win(share(c - 1, total), true)) c--;
    while (c <= most && !can_win(share(c, total), true)) c++;
    s.need[clen] = (uint32_t)c;
    s.need_stamp[clen] = s.need_generation;
    return (uint32_t)c;
  };
  auto need_for = [&](size_t clen) -> uint32_t {
    if (need_best == best && need_winner == (winner != nullptr) &&
        s.need_stamp[clen] == s.need_generation)
      return s.need[clen];
    return compute_need(clen);
  };
  // The bounds of the length and of the shared windows, which read nothing
  // of the candidate but its length.
  auto passes_length_bounds = [&](uint32_t n, bool ties_break, size_t max_shared) {
    size_t clen = fi->msgid_length[n];
    size_t total = qlen + clen;
    if (!can_win(share(std::min(qlen, clen), total), ties_break)) return false;
    return max_shared == SIZE_MAX ||
           can_win(6.0 / 7.0 + 2.0 * (double)(max_shared + 3) / (7.0 * (double)total) + 1e-9,
                   ties_break);
  };
  // The bounds short of the subsequence.
  auto passes_cheap_bounds = [&](uint32_t n, bool ties_break, size_t max_shared) {
    size_t clen = fi->msgid_length[n];
    size_t total = qlen + clen;
    if (ties_break && max_shared == SIZE_MAX && clen < signature_max_length)
      return common_classes(fi->signatures.data() + (size_t)n * class_count, s.query_classes) >=
             need_for(clen);
    if (!passes_length_bounds(n, ties_break, max_shared)) return false;
    // The signature is nearly as tight as the exact byte counts and much
    // cheaper: a candidate it lets pass goes straight to the subsequence.
    if (clen < signature_max_length)
      return can_win(
          share(common_classes(fi->signatures.data() + (size_t)n * class_count, s.query_classes),
                total),
          ties_break);
    return can_win(share(common_bytes(fi->data.data() + fi->data_start[n], fi->histogram_entries[n],
                                      s.query_histogram),
                         total),
                   ties_break);
  };
  // LCS is the common subsequence's length, or a bound of it.
  auto finish = [&](uint32_t n, bool ties_break, auto &&earlier_than_winner, size_t lcs) {
    size_t total = qlen + fi->msgid_length[n];
    if (s.lcs_ready && !can_win(share(lcs, total), ties_break)) return;
    message *mp = fi->messages[n];
    // With a tie possible, the goal function must be exact at the running
    // best itself; the margin keeps rounding from hiding a tie.
    bool tie_possible = ties_break && winner != nullptr;
    double w = fuzzy_search_goal_function(mp, msgctxt, msgid, tie_possible ? best - 1e-7 : best);
    if (w > best || (tie_possible && w == best && earlier_than_winner(n))) {
      best = w;
      winner = mp;
      winner_number = n;
    }
  };
  auto consider = [&](uint32_t n, bool ties_break, auto &&earlier_than_winner,
                      size_t max_shared = SIZE_MAX) {
    if (!passes_cheap_bounds(n, ties_break, max_shared)) return;
    size_t lcs = 0;
    if (s.lcs_ready) {
      const unsigned char *text =
          fi->data.data() + fi->data_start[n] + 2 * fi->histogram_entries[n];
      size_t clen = fi->msgid_length[n];
      lcs = lcs_length(s, text, clen, qlen, qlen + clen, best - FUZZY_CONTEXT_BONUS);
    }
    finish(n, ties_break, earlier_than_winner, lcs);
  };
  // For the long walks over many candidates: the candidates that pass the
  // cheap bounds wait for a batch and have their subsequences computed
  // together.  Finishing them later against a running best that may have
  // risen meanwhile settles each as trying it at once would: a bound that
  // passed then may fail now, but the subsequence is below every bound and
  // is checked against the best of the moment.
  const size_t lanes = lane_count(s);
  uint32_t batch[max_lanes];
  const unsigned char *batch_texts[max_lanes];
  size_t batch_lengths[max_lanes], batch_out[max_lanes];
  size_t batched = 0;
  auto flush = [&](auto &&earlier_than_winner) {
    if (batched == 0) return;
    for (size_t k = 0; k < batched; k++) {
      uint32_t n = batch[k];
      batch_texts[k] = fi->data.data() + fi->data_start[n] + 2 * fi->histogram_entries[n];
      batch_lengths[k] = fi->msgid_length[n];
    }
    batch_lcs(s, batch_texts, batch_lengths, batched, qlen, batch_out);
    for (size_t k = 0; k < batched; k++) finish(batch[k], true, earlier_than_winner, batch_out[k]);
    batched = 0;
  };
  auto consider_batched = [&](uint32_t n, auto &&earlier_than_winner,
                              size_t max_shared = SIZE_MAX) {
    if (lanes == 0 || fi->msgid_length[n] >= lane_row)
      return consider(n, true, earlier_than_winner, max_shared);
    if (!passes_cheap_bounds(n, true, max_shared)) return;
    __builtin_prefetch(fi->data.data() + fi->data_start[n] + 2 * fi->histogram_entries[n]);
    batch[batched++] = n;
    if (batched == lanes) flush(earlier_than_winner);
  };
  // With the class texts, a candidate of the long walks goes on to the
  // bounds above only if its class subsequence, which bounds its
  // subsequence and sees the order of the bytes, lets it win: a batch of
  // them costs about what four subsequences do.  PASS takes the candidates
  // that do, with the windows they share at most (see passes_cheap_bounds).
  // A batch's lanes all take as many steps as its longest text: the walk
  // outwards from the query's length keeps the longer candidates and the
  // shorter ones in batches apart (the second serves the shorter).
  // A batch holds two: the walk computes the older while the newer fills,
  // so that the texts asked for when their candidates joined it have come
  // from memory by then.
  struct class_batch_state {
    uint32_t number[2 * class_lcs_batch];
    size_t shared[2 * class_lcs_batch];
    uint64_t offsets[2 * class_lcs_batch], steps[2 * class_lcs_batch];
    size_t count = 0;
  } class_batches[2];
  uint32_t class_bounds[class_lcs_batch];
  // The batch's first COUNT (at most class_lcs_batch).
  auto flush_first = [&](class_batch_state &b, size_t count, auto &&pass) {
    class_lcs(s.class_masks, s.words, qlen, fi->class_text.data(), b.offsets, b.steps, count,
              class_bounds);
    const uint32_t *lengths = fi->msgid_length.data();
    uint64_t generation = need_generation();
    for (size_t k = 0; k < count; k++) {
      uint32_t n = b.number[k];
      size_t clen = lengths[n], bound = class_bounds[k];
      if (clen < signature_max_length) {
        if (bound < (s.need_stamp[clen] == generation ? s.need[clen] : compute_need(clen)))
          continue;
      } else if (!can_win(share(bound, qlen + clen), true))
        continue;
      pass(n, b.shared[k]);
      generation = need_generation();
    }
    size_t rest = b.count - count;
    std::copy(b.number + count, b.number + b.count, b.number);
    std::copy(b.shared + count, b.shared + b.count, b.shared);
    std::copy(b.offsets + count, b.offsets + b.count, b.offsets);
    std::copy(b.steps + count, b.steps + b.count, b.steps);
    b.count = rest;
  };
  auto flush_classes = [&](class_batch_state &b, auto &&pass) {
    while (b.count > 0) flush_first(b, std::min(b.count, class_lcs_batch), pass);
  };
  auto class_filter = [&](uint32_t n, size_t max_shared, auto &&pass) {
    if (!s.class_ready) return pass(n, max_shared);
    class_batch_state &b = class_batches[0];
    b.number[b.count] = n;
    b.shared[b.count] = max_shared;
    b.offsets[b.count] = fi->class_start[n];
    b.steps[b.count++] = fi->msgid_length[n];
    if (b.count == class_lcs_batch) flush_classes(b, pass);
  };

  if (nchars >= 4) {
    // The query's windows, each with its index list (null when no indexed
    // message has that 4-gram).
    const size_t m = nchars - 3;
    std::vector<const gram_list *> &lists = s.window_lists;
    lists.assign(m, nullptr);
    for (size_t w = 0; w < m; w++) {
      uint32_t ln = fi->gram_table_.find(msgid + s.starts[w], s.starts[w + 4] - s.starts[w]);
      if (ln != no_list) lists[w] = &fi->index_lists[ln];
    }
    // The number of windows whose 4-gram message n contains: the first key
    // of candidate order.
    auto shared_windows = [&](uint32_t n) {
      uint32_t count = 0;
      for (const gram_list *l : lists)
        if (l && list_contains(fi, *l, n)) count++;
      return count;
    };
    auto earlier = [&](uint32_t n) {
      uint32_t a = shared_windows(n), b = shared_windows(winner_number);
      return a != b ? a > b : fi->place[n] < fi->place[winner_number];
    };

    if (s.counts.size() < fi->count) s.counts.resize(fi->count, 0);
    if (s.touched_bits.size() < fi->count / 64 + 1) s.touched_bits.resize(fi->count / 64 + 1, 0);
    uint64_t *touched_bits = s.touched_bits.data();
    uint32_t *counts = s.counts.data();
    // The messages counted so far, and the lowest and highest of them.
    size_t ntouched = 0;
    uint32_t touched_lo = UINT32_MAX, touched_hi = 0;
    auto touch = [&](uint32_t n) {
      ntouched++;
      touched_lo = std::min(touched_lo, n);
      touched_hi = std::max(touched_hi, n);
      touched_bits[n / 64] |= (uint64_t)1 << (n % 64);
    };
    // Only the numbers in [from, to) are counted: the messages whose length
    // can still win (see length_window).
    uint32_t from = 0, to = (uint32_t)fi->count;
    auto count_one = [&](uint32_t n) {
      if (counts[n]++ == 0) touch(n);
    };
    auto accumulate = [&](const gram_list *l) {
      if (!l || from >= to) return;
      if (l->bitmap != no_list) {
        const uint64_t *bits = list_bitmap(fi, *l);
        for (size_t word = from / 64; word <= (to - 1) / 64; word++) {
          uint64_t b = bits[word] & range_mask(word, from, to);
          while (b) {
            count_one((uint32_t)(word * 64 + (size_t)__builtin_ctzll(b)));
            b &= b - 1;
          }
        }
        return;
      }
      const uint32_t *p = l->numbers.data(), *e = p + l->numbers.size();
      if (from > 0) p = std::lower_bound(p, e, from);
      for (; p < e && *p < to; p++) count_one(*p);
    };
    // The numbers of the messages that pass the length bound against the
    // running best (the bound consider applies first), widened by a byte on
    // each side so that rounding never leaves out one that passes.
    auto length_window = [&]() {
      double b = best - FUZZY_CONTEXT_BONUS - 1e-6;
      if (b <= 0.0) {
        from = 0;
        to = (uint32_t)fi->count;
        return;
      }
      double q = (double)qlen;
      double lo = std::floor(q * b / (2.0 - b)) - 1.0;
      double hi = std::ceil(q * (2.0 - b) / b) + 1.0;
      const uint32_t *lengths = fi->msgid_length.data();
      from =
          lo <= 0.0
              ? 0
              : (uint32_t)(std::lower_bound(lengths, lengths + fi->count, (uint32_t)lo) - lengths);
      to = hi >= (double)UINT32_MAX
               ? (uint32_t)fi->count
               : (uint32_t)(std::upper_bound(lengths, lengths + fi->count, (uint32_t)hi) - lengths);
    };
    // The candidates touched so far, in list order (walking the index's data
    // forwards), with the counters reset.
    auto collect = [&](mapped_vector<candidate> &c) {
      c.clear();
      c.reserve(ntouched);
      if (ntouched == 0) return;
      // A bit per number gives list order without a sort: the words from
      // the lowest touched number to the highest.
      for (size_t word = touched_lo / 64; word <= touched_hi / 64; word++) {
        uint64_t bits = touched_bits[word];
        touched_bits[word] = 0;
        while (bits) {
          uint32_t n = (uint32_t)(word * 64 + (size_t)__builtin_ctzll(bits));
          bits &= bits - 1;
          c.push_back(candidate{n, counts[n], fi->place[n]});
          counts[n] = 0;
        }
      }
      ntouched = 0;
      touched_lo = UINT32_MAX;
      touched_hi = 0;
    };
    auto no_earlier = [](uint32_t) { return false; };

    if (heuristic) {
      // Only the first candidates in order are tried, so every count is
      // needed; they are tried in order, so a later one never wins a tie.
      for (const gram_list *l : lists) accumulate(l);
      mapped_vector<candidate> &c = s.candidates;
      collect(c);
      if (c.size() > fi->candidate_limit) {
        std::nth_element(c.begin(), c.begin() + (fi->candidate_limit - 1), c.end(),
                         candidate_before);
        c.resize(fi->candidate_limit);
      }
      std::sort(c.begin(), c.end(), candidate_before);
      for (const candidate &k : c) consider(k.number, false, no_earlier);
      return winner;
    }

    // Windows from the rarest 4-gram on.  For an ASCII query, in a charset
    // in which ASCII bytes are always characters of their own, a message
    // whose similarity reaches s > 6/7 shares at least k windows with the
    // query (see min_shared_windows); it is then in one of the m - k + 1
    // rarest lists, and the commonest lists need not be read.
    std::vector<size_t> &order = s.window_order;
    order.resize(m);
    for (size_t w = 0; w < m; w++) order[w] = w;
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
      size_t lx = lists[x] ? lists[x]->size : 0, ly = lists[y] ? lists[y]->size : 0;
      return lx != ly ? lx < ly : x < y;
    });
    bool filter = fi->ascii_windows_safe && std::all_of(msgid, msgid + qlen, [](char ch) {
                    return (unsigned char)ch < 0x80;
                  });
    auto lists_needed = [&]() -> size_t {
      if (!filter || winner == nullptr) return m;
      size_t k = min_shared_windows(best - FUZZY_CONTEXT_BONUS, qlen);
      return k <= 1 ? m : m - std::min(k, m) + 1;
    };

    // The likeliest winners first: the candidates sharing most of the rarest
    // quarter of the windows.  They raise the running best, which lets most
    // other candidates fail a bound and, for a close match, spares reading
    // the commonest lists.
    // At least three lists, so that the likeliest stand out from those
    // sharing one window, and enough messages that one of them is likely:
    // more as the catalog grows (at a million messages, stopping at 128
    // made the searches half as slow again), fewer in a small one, where
    // each list read costs more than it spares.
    size_t done = 0;
    size_t first_part = filter ? (m + 3) / 4 : m;
    const size_t enough = std::clamp<size_t>(fi->count / 2000, 64, 256);
    length_window();
    for (; done < first_part && (done < 3 || ntouched < enough); done++)
      accumulate(lists[order[done]]);
    mapped_vector<candidate> &c = s.candidates;
    collect(c);
    std::vector<candidate> &head = s.head;
    head.clear();
    for (const candidate &k : c) {
      if (head.size() < head_size) {
        head.push_back(k);
        std::push_heap(head.begin(), head.end(), candidate_before);
      } else if (candidate_before(k, head.front())) {
        std::pop_heap(head.begin(), head.end(), candidate_before);
        head.back() = k;
        std::push_heap(head.begin(), head.end(), candidate_before);
      }
    }
    std::sort(head.begin(), head.end(), candidate_before);
    auto max_shared = [&](const candidate &k) { return filter ? k.count + (m - done) : SIZE_MAX; };
    for (const candidate &k : head) consider(k.number, true, earlier, max_shared(k));

    size_t needed = lists_needed();
    std::sort(head.begin(), head.end(),
              [](const candidate &x, const candidate &y) { return x.number < y.number; });
    if (done < needed && (needed == m || s.class_ready)) {
      // No count of shared windows bounds anything here (a message either
      // shares one or is no candidate), or too little to be worth counting
      // beside the class subsequence: the rest of the needed lists are
      // united as bits, the dense ones 64 numbers at a time.  A message
      // that can win is in one of them (see lists_needed).
      length_window();
      if (from >= to) return winner;
      for (const candidate &k : c)
        if (k.number >= from && k.number < to)
          touched_bits[k.number / 64] |= (uint64_t)1 << (k.number % 64);
      for (; done < needed; done++) {
        const gram_list *l = lists[order[done]];
        if (!l) continue;
        if (l->bitmap != no_list) {
          const uint64_t *bits = list_bitmap(fi, *l);
          // Whole words inside the window, the two at its ends masked.
          const size_t first = from / 64, last = (to - 1) / 64;
          touched_bits[first] |= bits[first] & range_mask(first, from, to);
          if (last > first + 1)
            or_words(touched_bits + first + 1, bits + first + 1, last - first - 1);
          if (last > first) touched_bits[last] |= bits[last] & range_mask(last, from, to);
        } else {
          const uint32_t *p = l->numbers.data(), *e = p + l->numbers.size();
          if (from > 0) p = std::lower_bound(p, e, from);
          for (; p < e && *p < to; p++) touched_bits[*p / 64] |= (uint64_t)1 << (*p % 64);
        }
      }
      for (const candidate &k : head)
        touched_bits[k.number / 64] &= ~((uint64_t)1 << (k.number % 64));
      // The words are walked outwards from the query's own length, where
      // the likeliest winners are: the running best rises early, and the
      // window it leaves shrinks on both sides as it does.
      const size_t first_word = from / 64, last_word = (to - 1) / 64;
      const uint32_t *lengths = fi->msgid_length.data();
      size_t middle =
          (size_t)(std::lower_bound(lengths + from, lengths + to, (uint32_t)qlen) - lengths);
      size_t up = std::min(middle / 64, last_word);
      size_t down = up;  // the next word below is down - 1
      size_t up_end = last_word + 1, down_end = first_word;
      double window_best = best;
      // A candidate waits in a ring while its signature is fetched.
      constexpr size_t ring_size = 16;
      uint32_t ring[ring_size];
      size_t ring_next = 0, ring_count = 0;
      auto enqueue = [&](uint32_t n) {
        __builtin_prefetch(fi->signatures.data() + (size_t)n * class_count);
        if (ring_count < ring_size) {
          ring[ring_count++] = n;
          return;
        }
        consider_batched(ring[ring_next], earlier);
        ring[ring_next] = n;
        ring_next = (ring_next + 1) % ring_size;
      };
      auto to_ring = [&](uint32_t n, size_t) { enqueue(n); };
      auto walk_word = [&](size_t word, class_batch_state &b) {
        uint64_t bits = touched_bits[word];
        touched_bits[word] = 0;
        if (!s.class_ready) {
          while (bits) {
            enqueue((uint32_t)(word * 64 + (size_t)__builtin_ctzll(bits)));
            bits &= bits - 1;
          }
          return;
        }
        // As class_filter does, with the batch's state in registers, after
        // the counts of classes have left out about half the word: against
        // the least common length of the word's shortest msgid, the least
        // of them all (it grows with the length).
        const uint32_t *starts = fi->class_start.data(), *lengths = fi->msgid_length.data();
        const size_t first = word * 64;
        if (bits != 0 && lengths[first] < signature_max_length)
          bits = class_counts_reaching(fi->class_counts.data() + first, fi->count, count_planes,
                                       std::min<size_t>(64, fi->count - first), s.class_pattern,
                                       need_for(lengths[first]), bits);
        size_t batched = b.count;
        while (bits) {
          uint32_t n = (uint32_t)(word * 64 + (size_t)__builtin_ctzll(bits));
          bits &= bits - 1;
          b.number[batched] = n;
          b.offsets[batched] = starts[n];
          __builtin_prefetch(fi->class_text.data() + starts[n]);
          b.steps[batched++] = lengths[n];
          if (batched == 2 * class_lcs_batch) {
            b.count = batched;
            flush_first(b, class_lcs_batch, to_ring);
            batched = b.count;
          }
        }
        b.count = batched;
      };
      // The counts, and where the class texts start and how long they are,
      // are asked for some words ahead of the walk in each direction: at a
      // million messages they come from memory, and waiting for them took
      // most of the walk's time (a lead of 4 to 8 words spared 30% of the
      // searches' time, 16 a little less).
      constexpr size_t count_lead = 8;
      auto prefetch_word = [&](size_t word) {
        const uint64_t *p = fi->class_counts.data() + word * 64;
        __builtin_prefetch(fi->msgid_length.data() + word * 64);
        // Only for the groups of eight the filter will read (see
        // class_counts_reaching).
        for (uint64_t bits = touched_bits[word]; bits != 0;) {
          size_t group = (size_t)__builtin_ctzll(bits) / 8 * 8;
          for (size_t h = 0; h < count_planes; h++) __builtin_prefetch(p + h * fi->count + group);
          __builtin_prefetch(fi->class_start.data() + word * 64 + group);
          __builtin_prefetch(fi->msgid_length.data() + word * 64 + group);
          bits = group + 8 < 64 ? bits & ~(uint64_t)0 << (group + 8) : 0;
        }
      };
      while (up < up_end || down > down_end) {
        if (s.class_ready) {
          if (up + count_lead < up_end) prefetch_word(up + count_lead);
          if (down >= down_end + count_lead + 1) prefetch_word(down - count_lead - 1);
        }
        if (up < up_end) walk_word(up++, class_batches[0]);
        if (down > down_end) walk_word(--down, class_batches[1]);
        if (best != window_best) {
          window_best = best;
          length_window();
          if (from >= to) break;
          up_end = std::min(up_end, (size_t)(to - 1) / 64 + 1);
          down_end = std::max(down_end, (size_t)from / 64);
        }
      }
      flush_classes(class_batches[0], to_ring);
      flush_classes(class_batches[1], to_ring);
      for (size_t k = 0; k < ring_count; k++)
        consider_batched(ring[(ring_next + k) % ring_size], earlier);
      flush(earlier);
      // The words the shrinking window left out still hold bits.
      for (size_t word = first_word; word < down; word++) touched_bits[word] = 0;
      for (size_t word = up; word <= last_word; word++) touched_bits[word] = 0;
      return winner;
    }

    if (done < needed) {
      // Counters again for what was already seen, so that the rest of the
      // lists adds only the messages not seen yet.
      for (const candidate &k : c) {
        counts[k.number] = k.count;
        touch(k.number);
      }
      // The running best has risen: fewer lengths can still win.
      length_window();
      for (; done < needed; done++) accumulate(lists[order[done]]);
      collect(c);
    }
    size_t next_head = 0;
    auto to_bounds = [&](uint32_t n, size_t shared) { consider_batched(n, earlier, shared); };
    for (size_t i = 0; i < c.size(); i++) {
      while (next_head < head.size() && head[next_head].number < c[i].number) next_head++;
      if (next_head < head.size() && head[next_head].number == c[i].number) continue;
      if (i + 8 < c.size() && !s.class_ready) {
        __builtin_prefetch(fi->signatures.data() + (size_t)c[i + 8].number * class_count);
        __builtin_prefetch(fi->data.data() + fi->data_start[c[i + 8].number]);
      }
      if (s.class_ready && !passes_length_bounds(c[i].number, true, max_shared(c[i]))) continue;
      class_filter(c[i].number, max_shared(c[i]), to_bounds);
    }
    flush_classes(class_batches[0], to_bounds);
    flush(earlier);
    return winner;
  }

  // Fewer than four characters: the similarity can exceed the threshold only
  // for msgids whose byte length is within the factor below.  Candidates are
  // tried in their order, so a later one never wins a tie.
  const double f = 2.0 / (FUZZY_THRESHOLD - FUZZY_CONTEXT_BONUS) - 1.0;
  long lo = (long)std::ceil((double)qlen / f);
  long hi = (long)std::floor((double)qlen * f);
  if (lo < 0) lo = 0;
  if (hi > (long)short_bucket_count - 1) hi = (long)short_bucket_count - 1;
  auto no_earlier = [](uint32_t) { return false; };
  for (long k = lo; k <= hi; k++)
    for (uint32_t n : fi->short_buckets[k]) consider(n, false, no_earlier);
  return winner;
}

void message_fuzzy_index_free(message_fuzzy_index *findex) { delete findex; }

bool message_fuzzy_lcs_batch(const std::string &query, const std::vector<std::string> &texts,
                             double best, std::vector<size_t> &out) {
  auto s = std::make_unique<search_scratch>();
  prepare_lcs(*s, query.c_str(), query.size());
  if (!s->lcs_ready) return false;
  out.assign(texts.size(), 0);
  size_t lanes = lane_count(*s);
  if (lanes == 0) {
    // Such queries have each candidate's subsequence computed on its own.
    for (size_t k = 0; k < texts.size(); k++) {
      size_t len = texts[k].size();
      out[k] = lcs_length(*s, (const unsigned char *)texts[k].data(), len, query.size(),
                          query.size() + len, best);
    }
    return true;
  }
  for (size_t first = 0; first < texts.size(); first += lanes) {
    size_t count = std::min(lanes, texts.size() - first);
    const unsigned char *t[max_lanes];
    size_t lengths[max_lanes];
    for (size_t k = 0; k < count; k++) {
      if (texts[first + k].size() >= lane_row) return false;
      t[k] = (const unsigned char *)texts[first + k].data();
      lengths[k] = texts[first + k].size();
    }
    batch_lcs(*s, t, lengths, count, query.size(), out.data() + first);
  }
  return true;
}

uint64_t message_fuzzy_index_digest(const message_fuzzy_index *fi) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void *p, size_t n) {
    const unsigned char *b = static_cast<const unsigned char *>(p);
    for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 1099511628211ull;
  };
  auto mix_value = [&mix](uint64_t v) { mix(&v, sizeof v); };
  mix_value(fi->count);
  mix(fi->place.data(), fi->place.size() * sizeof(uint32_t));
  mix(fi->msgid_length.data(), fi->msgid_length.size() * sizeof(uint32_t));
  for (size_t n = 0; n < fi->count; n++) mix_value(fi->data_start[n]);
  mix(fi->histogram_entries.data(), fi->histogram_entries.size() * sizeof(uint16_t));
  mix(fi->data.data(), fi->data.size());
  mix(fi->signatures.data(), fi->signatures.size());
  for (const auto &b : fi->short_buckets) {
    mix_value(b.size());
    mix(b.data(), b.size() * sizeof(uint32_t));
  }
  mix_value(fi->candidate_limit);
  mix_value(fi->ascii_windows_safe);
  // The lists by their numbers, each with its 4-gram.
  std::vector<std::pair<const char *, uint32_t>> keys(fi->index_lists.size());
  size_t keyed = 0;
  fi->gram_table_.for_each([&](const char *key, uint32_t length, uint32_t list) {
    keys[list] = {key, length};
    keyed++;
  });
  mix_value(keyed);
  mix_value(fi->index_lists.size());
  mix_value(fi->bitmap_words);
  for (size_t ln = 0; ln < fi->index_lists.size(); ln++) {
    const gram_list &l = fi->index_lists[ln];
    mix_value(keys[ln].second);
    mix(keys[ln].first, keys[ln].second);
    mix_value(l.size);
    mix_value(l.bitmap);
    if (l.bitmap != no_list)
      mix(list_bitmap(fi, l), fi->bitmap_words * sizeof(uint64_t));
    else {
      mix_value(l.numbers.size());
      mix(l.numbers.data(), l.numbers.size() * sizeof(uint32_t));
    }
  }
  mix_value(fi->bitmaps.size());
  return h;
}
