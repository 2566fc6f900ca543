#include "src/msgl-fsearch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lib/xalloc.h"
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
    size_t n = char_length(s + pos);
    if (n == 0) n = 1;
    size_t k = 1;
    while (k < n && s[pos + k] != '\0') k++;
    pos += k;
  }
  starts.push_back((uint32_t)pos);
}

inline uint64_t hash_bytes(const char *p, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; i++) h = (h ^ (unsigned char)p[i]) * 1099511628211ull;
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ull;
  h ^= h >> 32;
  return h;
}

// Open-addressing table from 4-gram bytes to the number of its index list.
// The keys point into the indexed msgids, which outlive the table.
struct gram_table {
  struct slot {
    uint64_t hash;
    const char *key;
    uint32_t length;
    uint32_t list;
  };
  std::vector<slot> slots;
  size_t used = 0;

  void init(size_t expected) {
    size_t cap = 64;
    while (cap < expected * 2) cap <<= 1;
    slots.assign(cap, slot{0, nullptr, 0, no_list});
    used = 0;
  }

  size_t probe(const char *key, uint32_t length, uint64_t hash) const {
    size_t mask = slots.size() - 1;
    size_t i = hash & mask;
    for (;;) {
      const slot &s = slots[i];
      if (s.list == no_list) return i;
      if (s.hash == hash && s.length == length && memcmp(s.key, key, length) == 0) return i;
      i = (i + 1) & mask;
    }
  }

  uint32_t find(const char *key, uint32_t length) const {
    if (slots.empty()) return no_list;
    return slots[probe(key, length, hash_bytes(key, length))].list;
  }

  // The list number of KEY; a new key gets NEXT_LIST and *inserted is set.
  uint32_t find_or_insert(const char *key, uint32_t length, uint32_t next_list, bool *inserted) {
    uint64_t hash = hash_bytes(key, length);
    size_t i = probe(key, length, hash);
    if (slots[i].list != no_list) {
      *inserted = false;
      return slots[i].list;
    }
    slots[i] = slot{hash, key, length, next_list};
    *inserted = true;
    if (++used * 2 > slots.size()) grow();
    return next_list;
  }

  void grow() {
    std::vector<slot> old;
    old.swap(slots);
    slots.assign(old.size() * 2, slot{0, nullptr, 0, no_list});
    size_t mask = slots.size() - 1;
    for (const slot &s : old)
      if (s.list != no_list) {
        size_t i = s.hash & mask;
        while (slots[i].list != no_list) i = (i + 1) & mask;
        slots[i] = s;
      }
  }
};

struct candidate {
  uint32_t number;
  uint32_t count;  // windows of the query whose 4-gram the message contains
  double bound;    // no similarity can exceed this
};

// More shared 4-grams first, then the earlier message.
inline bool candidate_before(const candidate &a, const candidate &b) {
  if (a.count != b.count) return a.count > b.count;
  return a.number < b.number;
}

// Per-thread work areas of a search, kept between searches.
struct search_scratch {
  std::vector<uint32_t> counts;  // by message number; all zero between searches
  std::vector<uint32_t> touched;
  std::vector<candidate> candidates;
  std::vector<uint32_t> starts;
  uint32_t query_histogram[256];
};

}  // namespace

struct message_fuzzy_index {
  message *const *messages = nullptr;
  size_t count = 0;
  character_iterator_t char_length = nullptr;
  gram_table gram_table_;
  // Index lists: message numbers in ascending order, each number once.
  std::vector<std::vector<uint32_t>> index_lists;
  size_t candidate_limit = 10;
  std::vector<uint32_t> short_buckets[short_bucket_count];
  // Byte length and byte histogram of each msgid, for a cheap upper bound of
  // the similarity: a histogram entry is (byte << 8) | count, the count 255
  // standing for "255 or more".
  std::vector<uint32_t> msgid_length;
  std::vector<uint32_t> histogram_start;  // count + 1 offsets
  std::vector<uint16_t> histogram;
};

