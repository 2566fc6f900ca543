// Generates a large, realistic PO catalog for benchmarks: comments,
// references, flags, plurals, contexts, fuzzy and obsolete entries and
// non-ASCII translations.  The same seed always gives the same base entries,
// so that a catalog and a changed template (--mutate-percent, --new-percent)
// can be made for merge benchmarks.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// main reads the options, writes the header entry, then builds and prints the base entries one at
// a time and after them the new ones, so memory use does not grow with the count. make_entry draws
// an entry from a random stream seeded by the seed and the entry's index alone, so entry 500 keeps
// its key whether the run makes a thousand entries or a million, translated or not. Changes come
// from mutate, with streams of its own, between building and printing. print_entry and
// print_string turn the result into PO syntax. Two runs make a matching pair only with the same
// seed and count.
const char *const words[] = {
    "file",     "open",     "save",        "close",   "the",       "a",       "cannot",
    "read",     "write",    "error",       "while",   "directory", "option",  "invalid",
    "argument", "missing",  "value",       "for",     "user",      "name",    "select",
    "message",  "catalog",  "translation", "window",  "button",    "press",   "to",
    "continue", "network",  "connection",  "failed",  "server",    "timeout", "retry",
    "later",    "settings", "preferences", "default", "color",     "font",    "size",
    "print",    "page",     "document",    "format",  "is",        "not",     "supported",
    "unknown",  "command",  "line",        "of",      "in",        "with",    "and",
    "or",       "new",      "old",         "remove",  "add",       "item",    "list",
    "search",   "results",  "found",       "no",      "matches"};
// Mixed scripts make the translations hold characters of one, two and three bytes in UTF-8, the
// charset the header declares.
const char *const target_words[] = {"Datei",
                                    "öffnen",
                                    "speichern",
                                    "schließen",
                                    "die",
                                    "eine",
                                    "kann",
                                    "nicht",
                                    "lesen",
                                    "schreiben",
                                    "Fehler",
                                    "während",
                                    "Verzeichnis",
                                    "Option",
                                    "ungültig",
                                    "Argument",
                                    "fehlt",
                                    "Wert",
                                    "für",
                                    "Benutzer",
                                    "Name",
                                    "wählen",
                                    "Nachricht",
                                    "Übersetzung",
                                    "Fenster",
                                    "Schaltfläche",
                                    "drücken",
                                    "fortfahren",
                                    "Netzwerk",
                                    "Verbindung",
                                    "fehlgeschlagen",
                                    "Zeitüberschreitung",
                                    "später",
                                    "Einstellungen",
                                    "Größe",
                                    "Seite",
                                    "Dokument",
                                    "Format",
                                    "été",
                                    "créé",
                                    "fenêtre",
                                    "ошибка",
                                    "файл",
                                    "открыть",
                                    "ファイル",
                                    "開く",
                                    "保存",
                                    "错误",
                                    "文件",
                                    "확인"};
constexpr size_t nwords = sizeof words / sizeof words[0];
constexpr size_t ntarget = sizeof target_words / sizeof target_words[0];

// Both runs of a merge pair need the same no_plurals too, or plural entries of one are singular in
// the other. new_percent is relative to count, so 200 adds twice as many entries as the base has.
struct options {
  long count = 100000;
  unsigned long seed = 1;
  bool untranslated = false;
  double mutate_percent = 0;
  double new_percent = 0;
  bool no_plurals = false;  // for formats without plural forms
  const char *output = nullptr;
};

// Bytes other than the quote, backslash, newline and tab pass through unchanged, which keeps
// multi-byte UTF-8 characters whole.
std::string escape(const std::string &s) {
  std::string r;
  for (char c : s) {
    if (c == '"' || c == '\\') {
      r += '\\';
      r += c;
    } else if (c == '\n')
      r += "\\n";
    else if (c == '\t')
      r += "\\t";
    else
      r += c;
  }
  return r;
}

