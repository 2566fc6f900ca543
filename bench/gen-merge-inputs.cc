// Generates the inputs of a merge benchmark in a directory:
//   def.po         a translated catalog of --count messages
//   ref.pot        its next template: --mutate-percent of the messages changed
//                  slightly, --new-percent new messages
//   compendium.po  another translated catalog of --count messages
// The text imitates user-interface strings: words drawn with a skewed
// distribution from a pseudo-vocabulary, so that common 4-grams are shared
// by many messages as in real catalogs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

struct generator {
  std::mt19937_64 rng;
  std::vector<std::string> vocabulary;

  explicit generator(unsigned long seed) : rng(seed) {
    static const char *const syllables[] = {"ka",   "lo",  "mi",  "ne",  "ru",  "sa",  "ti",
                                            "vo",   "ber", "con", "dis", "fil", "gra", "ion",
                                            "ment", "pre", "que", "sel", "tra", "ung", "the",
                                            "and",  "ing", "ver", "ter", "ble", "ous", "tion"};
    const size_t nsyl = sizeof syllables / sizeof syllables[0];
    std::unordered_set<std::string> seen;
    // Words are one to four syllables long. A repeated word is dropped and drawn again, so the
    // loop ends with exactly 6000 distinct words, none of them empty.
    while (vocabulary.size() < 6000) {
      int n = 1 + (int)(rng() % 4);
      std::string w;
      for (int i = 0; i < n; i++) w += syllables[rng() % nsyl];
      if (seen.insert(w).second) vocabulary.push_back(w);
    }
  }

  // Skewed: low ranks are much more frequent.
  const std::string &word() {
    // Cubing u pulls the rank towards 0: u = 0.5 gives 6000 * 0.125 = 750, so half of all draws
    // fall on the first 750 words. The cap on the next lines keeps the index valid should rounding
    // yield 6000.
    double u = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
    size_t rank = (size_t)(vocabulary.size() * u * u * u);
    return vocabulary[std::min(rank, vocabulary.size() - 1)];
  }

  // Gives 2 to 11 words joined by single spaces, without quotes, backslashes or newlines. mutate
  // relies on the single spaces and write_entry on the absence of characters to escape.
  std::string sentence() {
    int n = 2 + (int)(rng() % 10);
    std::string s;
    for (int i = 0; i < n; i++) {
      if (i) s += ' ';
      s += word();
    }
    s[0] = (char)toupper((unsigned char)s[0]);
    if (rng() % 3 == 0) s += rng() % 2 ? "..." : ".";
    if (rng() % 7 == 0) s += " %s";
    return s;
  }

  // A slight change: one word replaced, inserted or dropped, or a letter
  // changed.
  std::string mutate(const std::string &s) {
    std::vector<std::string> words;
    size_t start = 0;
    // i runs one past the last character so that the last word is stored as well: "Ab cd" is cut
    // at 2 and at 5.
    for (size_t i = 0; i <= s.size(); i++)
      if (i == s.size() || s[i] == ' ') {
        words.push_back(s.substr(start, i - start));
        start = i + 1;
      }
    switch (rng() % 4) {
      case 0:
        words[rng() % words.size()] = word();
        break;
      case 1:
        words.insert(words.begin() + (rng() % (words.size() + 1)), word());
        break;
      case 2:
        // A text of two words is not shortened but has a letter changed instead, so a result never
        // has fewer than two words.
        if (words.size() > 2) {
          words.erase(words.begin() + (rng() % words.size()));
          break;
        }
        [[fallthrough]];
      default: {
        std::string &w = words[rng() % words.size()];
        // The letter drawn may equal the old one, and the text then comes back unchanged; the
        // caller has to check for that.
        w[rng() % w.size()] = (char)('a' + rng() % 26);
      }
    }
    std::string r;
    for (size_t i = 0; i < words.size(); i++) r += (i ? " " : "") + words[i];
    return r;
  }
};

// Uses no random numbers, so a msgid always gets the same translation. Lowercase letters move 7
// places round the alphabet, a to h and t to a; other characters stay.
std::string translate(const std::string &s) {
  std::string t = "Tr: ";
  for (char c : s) t += (c >= 'a' && c <= 'z') ? (char)('a' + (c - 'a' + 7) % 26) : c;
  return t;
}

void write_header(FILE *fp, bool translated) {
  fprintf(fp,
          "msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: bench 1.0\\n\"\n"
          "\"POT-Creation-Date: 2026-01-01 00:00+0000\\n\"\n"
          "\"PO-Revision-Date: %s\\n\"\n\"Language-Team: German <de@example.org>\\n\"\n"
          "\"MIME-Version: 1.0\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
          "\"Content-Transfer-Encoding: 8bit\\n\"\n"
          "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n",
          translated ? "2026-01-02 00:00+0000" : "YEAR-MO-DA HO:MI+ZONE");
}

