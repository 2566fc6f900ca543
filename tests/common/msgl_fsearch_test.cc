#include "src/common/msgl-fsearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "libtralatosrc/format.h"
#include "libtralatosrc/message.h"
#include "libtralatosrc/po-charset.h"

namespace {

struct owned_list {
  message_list *list = message_list_alloc(false);
  ~owned_list() { message_list_free(list, 0); }
  message *add(const std::string &msgid, const std::string &msgstr,
               std::optional<std::string> msgctxt = std::nullopt) {
    message *mp = message_alloc(msgctxt, msgid, std::nullopt, msgstr + std::string(1, '\0'),
                                source_position{"t.po", list->count() + 1});
    message_list_append(list, mp);
    return mp;
  }
};

// UTF-8 character starts of S.
std::vector<std::string> utf8_chars(const std::string &s) {
  std::vector<std::string> chars;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    size_t n = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
    n = std::min(n, s.size() - i);
    chars.push_back(s.substr(i, n));
    i += n;
  }
  return chars;
}

std::vector<std::string> windows_of(const std::string &s) {
  std::vector<std::string> chars = utf8_chars(s), w;
  for (size_t i = 0; i + 4 <= chars.size(); i++)
    w.push_back(chars[i] + chars[i + 1] + chars[i + 2] + chars[i + 3]);
  return w;
}