// Draws min_words to max_words words, both included: 1 and 10 give 1 + (0 to 9). max_words must
// not be below min_words, as the span is the divisor of the remainder.
std::string sentence(std::mt19937_64 &rng, const char *const *vocab, size_t n, int min_words,
                     int max_words) {
  int k = min_words + (int)(rng() % (max_words - min_words + 1));
  std::string s;
  for (int i = 0; i < k; i++) {
    if (i) s += ' ';
    s += vocab[rng() % n];
  }
  // Only an ASCII letter is raised; the first byte of a word such as "öffnen" lies outside a to z
  // and stays as it is.
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] -= 32;
  return s;
}

// An empty comment, extracted, plural or prev_msgid means that the entry has none and nothing is
// printed for it. The context has its own flag, has_ctxt, which alone decides whether msgctxt is
// written. msgstr holds one string, or two with a plural, and is never empty, since print_entry
// reads msgstr[0] for a singular entry.
struct entry {
  std::string comment, extracted;
  std::vector<std::string> refs;
  bool fuzzy = false, obsolete = false, c_format = false;
  std::string ctxt;
  bool has_ctxt = false;
  std::string msgid, plural;
  std::vector<std::string> msgstr;
  std::string prev_msgid;
};

// The order of the draws matters: whatever goes into the key or the source references is drawn
// before the first test of o.untranslated. That option skips later draws, so a template and its
// translation still agree on msgid, context, plural and references. A new draw placed earlier
// changes all that follows it in the entry.
entry make_entry(unsigned long seed, long index, const options &o, bool is_new) {
  std::mt19937_64 rng(seed * 1000003ULL + (uint64_t)index * 7919ULL + (is_new ? 17 : 0));
  entry e;
  int kind = rng() % 100;
  bool long_text = kind < 5;
  e.msgid = long_text ? sentence(rng, words, nwords, 15, 40) + ".\n" +
                            sentence(rng, words, nwords, 10, 30) + "."
                      : sentence(rng, words, nwords, 1, 10);
  // The flag is set together with the directive, so the c-format mark in the output agrees with
  // the text.
  if (rng() % 4 == 0) {
    e.msgid += ": %s";
    e.c_format = true;
  }
  // Keep keys distinct.
  e.msgid += " #" + std::to_string(index) + (is_new ? "n" : "");
  if (rng() % 20 == 0) {
    e.has_ctxt = true;
    e.ctxt = words[rng() % nwords];
  }
  // The draw stands before the option test, so that --no-plurals still uses up one number and the
  // references drawn next stay the same.
  bool plural = rng() % 10 == 0 && !o.no_plurals;
  if (plural) e.plural = e.msgid + " (plural)";
  int nrefs = 1 + rng() % 3;
  for (int i = 0; i < nrefs; i++)
    e.refs.push_back("src/module" + std::to_string(rng() % 40) + "/file" +
                     std::to_string(rng() % 200) + ".c:" + std::to_string(1 + rng() % 3000));
  if (rng() % 10 == 0) e.extracted = "TRANSLATORS: " + sentence(rng, words, nwords, 3, 12);
  bool translated = !o.untranslated && rng() % 100 < 85;
  if (!o.untranslated && rng() % 20 == 0) e.comment = sentence(rng, words, nwords, 2, 6);
  if (!o.untranslated && rng() % 10 == 0) {
    e.fuzzy = true;
    if (rng() % 2) e.prev_msgid = sentence(rng, words, nwords, 1, 8);
  }
  if (!o.untranslated && rng() % 33 == 0) e.obsolete = true;
  // Two forms match nplurals=2 in the header. Without a translation the strings are still added,
  // but empty.
  int nforms = plural ? 2 : 1;
  for (int i = 0; i < nforms; i++)
    e.msgstr.push_back(translated ? sentence(rng, target_words, ntarget, 1, long_text ? 40 : 10)
                                  : std::string());
  return e;
}