namespace {

bool is_indexed(const message *mp) { return !mp->msgstr.empty() && mp->msgstr[0] != '\0'; }

// The similarity is the share of the two msgids' bytes that a longest common
// subsequence covers, 2 * common / (len1 + len2); the bytes the two have in
// common as multisets bound the common subsequence, and the shorter length
// bounds that.  A context difference only lowers the value.
double similarity_bound(const message_fuzzy_index *fi, uint32_t n, const uint32_t *qhist,
                        size_t qlen) {
  size_t clen = fi->msgid_length[n];
  size_t total = qlen + clen;
  if (total == 0) return 1.0;
  size_t common = 0;
  const uint16_t *h = fi->histogram.data();
  for (uint32_t k = fi->histogram_start[n], end = fi->histogram_start[n + 1]; k < end; k++) {
    unsigned byte = h[k] >> 8, c = h[k] & 0xff;
    uint32_t q = qhist[byte];
    common += (c == 255 || c > q) ? q : c;
  }
  return 2.0 * (double)common / (double)total + 1e-9;
}

search_scratch &scratch() {
  static thread_local search_scratch s;
  return s;
}

}  // namespace

message_fuzzy_index *message_fuzzy_index_alloc(const message_list *list,
                                               const char *canon_charset) {
  auto *fi = new message_fuzzy_index;
  fi->messages = list->items.data();
  fi->count = list->items.size();
  if (fi->count >= UINT32_MAX) xalloc_die();
  fi->char_length = canon_charset ? po_charset_character_iterator(canon_charset) : nullptr;
  if (fi->char_length == nullptr) fi->char_length = single_byte_length;
  fi->gram_table_.init(std::min<size_t>(fi->count * 10, (size_t)1 << 24));

  fi->msgid_length.resize(fi->count);
  fi->histogram_start.resize(fi->count + 1);
  std::vector<uint32_t> starts;
  uint32_t local_histogram[256];
  for (size_t i = 0; i < fi->count; i++) {
    const message *mp = fi->messages[i];
    const char *msgid = mp->msgid.c_str();
    size_t len = strlen(msgid);
    fi->msgid_length[i] = (uint32_t)std::min<size_t>(len, UINT32_MAX);
    fi->histogram_start[i] = (uint32_t)fi->histogram.size();
    if (!is_indexed(mp)) continue;

    memset(local_histogram, 0, sizeof local_histogram);
    for (size_t k = 0; k < len; k++) local_histogram[(unsigned char)msgid[k]]++;
    for (unsigned b = 0; b < 256; b++)
      if (local_histogram[b])
        fi->histogram.push_back((uint16_t)((b << 8) | std::min<uint32_t>(local_histogram[b], 255)));

    character_starts(fi->char_length, msgid, starts);
    size_t nchars = starts.size() - 1;
    for (size_t w = 0; w + 4 <= nchars; w++) {
      bool inserted;
      uint32_t ln = fi->gram_table_.find_or_insert(msgid + starts[w], starts[w + 4] - starts[w],
                                                   (uint32_t)fi->index_lists.size(), &inserted);
      if (inserted) {
        fi->index_lists.emplace_back(1, (uint32_t)i);
      } else {
        std::vector<uint32_t> &l = fi->index_lists[ln];
        if (l.back() != (uint32_t)i) l.push_back((uint32_t)i);
      }
    }
  }
  fi->histogram_start[fi->count] = (uint32_t)fi->histogram.size();
  for (auto &l : fi->index_lists) l.shrink_to_fit();

  fi->candidate_limit = (size_t)std::sqrt((double)fi->count);
  if (fi->candidate_limit < 10) fi->candidate_limit = 10;

  for (size_t i = 0; i < fi->count; i++) {
    const message *mp = fi->messages[i];
    if (is_indexed(mp)) {
      size_t len = strlen(mp->msgid.c_str());
      if (len < short_bucket_count) fi->short_buckets[len].push_back((uint32_t)i);
    }
  }
  for (auto &b : fi->short_buckets) b.shrink_to_fit();
  return fi;
}