// The search as a plain walk over every message, for comparison.
message *reference_search(const message_list *list,
                          const std::vector<std::vector<std::string>> &message_windows,
                          const char *msgctxt, const std::string &msgid, double lower_bound,
                          bool heuristic) {
  size_t limit = std::max<size_t>(10, (size_t)std::sqrt((double)list->count()));
  double best = lower_bound;
  message *winner = nullptr;
  auto translated = [](const message *mp) { return !mp->msgstr.empty() && mp->msgstr[0]; };
  std::vector<std::string> qw = windows_of(msgid);
  if (utf8_chars(msgid).size() >= 4) {
    std::vector<std::pair<size_t, size_t>> cands;  // (count, number)
    for (size_t i = 0; i < list->count(); i++) {
      const message *mp = list->items[i];
      if (!translated(mp)) continue;
      const std::vector<std::string> &mw = message_windows[i];
      size_t count = 0;
      for (const std::string &w : qw)
        if (std::find(mw.begin(), mw.end(), w) != mw.end()) count++;
      if (count) cands.push_back({count, i});
    }
    std::sort(cands.begin(), cands.end(), [](auto a, auto b) {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    size_t n = heuristic ? std::min(limit, cands.size()) : cands.size();
    for (size_t k = 0; k < n; k++) {
      message *mp = list->items[cands[k].second];
      double w = fuzzy_search_goal_function(mp, msgctxt, msgid.c_str(), best);
      if (w > best) best = w, winner = mp;
    }
    return winner;
  }
  double f = 2.0 / (0.6 - FUZZY_CONTEXT_BONUS) - 1.0;
  size_t lo = (size_t)std::ceil(msgid.size() / f), hi = (size_t)std::floor(msgid.size() * f);
  for (size_t k = lo; k <= hi; k++)
    for (message *mp : list->items)
      if (translated(mp) && mp->msgid.size() == k) {
        double w = fuzzy_search_goal_function(mp, msgctxt, msgid.c_str(), best);
        if (w > best) best = w, winner = mp;
      }
  return winner;
}

struct random_text {
  std::mt19937 rng{7};
  std::vector<std::string> words{"open", "file",  "the",   "save",   "document", "window", "print",
                                 "page", "close", "error", "cannot", "réseau",   "über",   "a",
                                 "to",   "of",    "%s",    "user",   "name",     "value",  "x"};
  std::string sentence(int max_words) {
    std::string s;
    int n = 1 + rng() % max_words;
    for (int i = 0; i < n; i++) s += (i ? " " : "") + words[rng() % words.size()];
    return s;
  }
  // Changes whole characters, so that the text stays valid UTF-8.
  std::string mutate(const std::string &s) {
    std::vector<std::string> chars = utf8_chars(s);
    if (chars.empty()) return "x";
    switch (rng() % 3) {
      case 0:
        chars.insert(chars.begin() + rng() % chars.size(), "e");
        break;
      case 1:
        chars.erase(chars.begin() + rng() % chars.size());
        break;
      default:
        chars.push_back(" " + words[rng() % words.size()]);
    }
    std::string r;
    for (const std::string &c : chars) r += c;
    return r;
  }
};

// Random catalogs and queries, the queries often close variants of a msgid
// (so that the shortcuts for close matches are taken) and some short.
void agree_with_plain_walk(random_text &g, int messages, int queries, int max_words = 8) {
  owned_list l;
  for (int i = 0; i < messages; i++) {
    std::string id = g.sentence(i % 50 == 0 ? 1 : max_words);
    std::optional<std::string> ctx;
    if (i % 17 == 0) ctx = "menu";
    l.add(id, i % 9 == 0 ? "" : "T" + id, ctx);
  }
  message_fuzzy_index *fi = message_fuzzy_index_alloc(l.list, po_charset_utf8);
  std::vector<std::vector<std::string>> message_windows;
  for (const message *mp : l.list->items) message_windows.push_back(windows_of(mp->msgid));
  int found = 0;
  for (int q = 0; q < queries; q++) {
    std::string query =
        q % 2 ? g.mutate(l.list->items[g.rng() % messages]->msgid) : g.sentence(max_words);
    if (q % 25 == 0) query = std::string("the").substr(0, 1 + q % 3);
    const char *ctx = q % 5 == 0 ? "menu" : nullptr;
    for (bool heuristic : {false, true})
      for (double bound : {0.6, 0.3, 0.8}) {
        message *expected = reference_search(l.list, message_windows, ctx, query, bound, heuristic);
        message *got = message_fuzzy_index_search(fi, ctx, query.c_str(), bound, heuristic);
        ASSERT_EQ(got, expected) << "query '" << query << "' bound " << bound << " heuristic "
                                 << heuristic << "\n got: " << (got ? got->msgid : "(none)")
                                 << "\n expected: " << (expected ? expected->msgid : "(none)");
        found += got != nullptr;
      }
  }
  EXPECT_GT(found, queries);
  message_fuzzy_index_free(fi);
}

// A longest common subsequence by the textbook table, for comparison.
size_t plain_lcs(const std::string &a, const std::string &b) {
  std::vector<size_t> row(b.size() + 1, 0);
  for (size_t i = 0; i < a.size(); i++) {
    size_t diagonal = 0;
    for (size_t j = 0; j < b.size(); j++) {
      size_t up = row[j + 1];
      row[j + 1] = a[i] == b[j] ? diagonal + 1 : std::max(row[j], up);
      diagonal = up;
    }
  }
  return row[b.size()];
}

// Every way the search computes subsequences (one text at a time for each
// number of words, with its early exit, and batches of 8, 4 and 2 lanes)
// against the table, at the lengths where the words of the masks end.
TEST(FuzzyIndex, BatchedSubsequencesAgreeWithThePlainTable) {
  std::mt19937 rng(11);
  auto random_text = [&](size_t len, const std::string &alphabet) {
    std::string t;
    for (size_t i = 0; i < len; i++) t += alphabet[rng() % alphabet.size()];
    return t;
  };
  const std::string narrow = "abcab ", wide = "ab c\xc3\xa9\xe2\x82\xac\xff\x80";
  const size_t query_lengths[] = {1, 5, 63, 64, 65, 127, 128, 129, 200, 255, 256, 257, 512, 600};
  const size_t text_lengths[] = {0, 1, 2, 31, 63, 64, 65, 100, 127, 128, 129, 300, 700, 1023};
  const double bests[] = {0.0, 0.5, 0.8, 0.95};
  for (const std::string *alphabet : {&narrow, &wide})
    for (size_t qlen : query_lengths) {
      std::string query = random_text(qlen, *alphabet);
      std::vector<std::string> texts;
      for (size_t len : text_lengths) {
        texts.push_back(random_text(len, *alphabet));
        // A close variant, so that some lanes stay alive to the end.
        std::string v = query.substr(0, std::min(len, query.size()));
        for (size_t k = 0; k < v.size(); k += 7) v[k] = (*alphabet)[rng() % alphabet->size()];
        texts.push_back(v);
      }
      texts.push_back(query);
      // Odd counts leave a partial batch, computed one text at a time.
      texts.resize(texts.size() - 1 + (qlen % 2));
      std::vector<size_t> expected;
      for (const std::string &t : texts) expected.push_back(plain_lcs(query, t));
      for (double best : bests) {
        std::vector<size_t> got;
        ASSERT_TRUE(message_fuzzy_lcs_batch(query, texts, best, got)) << qlen;
        ASSERT_EQ(got.size(), texts.size());
        for (size_t k = 0; k < texts.size(); k++) {
          double total = (double)(qlen + texts[k].size());
          double share = 2.0 * (double)expected[k] / total + 1e-9;
          SCOPED_TRACE(testing::Message()
                       << "query " << qlen << " text " << texts[k].size() << " best " << best);
          if (share >= best)
            EXPECT_EQ(got[k], expected[k]);
          else {
            EXPECT_GE(got[k], expected[k]);
            EXPECT_LT(2.0 * (double)got[k] / total + 1e-9, best);
          }
        }
      }
    }
  std::vector<size_t> got;
  // No subsequence for these: the cheaper bounds alone settle them.
  EXPECT_FALSE(message_fuzzy_lcs_batch("", {"abc"}, 0.0, got));
  EXPECT_FALSE(message_fuzzy_lcs_batch(std::string(1025, 'a'), {"abc"}, 0.0, got));
}

TEST(FuzzyIndex, AgreesWithAPlainWalkOverTheList) {
  random_text mixed;
  agree_with_plain_walk(mixed, 500, 300);
  random_text ascii;
  ascii.words = {"open",  "file",  "the", "save", "document", "window", "print",    "page",
                 "close", "error", "to",  "of",   "%s",       "x",      "the file", "is"};
  agree_with_plain_walk(ascii, 400, 300);
}

// Msgids of one to some 500 bytes: the subsequence is computed over one,
// several and more than four words of query bits, and the longest msgids
// have byte counts the class signatures cannot hold.
TEST(FuzzyIndex, AgreesWithAPlainWalkOnLongMessages) {
  random_text g;
  g.rng.seed(23);
  agree_with_plain_walk(g, 150, 60, 70);
}

// Many close variants of a few strings: the running best is high, and
// which variant wins depends on every edit.
TEST(FuzzyIndex, AgreesWithAPlainWalkAmongCloseVariants) {
  std::mt19937 rng(11);
  auto random_string = [&](size_t len) {
    std::string r;
    for (size_t i = 0; i < len; i++) r += "abcdef "[rng() % 7];
    return r;
  };
  auto edit = [&](std::string t, int edits) {
    for (int e = 0; e < edits && !t.empty(); e++) {
      size_t at = rng() % t.size();
      switch (rng() % 3) {
        case 0:
          t.erase(at, 1);
          break;
        case 1:
          t.insert(at, 1, "abcdef"[rng() % 6]);
          break;
        default:
          t[at] = "abcdef"[rng() % 6];
      }
    }
    return t;
  };
  std::vector<std::string> bases;
  for (int b = 0; b < 8; b++) bases.push_back(random_string(20 + rng() % 50));
  owned_list l;
  for (int i = 0; i < 400; i++) l.add(edit(bases[i % 8], 1 + i % 7), "T");
  std::vector<std::vector<std::string>> message_windows;
  for (const message *mp : l.list->items) message_windows.push_back(windows_of(mp->msgid));
  message_fuzzy_index *fi = message_fuzzy_index_alloc(l.list, po_charset_utf8);
  for (int q = 0; q < 400; q++) {
    std::string query = edit(bases[q % 8], 1 + q % 5);
    message *expected = reference_search(l.list, message_windows, nullptr, query, 0.6, false);
    message *got = message_fuzzy_index_search(fi, nullptr, query.c_str(), 0.6, false);
    ASSERT_EQ(got, expected) << "query '" << query << "'";
  }
  message_fuzzy_index_free(fi);
}

// Queries beyond the longest the subsequence bound serves, and candidates
// beyond the rows that the batched subsequences copy, among shorter ones.
TEST(FuzzyIndex, AgreesWithAPlainWalkOnVeryLongMessages) {
  random_text g;
  g.rng.seed(31);
  agree_with_plain_walk(g, 60, 20, 220);
}

// Equal msgids far apart in a long walk: which one wins depends on the
// shared windows and then on the place, whatever batch each lands in.
TEST(FuzzyIndex, EqualCandidatesInOneWalkGoToTheEarliest) {
  random_text g;
  g.words = {"open", "file", "the", "save", "document", "window", "print", "page", "close"};
  owned_list l;
  std::vector<message *> copies;
  for (int i = 0; i < 600; i++) {
    if (i % 97 == 40)
      copies.push_back(l.add("print the open document window", "T"));
    else if (i % 97 == 70)
      l.add("print the open document windows", "T");
    else
      l.add(g.sentence(6), i % 7 == 0 ? "" : "T");
  }
  std::vector<std::vector<std::string>> message_windows;
  for (const message *mp : l.list->items) message_windows.push_back(windows_of(mp->msgid));
  message_fuzzy_index *fi = message_fuzzy_index_alloc(l.list, po_charset_utf8);
  for (const char *query : {"print the open document window", "print the open document wind",
                            "print an open document window x", "xprint the open document windo"})
    for (double bound : {0.6, 0.3}) {
      message *expected = reference_search(l.list, message_windows, nullptr, query, bound, false);
      message *got = message_fuzzy_index_search(fi, nullptr, query, bound, false);
      ASSERT_EQ(got, expected) << "query '" << query << "' bound " << bound;
    }
  EXPECT_EQ(message_fuzzy_index_search(fi, nullptr, "print the open document window", 0.6, false),
            copies[0]);
  message_fuzzy_index_free(fi);
}

// More than 255 equal bytes: a bound that took saturated counts for exact
// ones would reject the closer, longer message.
TEST(FuzzyIndex, LongRunsOfOneByteKeepTheirCounts) {
  owned_list l;
  l.add(std::string(250, 'a'), "T");
  message *closer = l.add(std::string(290, 'a'), "T");
  message_fuzzy_index *fi = message_fuzzy_index_alloc(l.list, po_charset_utf8);
  EXPECT_EQ(message_fuzzy_index_search(fi, nullptr, std::string(300, 'a').c_str(), 0.6, false),
            closer);
  message_fuzzy_index_free(fi);
}

TEST(FuzzyIndex, OnlyTranslatedMessagesAreCandidates) {
  owned_list l;
  l.add("Open the file", "");
  l.add("Open the files", "Dateien öffnen");
  message_fuzzy_index *fi = message_fuzzy_index_alloc(l.list, po_charset_utf8);
  EXPECT_EQ(message_fuzzy_index_search(fi, nullptr, "Open the file", 0.6, false), l.list->items[1]);
  message_fuzzy_index_free(fi);

  owned_list none;
  none.add("Open the file", "");
  none.add("abc", "");
  fi = message_fuzzy_index_alloc(none.list, po_charset_utf8);
  EXPECT_EQ(message_fuzzy_index_search(fi, nullptr, "Open the file", 0.0, false), nullptr);
  EXPECT_EQ(message_fuzzy_index_search(fi, nullptr, "abc", 0.0, false), nullptr);
  message_fuzzy_index_free(fi);
}

TEST(FuzzyIndex, BoundIsStrictAndTiesGoToTheEarlierMessage) {
  owned_list l;
  message *first = l.add("Print the page", "Erste");
  l.add("Print the page", "Zweite");
  message_fuzzy_index *fi = message_fuzzy_index_alloc(l.list, po_charset_utf8);
  const char *query = "Print the pages";
  double w = fuzzy_search_goal_function(first, nullptr, query, 0.0);
  ASSERT_GT(w, 0.6);
  EXPECT_EQ(message_fuzzy_index_search(fi, nullptr, query, 0.6, false), first);
  EXPECT_EQ(message_fuzzy_index_search(fi, nullptr, query, w, false), nullptr);
  EXPECT_EQ(message_fuzzy_index_search(fi, nullptr, query, w - 1e-6, true), first);
  message_fuzzy_index_free(fi);
}

TEST(FuzzyIndex, ShortQueriesUseTheLengthBuckets) {
  owned_list l;
  l.add("ab", "x");
  // Four characters of four bytes each: 16 bytes, within reach of a
  // three-character query of 12 bytes.
  l.add("\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x81", "y");
  message_fuzzy_index *fi = message_fuzzy_index_alloc(l.list, po_charset_utf8);
  EXPECT_EQ(message_fuzzy_index_search(fi, nullptr, "abc", 0.6, false), l.list->items[0]);
  EXPECT_EQ(message_fuzzy_index_search(
                fi, nullptr, "\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80", 0.6, false),
            l.list->items[1]);
  EXPECT_EQ(message_fuzzy_index_search(fi, nullptr, "q", 0.6, false), nullptr);
  EXPECT_EQ(message_fuzzy_index_search(fi, nullptr, "", 0.6, false), nullptr);
  message_fuzzy_index_free(fi);
}

// 4-grams of multibyte characters that agree in their first eight bytes
// (or more) are different keys: a query whose only 4-gram no msgid has
// finds nothing, however similar its bytes.
TEST(FuzzyIndex, FourGramsAlikeInTheirFirstBytesStayApart) {
  const struct {
    const char *indexed, *query;
  } cases[] = {
      {"文件打开", "文件打印"},  // 12 bytes each, the first 10 alike
      {"文件打开", "文件打a"},   // 12 and 10 bytes, the first 8 alike
      {"文件打a", "文件打b"},    // 10 bytes each
      {"éééa", "éééb"},          // 7 bytes: the key in one word
      {"ééab", "ééac"},          // 6 bytes, read as two overlapping halves
      {"éabc", "éabd"},          // 5 bytes
  };
  for (const auto &c : cases) {
    owned_list l;
    l.add(c.indexed, "x");
    message_fuzzy_index *fi = message_fuzzy_index_alloc(l.list, po_charset_utf8);
    EXPECT_EQ(message_fuzzy_index_search(fi, nullptr, c.indexed, 0.6, false), l.list->items[0]);
    EXPECT_EQ(message_fuzzy_index_search(fi, nullptr, c.query, 0.6, false), nullptr)
        << c.indexed << " found for " << c.query;
    message_fuzzy_index_free(fi);
  }
}

// The index built in parts, each counting its own 4-grams and reaching the
// size of a bit map at its own messages, is the index built in one: the
// same lists in the same order, the same numbers and the same bit maps in
// the same order.
TEST(FuzzyIndex, BuiltInPartsTheIndexIsTheSame) {
  random_text g;
  g.rng.seed(5);
  g.words.insert(g.words.end(), {"文件", "打开", "保存", "ошибка", "файл"});
  owned_list l;
  for (int i = 0; i < 2000; i++) {
    // Some msgids long enough for byte histograms, some untranslated.
    std::string id = g.sentence(i % 40 == 0 ? 90 : 10);
    l.add(id, i % 7 == 0 ? "" : "T");
  }
  message_fuzzy_index *whole = message_fuzzy_index_alloc_parts(l.list, po_charset_utf8, 1);
  const uint64_t digest = message_fuzzy_index_digest(whole);
  for (size_t parts : {2, 3, 7, 16, 2000, 5000}) {
    message_fuzzy_index *fi = message_fuzzy_index_alloc_parts(l.list, po_charset_utf8, parts);
    EXPECT_EQ(message_fuzzy_index_digest(fi), digest) << parts << " parts";
    for (int q = 0; q < 20; q++) {
      std::string query = g.mutate(l.list->items[q * 97]->msgid);
      EXPECT_EQ(message_fuzzy_index_search(fi, nullptr, query.c_str(), 0.6, false),
                message_fuzzy_index_search(whole, nullptr, query.c_str(), 0.6, false));
    }
    message_fuzzy_index_free(fi);
  }
  // A different index has a different digest.
  l.add("open the file", "T");
  message_fuzzy_index *other = message_fuzzy_index_alloc_parts(l.list, po_charset_utf8, 3);
  EXPECT_NE(message_fuzzy_index_digest(other), digest);
  message_fuzzy_index_free(other);
  message_fuzzy_index_free(whole);
}

TEST(FuzzyIndex, TruncatedMultibyteTextStaysInsideTheString) {
  owned_list l;
  l.add("abcdef\xf0", "x");
  l.add("\xe2\x82", "y");
  message_fuzzy_index *fi = message_fuzzy_index_alloc(l.list, po_charset_utf8);
  EXPECT_EQ(message_fuzzy_index_search(fi, nullptr, "abcdef\xf0\x9f", 0.6, false),
            l.list->items[0]);
  message_fuzzy_index_search(fi, nullptr, "\xf0", 0.6, false);
  message_fuzzy_index_search(fi, nullptr, "ab\xf0\x9f", 0.6, true);
  message_fuzzy_index_free(fi);
}

TEST(FuzzyIndex, ConcurrentSearchesSeeTheSameResults) {
  random_text g;
  owned_list l;
  for (int i = 0; i < 3000; i++) {
    std::string id = g.sentence(8) + " " + std::to_string(i);
    l.add(id, "T");
  }
  std::vector<std::string> queries;
  for (int q = 0; q < 400; q++) queries.push_back(g.mutate(l.list->items[g.rng() % 3000]->msgid));
  message_fuzzy_index *fi = message_fuzzy_index_alloc(l.list, po_charset_utf8);
  std::vector<message *> expected;
  for (const std::string &q : queries)
    expected.push_back(message_fuzzy_index_search(fi, nullptr, q.c_str(), 0.6, false));
  std::vector<std::vector<message *>> got(6);
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; t++)
    threads.emplace_back([&, t] {
      got[t].resize(queries.size());
      for (size_t k = 0; k < queries.size(); k++) {
        size_t q = (k + t * 37) % queries.size();
        got[t][q] = message_fuzzy_index_search(fi, nullptr, queries[q].c_str(), 0.6, false);
      }
    });
  for (auto &th : threads) th.join();
  for (int t = 0; t < 6; t++) EXPECT_EQ(got[t], expected) << "thread " << t;
  message_fuzzy_index_free(fi);
}

// Work areas go with their index: threads that search two indexes of
// different sizes in turn, and one rebuilt in between, must see what a
// single thread sees.
TEST(FuzzyIndex, ThreadsSearchingTwoIndexesInTurnSeeTheSameResults) {
  random_text g;
  owned_list small, large;
  for (int i = 0; i < 200; i++) small.add(g.sentence(6) + " " + std::to_string(i), "T");
  for (int i = 0; i < 4000; i++) large.add(g.sentence(8) + " " + std::to_string(i), "T");
  std::vector<std::string> queries;
  for (int q = 0; q < 200; q++) {
    const owned_list &from = q % 2 ? small : large;
    queries.push_back(g.mutate(from.list->items[g.rng() % from.list->count()]->msgid));
  }
  message_fuzzy_index *fs = message_fuzzy_index_alloc(small.list, po_charset_utf8);
  message_fuzzy_index *fl = message_fuzzy_index_alloc(large.list, po_charset_utf8);
  std::vector<message *> expected_small, expected_large;
  for (const std::string &q : queries) {
    expected_small.push_back(message_fuzzy_index_search(fs, nullptr, q.c_str(), 0.3, false));
    expected_large.push_back(message_fuzzy_index_search(fl, nullptr, q.c_str(), 0.3, false));
  }
  for (int round = 0; round < 2; round++) {
    std::vector<std::vector<message *>> got_small(4), got_large(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
      threads.emplace_back([&, t] {
        got_small[t].resize(queries.size());
        got_large[t].resize(queries.size());
        for (size_t k = 0; k < queries.size(); k++) {
          size_t q = (k + t * 53) % queries.size();
          got_large[t][q] = message_fuzzy_index_search(fl, nullptr, queries[q].c_str(), 0.3, false);
          got_small[t][q] = message_fuzzy_index_search(fs, nullptr, queries[q].c_str(), 0.3, false);
        }
      });
    for (auto &th : threads) th.join();
    for (int t = 0; t < 4; t++) {
      EXPECT_EQ(got_small[t], expected_small) << "round " << round << " thread " << t;
      EXPECT_EQ(got_large[t], expected_large) << "round " << round << " thread " << t;
    }
    message_fuzzy_index_free(fs);
    fs = message_fuzzy_index_alloc(small.list, po_charset_utf8);
  }
  message_fuzzy_index_free(fs);
  message_fuzzy_index_free(fl);
}

}  // namespace