// Alters the msgid slightly so that it no longer matches exactly but stays close. The number that
// make_entry appended survives in all three cases, so changed keys remain distinct from one
// another. The context is left alone.
void mutate(entry *e, unsigned long seed, long index) {
  std::mt19937_64 rng(seed * 31337ULL + (uint64_t)index);
  switch (rng() % 3) {
    case 0:
      e->msgid += "!";
      break;
    case 1:
      e->msgid.insert(0, "The ");
      break;
    default: {
      // The word goes in after the first one: "Open file #3" becomes "Open really file #3".
      size_t sp = e->msgid.find(' ');
      if (sp != std::string::npos)
        e->msgid.insert(sp, " really");
      else
        e->msgid += " now";
    }
  }
  // The plural is derived from the msgid, so it is made again to follow the change.
  if (!e->plural.empty()) e->plural = e->msgid + " (plural)";
}

// The prefix is repeated on continuation lines, because in an obsolete entry each of them must
// carry the mark too.
void print_string(FILE *fp, const char *prefix, const char *keyword, const std::string &s) {
  std::string esc = escape(s);
  // Only a newline with text after it calls for the multi-line form; a string whose sole newline
  // is its last character stays on one line.
  if (s.find('\n') != std::string::npos && s.find('\n') + 1 < s.size()) {
    fprintf(fp, "%s%s \"\"\n", prefix, keyword);
    size_t i = 0;
    while (i < s.size()) {
      size_t nl = s.find('\n', i);
      // A piece runs through its newline, or to the end of the string when none is left:
      // "Ab.\nCd." has its newline at 3, so the pieces are 0 to 4 and 4 to 7. As end is always
      // beyond i, the loop ends.
      size_t end = nl == std::string::npos ? s.size() : nl + 1;
      fprintf(fp, "%s\"%s\"\n", prefix, escape(s.substr(i, end - i)).c_str());
      i = end;
    }
  } else
    fprintf(fp, "%s%s \"%s\"\n", prefix, keyword, esc.c_str());
}

// Lines come out in the order comments, references, flags, previous msgid, context, msgid,
// translation. An obsolete entry gets neither extracted comments nor references, and its previous
// msgid takes a mark different from that of its other strings.
void print_entry(FILE *fp, const entry &e, bool untranslated) {
  const char *p = e.obsolete ? "#~ " : "";
  if (!e.comment.empty()) fprintf(fp, "# %s\n", e.comment.c_str());
  if (!e.obsolete) {
    if (!e.extracted.empty()) fprintf(fp, "#. %s\n", e.extracted.c_str());
    fprintf(fp, "#:");
    for (const std::string &r : e.refs) fprintf(fp, " %s", r.c_str());
    fprintf(fp, "\n");
  }
  if (e.fuzzy || e.c_format) {
    fprintf(fp, "#, %s%s%s\n", e.fuzzy ? "fuzzy" : "", e.fuzzy && e.c_format ? ", " : "",
            e.c_format ? "c-format" : "");
  }
  if (!e.prev_msgid.empty()) print_string(fp, e.obsolete ? "#~| " : "#| ", "msgid", e.prev_msgid);
  if (e.has_ctxt) print_string(fp, p, "msgctxt", e.ctxt);
  print_string(fp, p, "msgid", e.msgid);
  if (!e.plural.empty()) {
    print_string(fp, p, "msgid_plural", e.plural);
    for (size_t i = 0; i < e.msgstr.size(); i++)
      print_string(fp, p, ("msgstr[" + std::to_string(i) + "]").c_str(), e.msgstr[i]);
  } else
    print_string(fp, p, "msgstr", e.msgstr[0]);
  fprintf(fp, "\n");
}

// Help that was asked for goes to stdout with status 0, a usage error to stderr. As it never
// returns, callers need no code for the case after it.
[[noreturn]] void usage(int status) {
  fprintf(status ? stderr : stdout,
          "Usage: gen-catalog [--count N] [--seed S] [--untranslated] [--mutate-percent P]\n"
          "                   [--new-percent P] [--no-plurals] [-o FILE]\n");
  exit(status);
}

}  // namespace