size_t message_fuzzy_index_candidate_limit(const message_fuzzy_index *findex) {
  return findex->candidate_limit;
}

message *message_fuzzy_index_search(const message_fuzzy_index *fi, const char *msgctxt,
                                    const char *msgid, double lower_bound, bool heuristic) {
  if (fi == nullptr || msgid == nullptr || fi->count == 0) return nullptr;
  search_scratch &s = scratch();
  size_t qlen = strlen(msgid);
  memset(s.query_histogram, 0, sizeof s.query_histogram);
  for (size_t k = 0; k < qlen; k++) s.query_histogram[(unsigned char)msgid[k]]++;

  character_starts(fi->char_length, msgid, s.starts);
  size_t nchars = s.starts.size() - 1;

  double best = lower_bound;
  message *winner = nullptr;
  // A candidate whose bound does not exceed the running best cannot win:
  // the goal function would return at most that bound.
  auto consider = [&](uint32_t n, double bound) {
    if (bound <= best) return;
    message *mp = fi->messages[n];
    double w = fuzzy_search_goal_function(mp, msgctxt, msgid, best);
    if (w > best) {
      best = w;
      winner = mp;
    }
  };

  if (nchars >= 4) {
    if (s.counts.size() < fi->count) s.counts.resize(fi->count, 0);
    for (size_t w = 0; w + 4 <= nchars; w++) {
      uint32_t ln = fi->gram_table_.find(msgid + s.starts[w], s.starts[w + 4] - s.starts[w]);
      if (ln == no_list) continue;
      for (uint32_t n : fi->index_lists[ln])
        if (s.counts[n]++ == 0) s.touched.push_back(n);
    }
    s.candidates.clear();
    for (uint32_t n : s.touched) {
      uint32_t c = s.counts[n];
      s.counts[n] = 0;
      if (heuristic) {
        // Which candidates are tried depends on the order alone, so the
        // bound is applied only after the cut.
        s.candidates.push_back(candidate{n, c, 0.0});
      } else {
        size_t clen = fi->msgid_length[n];
        size_t shorter = std::min(qlen, clen);
        if (qlen + clen > 0 && 2.0 * (double)shorter / (double)(qlen + clen) + 1e-9 <= lower_bound)
          continue;
        double bound = similarity_bound(fi, n, s.query_histogram, qlen);
        if (bound > lower_bound) s.candidates.push_back(candidate{n, c, bound});
      }
    }
    s.touched.clear();
    size_t limit = s.candidates.size();
    if (heuristic && limit > fi->candidate_limit) {
      limit = fi->candidate_limit;
      std::nth_element(s.candidates.begin(), s.candidates.begin() + (limit - 1),
                       s.candidates.end(), candidate_before);
      std::sort(s.candidates.begin(), s.candidates.begin() + limit, candidate_before);
    } else {
      std::sort(s.candidates.begin(), s.candidates.end(), candidate_before);
    }
    for (size_t i = 0; i < limit; i++) {
      candidate &c = s.candidates[i];
      if (heuristic) c.bound = similarity_bound(fi, c.number, s.query_histogram, qlen);
      consider(c.number, c.bound);
    }
    return winner;
  }

  // Fewer than four characters: the similarity can exceed the threshold only
  // for msgids whose byte length is within the factor below.
  const double f = 2.0 / FUZZY_THRESHOLD - 1.0;
  size_t l = std::min(qlen, short_query_max_bytes * 4);
  long lo = (long)std::ceil((double)l / f);
  long hi = (long)std::floor((double)l * f);
  if (lo < 0) lo = 0;
  if (hi > (long)short_bucket_count - 1) hi = (long)short_bucket_count - 1;
  for (long k = lo; k <= hi; k++)
    for (uint32_t n : fi->short_buckets[k])
      consider(n, similarity_bound(fi, n, s.query_histogram, qlen));
  return winner;
}

void message_fuzzy_index_free(message_fuzzy_index *findex) { delete findex; }