void write_entry(FILE *fp, size_t n, const std::string &msgid, const std::string *msgstr) {
  fprintf(fp, "#: src/file%zu.c:%zu\n", n / 50, 10 + n % 50 * 7);
  if (msgid.find("%s") != std::string::npos) fputs("#, c-format\n", fp);
  fprintf(fp, "msgid \"%s\"\nmsgstr \"%s\"\n\n", msgid.c_str(), msgstr ? msgstr->c_str() : "");
}

}  // namespace

int main(int argc, char **argv) {
  size_t count = 100000;
  unsigned long seed = 1;
  double mutate_percent = 5, new_percent = 2;
  const char *out_dir = ".";
  for (int i = 1; i < argc; i++) {
    // Accepts both --count=5 and --count 5, advancing i for the second form. It returns null for
    // another option as well as for a missing value, so a final --count without a number ends in
    // the usage message.
    auto value = [&](const char *name) -> const char * {
      size_t n = strlen(name);
      if (strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') return argv[i] + n + 1;
      if (strcmp(argv[i], name) == 0 && i + 1 < argc) return argv[++i];
      return nullptr;
    };
    const char *v;
    if ((v = value("--count")))
      count = strtoul(v, nullptr, 10);
    else if ((v = value("--seed")))
      seed = strtoul(v, nullptr, 10);
    else if ((v = value("--mutate-percent")))
      mutate_percent = atof(v);
    else if ((v = value("--new-percent")))
      new_percent = atof(v);
    else if ((v = value("--out-dir")))
      out_dir = v;
    else {
      fprintf(stderr,
              "usage: %s [--count N] [--seed S] [--mutate-percent P] [--new-percent P] "
              "[--out-dir DIR]\n",
              argv[0]);
      return 1;
    }
  }

  generator g(seed);
  std::unordered_set<std::string> used;
  auto fresh = [&]() {
    for (;;) {
      std::string s = g.sentence();
      if (used.insert(s).second) return s;
    }
  };
  std::vector<std::string> msgids(count);
  // All base messages are drawn before either percentage is used, so def.po depends on the seed
  // and the count only.
  for (auto &m : msgids) m = fresh();

  std::string dir = out_dir;
  FILE *def = fopen((dir + "/def.po").c_str(), "w");
  FILE *ref = fopen((dir + "/ref.pot").c_str(), "w");
  FILE *comp = fopen((dir + "/compendium.po").c_str(), "w");
  if (!def || !ref || !comp) {
    perror(out_dir);
    return 1;
  }
  write_header(def, true);
  write_header(ref, false);
  write_header(comp, true);
  // A probability must lie between 0 and 1, so both percentages have to be from 0 to 100.
  std::bernoulli_distribution mutated(mutate_percent / 100.0), added(new_percent / 100.0);
  size_t n_ref = 0;
  for (size_t i = 0; i < count; i++) {
    std::string t = translate(msgids[i]);
    write_entry(def, i, msgids[i], &t);
    // A new message goes in before base message i and takes a reference number of its own, so the
    // references of all later messages in ref.pot shift against def.po.
    if (added(g.rng)) write_entry(ref, n_ref++, fresh(), nullptr);
    std::string m = msgids[i];
    if (mutated(g.rng)) {
      std::string changed;
      // The original text is already in the set, so a mutation that changed nothing is refused
      // like any other duplicate and tried again.
      do changed = g.mutate(m);
      while (!used.insert(changed).second);
      m = changed;
    }
    write_entry(ref, n_ref++, m, nullptr);
  }
  // The compendium: other projects' messages, some of them close to ours.
  generator g2(seed + 1000);
  for (size_t i = 0; i < count; i++) {
    // One message in ten is a variant of a base message. The multiplier scatters the picks: with a
    // count of 100000, i = 10 takes message 79190 and i = 20 takes 58380.
    std::string m = (i % 10 == 0) ? g2.mutate(msgids[(i * 7919) % count]) : g2.sentence();
    // A duplicate is skipped, not replaced, so the compendium can hold fewer than count messages.
    // None of them equals a msgid of def.po or ref.pot, which leaves only inexact matches.
    if (!used.insert(m).second) continue;
    std::string t = translate(m);
    write_entry(comp, i, m, &t);
  }
  fclose(def);
  fclose(ref);
  fclose(comp);
  return 0;
}