int main(int argc, char **argv) {
  options o;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    // Takes the argument after the option and advances i through the reference capture, so the
    // loop does not read the value as an option. A missing value ends in the usage message.
    auto value = [&]() -> const char * {
      if (i + 1 >= argc) usage(1);
      return argv[++i];
    };
    if (a == "--count")
      o.count = strtol(value(), nullptr, 10);
    else if (a == "--seed")
      o.seed = strtoul(value(), nullptr, 10);
    else if (a == "--untranslated")
      o.untranslated = true;
    else if (a == "--no-plurals")
      o.no_plurals = true;
    else if (a == "--mutate-percent")
      o.mutate_percent = strtod(value(), nullptr);
    else if (a == "--new-percent")
      o.new_percent = strtod(value(), nullptr);
    else if (a == "-o" || a == "--output")
      o.output = value();
    else if (a == "--help" || a == "-h")
      usage(0);
    else
      usage(1);
  }
  if (o.count < 0 || o.count > 100000000 || o.mutate_percent < 0 || o.mutate_percent > 100 ||
      o.new_percent < 0 || o.new_percent > 1000)
    usage(1);
  FILE *fp = o.output ? fopen(o.output, "w") : stdout;
  if (fp == nullptr) {
    perror(o.output);
    return 1;
  }
  fprintf(fp, "# Benchmark catalog.\n");
  // The entry with the empty msgid is the PO header and has to come before the others.
  fprintf(fp, "msgid \"\"\nmsgstr \"\"\n");
  fprintf(fp, "\"Project-Id-Version: bench 1.0\\n\"\n");
  fprintf(fp, "\"POT-Creation-Date: 2026-01-01 00:00+0000\\n\"\n");
  fprintf(fp, "\"PO-Revision-Date: %s\\n\"\n",
          o.untranslated ? "YEAR-MO-DA HO:MI+ZONE" : "2026-01-02 00:00+0000");
  fprintf(fp, "\"Language: %s\\n\"\n", o.untranslated ? "" : "de");
  fprintf(fp, "\"MIME-Version: 1.0\\n\"\n");
  fprintf(fp, "\"Content-Type: text/plain; charset=%s\\n\"\n", o.untranslated ? "UTF-8" : "UTF-8");
  fprintf(fp, "\"Content-Transfer-Encoding: 8bit\\n\"\n");
  fprintf(fp, "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n");
  // The choice of entries to change has a stream apart from those of the entries, so another
  // percentage alters which entries change but not their base text.
  std::mt19937_64 pick(o.seed ^ 0x9e3779b97f4a7c15ULL);
  for (long i = 0; i < o.count; i++) {
    entry e = make_entry(o.seed, i, o, false);
    // Works in hundredths of a percent: 2.5 accepts the draws 0 to 249 of 10000.
    if (o.mutate_percent > 0 && (double)(pick() % 10000) < o.mutate_percent * 100)
      mutate(&e, o.seed, i);
    if (o.untranslated && e.obsolete) continue;
    print_entry(fp, e, o.untranslated);
  }
  // The fraction is dropped: 150 entries at 1 percent give 1 new entry. The new indices start at
  // count, and their keys end in "n", so they cannot equal a base key.
  long extra = (long)(o.count * o.new_percent / 100);
  for (long i = 0; i < extra; i++)
    print_entry(fp, make_entry(o.seed, o.count + i, o, true), o.untranslated);
  // Output is buffered, so a full disk may show only when fclose writes out the rest; its result
  // therefore counts as a write error. stdout is not closed here.
  if (ferror(fp) || (o.output && fclose(fp) != 0)) {
    perror(o.output ? o.output : "stdout");
    return 1;
  }
  return 0;
}
