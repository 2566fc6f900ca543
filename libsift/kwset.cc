// Keyword set search: Boyer-Moore for a single keyword, Commentz-Walter for
// sets.  The trie holds the keywords reversed, so that a candidate match is
// verified backwards from the byte where the shift table stopped.
#include "libsift/kwset.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "libmoro/libmoro.h"

namespace {

struct trie_node;

struct trie_edge {
  unsigned char label;
  trie_node *child;
};

struct trie_node {
  unsigned int accept_index = 0;  // 0, or 2 * first keyword ending here + 1
  std::vector<trie_edge> edges;   // sorted by label: lookups by binary search
  trie_node *parent = nullptr;
  trie_node *fail = nullptr;
  int depth = 0;
  int shift = 0;
  int max_shift = 0;
};

trie_node *find_edge(const trie_node *node, unsigned char label) {
  auto it = std::lower_bound(node->edges.begin(), node->edges.end(), label,
                             [](const trie_edge &e, unsigned char l) { return e.label < l; });
  return it != node->edges.end() && it->label == label ? it->child : nullptr;
}

// Whether every label of B is also a label of A.
bool hasevery(const trie_node *a, const trie_node *b) {
  for (const trie_edge &e : b->edges)
    if (find_edge(a, e.label) == nullptr) return false;
  return true;
}

}  // namespace

struct kwset {
  std::deque<trie_node> node_pool;  // stable addresses, freed at once
  int word_count = 0;
  trie_node *root = nullptr;
  int min_depth = INT_MAX;
  int max_depth = -1;
  unsigned char delta[256] = {};
  trie_node *root_next[256] = {};
  std::string target;  // the keyword itself on the Boyer-Moore path
  size_t target_shift = 0;
  const unsigned char *fold_table = nullptr;

  unsigned char fold(unsigned char c) const { return fold_table ? fold_table[c] : c; }
};

kwset *kwsalloc(const unsigned char *fold_table) {
  kwset *kws = new (std::nothrow) kwset;
  if (kws == nullptr) return nullptr;
  try {
    kws->root = &kws->node_pool.emplace_back();
  } catch (const std::bad_alloc &) {
    delete kws;
    return nullptr;
  }
  kws->fold_table = fold_table;
  return kws;
}

const char *kwsincr(kwset *kws, const char *keyword, size_t length) {
  if (length >= INT_MAX) return _("memory exhausted");
  try {
    trie_node *node = kws->root;
    for (size_t i = length; i-- > 0;) {
      unsigned char label = kws->fold((unsigned char)keyword[i]);
      auto it = std::lower_bound(node->edges.begin(), node->edges.end(), label,
                                 [](const trie_edge &e, unsigned char l) { return e.label < l; });
      if (it != node->edges.end() && it->label == label) {
        node = it->child;
        continue;
      }
      trie_node *child = &kws->node_pool.emplace_back();
      child->parent = node;
      child->depth = node->depth + 1;
      node->edges.insert(it, trie_edge{label, child});
      node = child;
    }
    if (node->accept_index == 0) node->accept_index = 2 * (unsigned int)kws->word_count + 1;
  } catch (const std::bad_alloc &) {
    return _("memory exhausted");
  }
  kws->word_count++;
  int depth = (int)length;
  if (depth < kws->min_depth) kws->min_depth = depth;
  if (depth > kws->max_depth) kws->max_depth = depth;
  return nullptr;
}

const char *kwsprep(kwset *kws) {
  unsigned char local_delta[256];
  memset(local_delta, kws->min_depth < 256 ? kws->min_depth : 255, sizeof local_delta);

  if (kws->word_count == 1 && kws->fold_table == nullptr) {
    // The only keyword, in its own order: the trie holds it reversed along
    // a chain of single edges.
    size_t len = (size_t)kws->min_depth;
    kws->target.assign(len, '\0');
    const trie_node *node = kws->root;
    for (size_t i = len; i-- > 0;) {
      kws->target[i] = (char)node->edges[0].label;
      node = node->edges[0].child;
    }
    for (size_t i = 0; i < len; i++) {
      size_t shift = len - (i + 1);
      local_delta[(unsigned char)kws->target[i]] = (unsigned char)std::min<size_t>(shift, 255);
    }
    kws->target_shift = len;
    for (size_t i = 0; i + 1 < len; i++)
      if (kws->target[i] == kws->target[len - 1]) kws->target_shift = len - (i + 1);
  } else {
    // Level order of the trie.
    std::vector<trie_node *> order;
    order.push_back(kws->root);
    for (size_t k = 0; k < order.size(); k++) {
      trie_node *n = order[k];
      for (const trie_edge &e : n->edges) order.push_back(e.child);
    }
    for (trie_node *n : order) {
      n->shift = kws->min_depth;
      n->max_shift = kws->min_depth;
    }
    for (trie_node *n : order) {
      for (const trie_edge &e : n->edges) {
        if (n->depth < local_delta[e.label]) local_delta[e.label] = (unsigned char)n->depth;
        trie_node *f = n->fail;
        trie_node *target = nullptr;
        for (; f != nullptr; f = f->fail)
          if ((target = find_edge(f, e.label)) != nullptr) break;
        e.child->fail = target != nullptr ? target : kws->root;
      }
      for (trie_node *f = n->fail; f != nullptr; f = f->fail) {
        if (!hasevery(f, n)) f->shift = std::min(f->shift, n->depth - f->depth);
        if (n->accept_index != 0) f->max_shift = std::min(f->max_shift, n->depth - f->depth);
      }
    }
    for (size_t k = 1; k < order.size(); k++) {
      trie_node *n = order[k];
      n->max_shift = std::min(n->max_shift, n->parent->max_shift);
      n->shift = std::min(n->shift, n->max_shift);
    }
    for (int c = 0; c < 256; c++)
      kws->root_next[c] = find_edge(kws->root, kws->fold((unsigned char)c));
  }
  for (int c = 0; c < 256; c++) kws->delta[c] = local_delta[kws->fold((unsigned char)c)];
  return nullptr;
}

// Horspool-style Boyer-Moore: the shift of the window's last byte, and a
// full comparison when that byte ends the keyword.
static size_t bmexec(const kwset *kws, const char *text, size_t size) {
  size_t len = (size_t)kws->min_depth;
  if (len == 0) return 0;
  if (len > size) return SIZE_MAX;
  if (len == 1) {
    const void *p = memchr(text, kws->target[0], size);
    return p ? (size_t)((const char *)p - text) : SIZE_MAX;
  }
  const unsigned char *t = (const unsigned char *)text;
  const unsigned char *key = (const unsigned char *)kws->target.data();
  size_t end = len;  // the window is [end - len, end)
  for (;;) {
    size_t d = kws->delta[t[end - 1]];
    if (d == 0) {
      if (memcmp(t + end - len, key, len - 1) == 0) return end - len;
      d = kws->target_shift;
    }
    if (size - end < d) return SIZE_MAX;
    end += d;
  }
}

namespace {
struct cw_found {
  size_t start = SIZE_MAX;
  const trie_node *node = nullptr;
};
}  // namespace

// Walks backwards from the byte at BEG - 1, the last byte of a candidate
// match, along the trie; accepting nodes whose start is at or before LIMIT
// are remembered in FOUND.  Returns the shift of the last node reached.
static int cw_verify(const kwset *kws, const unsigned char *text, size_t end, size_t limit,
                     cw_found *found) {
  size_t beg = end - 1;
  const trie_node *node = kws->root_next[text[beg]];
  if (node == nullptr) return 0;
  if (node->accept_index != 0 && beg <= limit) *found = {beg, node};
  int d = node->shift;
  while (beg > 0) {
    const trie_node *child = find_edge(node, kws->fold(text[beg - 1]));
    if (child == nullptr) break;
    beg--;
    node = child;
    if (node->accept_index != 0 && beg <= limit) *found = {beg, node};
    d = node->shift;
  }
  return d;
}

static size_t cwexec(const kwset *kws, const char *text_, size_t size, kwset_match *match) {
  const unsigned char *text = (const unsigned char *)text_;
  size_t min_depth = (size_t)kws->min_depth;
  if (kws->word_count == 0 || size < min_depth) return SIZE_MAX;

  cw_found found;
  size_t end = 0;
  if (min_depth == 0) {
    found = {0, kws->root};
  } else {
    size_t d = min_depth;
    while (size - end >= d) {
      end += d;
      d = kws->delta[text[end - 1]];
      if (d != 0) continue;
      d = (size_t)cw_verify(kws, text, end, SIZE_MAX, &found);
      if (found.node != nullptr) break;
      if (d == 0) d = 1;
    }
    if (found.node == nullptr) return SIZE_MAX;
  }

  // A match that starts at or before the one found may end later: look
  // for the leftmost, then longest, among the ends up to max_depth on.
  for (;;) {
    size_t lim = std::min(size, found.start + (size_t)kws->max_depth);
    cw_found better;
    size_t d = 1;
    while (lim > end && lim - end >= d) {
      end += d;
      d = kws->delta[text[end - 1]];
      if (d != 0) continue;
      d = (size_t)cw_verify(kws, text, end, found.start, &better);
      if (better.node != nullptr) break;  // the earliest end decides first
      if (d == 0) d = 1;
    }
    if (better.node == nullptr) break;
    found = better;
  }
  if (match != nullptr) {
    match->index = (int)(found.node->accept_index / 2);
    match->offset = found.start;
    match->length = (size_t)found.node->depth;
  }
  return found.start;
}

size_t kwsexec(kwset *kws, const char *text, size_t size, kwset_match *match) {
  if (kws->word_count == 1 && kws->fold_table == nullptr) {
    size_t r = bmexec(kws, text, size);
    if (r != SIZE_MAX && match != nullptr) *match = {0, r, (size_t)kws->min_depth};
    return r;
  }
  return cwexec(kws, text, size, match);
}

void kwsfree(kwset *kws) { delete kws; }
