// The run-time message lookup.
//
// Where a lookup looks: the domain's bound directory (or the locale
// directory of the build), then LOCALE/LC_MESSAGES/DOMAIN.mo for each
// locale name to try.  The names to try come from the LC_MESSAGES locale of
// the calling thread (its own, set with uselocale, else the program's, set
// with setlocale): when that is "C" or "POSIX" nothing is
// translated and LANGUAGE is ignored; otherwise LANGUAGE, when set and not
// empty, is a colon-separated list of names tried in order, else the locale's
// own name is tried.  "C.UTF-8" is not the C locale: with it, LANGUAGE
// applies.  Each name is tried as language_territory.codeset@modifier and then
// with fewer parts, down to the bare language.
//
// Translations are converted to OUTPUT_CHARSET when it is set, else to the
// character set of the locale (LC_CTYPE).  A translation that cannot be
// converted is not returned: the caller gets its own message back.
//
// Threads: one mutex guards the bindings, the loaded files and the
// conversions.  Each thread keeps the search list of its last lookup context
// and reuses it, without the mutex, while that context (locale name,
// LANGUAGE, OUTPUT_CHARSET, codeset, domain and the generation of the
// bindings) stays the same; the loaded files are read-only.  While the
// library's own setlocale sees every change of the program's locale
// (locale-watch.cc), a thread using that locale learns that it is unchanged
// from a count, without reading it.  Loaded files and converted strings are
// never freed, so a returned pointer stays valid for the life of the
// process.
#include "libmoro/libmoro.h"

#include <dirent.h>
#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>
#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#define HAVE_SINGLE_THREADED 1
#else
#define HAVE_SINGLE_THREADED 0
#endif

#include <atomic>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "config.h"
#include "libmoro/locale-watch.h"
#include "libmoro/mo-file.h"
#include "libmoro/plural-exp.h"

namespace {

// A catalog together with its conversions to the charsets asked for.
struct loaded_file {
  std::unique_ptr<moro::mo_catalog> catalog;
  struct conversion {
    bool identity = false;
    bool unusable = false;
    iconv_t cd = (iconv_t)-1;
    // Translation index -> converted bytes (all plural forms), and the
    // indexes whose conversion failed.
    std::unordered_map<size_t, std::unique_ptr<std::string>> converted;
    std::unordered_map<size_t, bool> failed;
  };
  std::map<std::string, std::unique_ptr<conversion>> conversions;
};

struct state {
  std::mutex mu;
  std::string current_domain = "messages";
  std::map<std::string, std::string> bindings;  // domain -> directory
  std::set<std::string> interned;               // returned strings stay valid
  std::unordered_map<std::string, std::unique_ptr<loaded_file>> files;  // path -> file or null
  // Lookup context (directory, domain, locale, LANGUAGE) -> the files to search.
  std::unordered_map<std::string, std::vector<loaded_file *>> search_lists;
  std::string scratch_key;
  const std::string default_dir = LOCALEDIR;
};

// Never destroyed: lookups may run from exit handlers or other threads
// while static destructors run.
state &st() {
  static state *s = new state;
  return *s;
}

const char *intern(state &s, const std::string &v) { return s.interned.insert(v).first->c_str(); }

std::string normalize_codeset(const std::string &codeset) {
  std::string r;
  bool digits_only = true;
  for (unsigned char c : codeset) {
    if (isalnum(c)) {
      r += char(tolower(c));
      if (!isdigit(c)) digits_only = false;
    }
  }
  if (digits_only && !r.empty()) r = "iso" + r;
  return r;
}

// The names to try for one locale name, from the most specific to the
// bare language.
void locale_variants(const std::string &name, std::vector<std::string> *out) {
  size_t end_lang = name.find_first_of("_.@");
  std::string language = name.substr(0, end_lang);
  if (language.empty()) return;
  std::string territory, codeset, modifier;
  size_t at = name.find('@');
  if (at != std::string::npos) modifier = name.substr(at);  // with '@'
  std::string rest =
      name.substr(language.size(), (at == std::string::npos ? name.size() : at) - language.size());
  size_t dot = rest.find('.');
  if (dot != std::string::npos) {
    codeset = rest.substr(dot);  // with '.'
    rest = rest.substr(0, dot);
  }
  territory = rest;  // with '_' or empty
  std::vector<std::string> codesets;
  if (!codeset.empty()) {
    codesets.push_back(codeset);
    std::string norm = "." + normalize_codeset(codeset.substr(1));
    if (norm != codeset && norm.size() > 1) codesets.push_back(norm);
  }
  auto add = [&](const std::string &v) {
    for (const std::string &o : *out)
      if (o == v) return;
    out->push_back(v);
  };
  // The modifier is the most significant part, then the territory, then the
  // codeset.
  for (int mask = 7; mask >= 0; mask--) {
    bool with_mod = mask & 4, with_terr = mask & 2, with_cs = mask & 1;
    if ((with_mod && modifier.empty()) || (with_terr && territory.empty()) ||
        (with_cs && codeset.empty()))
      continue;
    std::string base = language + (with_terr ? territory : "");
    std::string mod = with_mod ? modifier : "";
    if (with_cs)
      for (const std::string &c : codesets) add(base + c + mod);
    else
      add(base + mod);
  }
}

std::vector<loaded_file *> &search_list(state &s, const std::string &dir, const std::string &domain,
                                        const char *locale, const char *language) {
  // Reused between calls (under the mutex) so that a lookup allocates
  // nothing once its context is known.
  std::string &key = s.scratch_key;
  key.assign(dir);
  key += '\0';
  key += domain;
  key += '\0';
  key += locale;
  key += '\0';
  if (language != nullptr) key += language;
  auto it = s.search_lists.find(key);
  if (it != s.search_lists.end()) return it->second;

  std::vector<std::string> names;
  if (language != nullptr && *language != '\0') {
    std::string list = language;
    size_t p = 0;
    while (p <= list.size()) {
      size_t e = list.find(':', p);
      if (e == std::string::npos) e = list.size();
      std::string item = list.substr(p, e - p);
      p = e + 1;
      if (item.empty()) continue;
      // An explicit C in the list means: untranslated from here on.
      if (item == "C" || item == "POSIX") break;
      locale_variants(item, &names);
    }
  } else {
    locale_variants(locale, &names);
  }
  std::vector<loaded_file *> files;
  for (const std::string &n : names) {
    // A name with a '/' would leave the catalog directory.
    if (n.find('/') != std::string::npos || n == "." || n == "..") continue;
    std::string path = dir + "/" + n + "/LC_MESSAGES/" + domain + ".mo";
    auto f = s.files.find(path);
    if (f == s.files.end()) {
      std::unique_ptr<loaded_file> lf;
      if (auto cat = moro::mo_catalog_open(path.c_str())) {
        lf = std::make_unique<loaded_file>();
        lf->catalog = std::move(cat);
      }
      f = s.files.emplace(path, std::move(lf)).first;
    }
    if (f->second) files.push_back(f->second.get());
  }
  return s.search_lists.emplace(key, std::move(files)).first->second;
}

bool same_charset(const std::string &a, const std::string &b) {
  return normalize_codeset(a) == normalize_codeset(b);
}

// The translation in the target charset, or null when it cannot be
// converted.
loaded_file::conversion &conversion_for(loaded_file *f, const std::string &target) {
  auto &slot = f->conversions[target];
  if (!slot) {
    slot = std::make_unique<loaded_file::conversion>();
    const std::string &from = f->catalog->charset;
    if (from.empty() || target.empty() || same_charset(from, target)) {
      slot->identity = true;
    } else {
      slot->cd = iconv_open((target + "//TRANSLIT").c_str(), from.c_str());
      if (slot->cd == (iconv_t)-1) slot->cd = iconv_open(target.c_str(), from.c_str());
      // A conversion iconv does not know: the catalog's own bytes are the
      // best there is.
      if (slot->cd == (iconv_t)-1) slot->identity = true;
    }
  }
  return *slot;
}

const std::string *converted(loaded_file *f, const std::string &target, size_t index,
                             const char *trans, size_t len, bool *identity) {
  loaded_file::conversion &c = conversion_for(f, target);
  if (c.identity) {
    *identity = true;
    return nullptr;
  }
  *identity = false;
  auto it = c.converted.find(index);
  if (it != c.converted.end()) return it->second.get();
  if (c.failed.count(index)) return nullptr;
  iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  // Convert the final NUL too, so the forms' NULs all come through.
  char *in = const_cast<char *>(trans);
  size_t inleft = len + 1;
  std::vector<char> buf(4 * (len + 1) + 16);
  bool ok = true;
  while (inleft > 0) {
    char *o = buf.data();
    size_t oleft = buf.size();
    size_t r = iconv(c.cd, &in, &inleft, &o, &oleft);
    out.append(buf.data(), o - buf.data());
    if (r == (size_t)-1 && errno != E2BIG) {
      ok = false;
      break;
    }
  }
  if (ok) {
    char *o = buf.data();
    size_t oleft = buf.size();
    if (iconv(c.cd, nullptr, nullptr, &o, &oleft) == (size_t)-1)
      ok = false;
    else
      out.append(buf.data(), o - buf.data());
  }
  if (!ok || out.empty() || out.back() != '\0') {
    c.failed[index] = true;
    return nullptr;
  }
  out.pop_back();
  auto p = std::make_unique<std::string>(std::move(out));
  const std::string *r = p.get();
  c.converted.emplace(index, std::move(p));
  return r;
}

// Selects form K of the NUL-separated forms in [p, p + len]; null when the
// translation has fewer forms.
const char *nth_form(const char *p, size_t len, unsigned long k) {
  const char *end = p + len;
  while (k-- > 0) {
    p += strlen(p) + 1;
    if (p > end) return nullptr;
  }
  return p;
}

// The LC_MESSAGES locale name and the codeset in effect for this thread:
// its own locale's (uselocale) when it has one, else the program's.  The
// strings stay valid while the view lives.  The names that setlocale leaves
// in the program's locale are freed by the next setlocale of any thread, so
// with other threads running they are read from a copy that the C library
// makes under its own lock; alone, the thread reads them in place.
struct locale_view {
  const char *name = "";
  const char *codeset = "";
  locale_t copy = (locale_t)0;
  locale_view() = default;
  locale_view(const locale_view &) = delete;
  locale_view &operator=(const locale_view &) = delete;
  ~locale_view() {
    if (copy != (locale_t)0) freelocale(copy);
  }
};

// The locale of a thread that shares the program's, when other threads may
// change it: read from a copy.  Without memory for the copy the locale is
// unknown, and nothing is translated until a later call can read it.
__attribute__((noinline)) void view_program_locale_copy(locale_view *v, bool want_codeset) {
#ifdef NL_LOCALE_NAME
  int saved_errno = errno;
  v->copy = duplocale(LC_GLOBAL_LOCALE);
  errno = saved_errno;
  if (v->copy == (locale_t)0) return;
  const char *name = nl_langinfo_l(NL_LOCALE_NAME(LC_MESSAGES), v->copy);
  if (name != nullptr) v->name = name;
  if (want_codeset) {
    const char *codeset = nl_langinfo_l(CODESET, v->copy);
    if (codeset != nullptr) v->codeset = codeset;
  }
#else
  (void)v;
  (void)want_codeset;
#endif
}

__attribute__((always_inline)) inline void view_locale(locale_view *v, bool want_codeset) {
  const char *name = nullptr, *codeset = nullptr;
#ifdef NL_LOCALE_NAME
  locale_t own = uselocale((locale_t)0);
  if (own != LC_GLOBAL_LOCALE && own != (locale_t)0) {
    name = nl_langinfo_l(NL_LOCALE_NAME(LC_MESSAGES), own);
    if (want_codeset) codeset = nl_langinfo_l(CODESET, own);
  } else
#if HAVE_SINGLE_THREADED
      if (__libc_single_threaded) {
    name = nl_langinfo(NL_LOCALE_NAME(LC_MESSAGES));
    if (want_codeset) codeset = nl_langinfo(CODESET);
  } else
#endif
  {
    view_program_locale_copy(v, want_codeset);
    return;
  }
#else
  name = setlocale(LC_MESSAGES, nullptr);
  if (want_codeset) codeset = nl_langinfo(CODESET);
#endif
  if (name != nullptr) v->name = name;
  if (codeset != nullptr) v->codeset = codeset;
}

// Bumped (under the mutex) whenever a binding or the current domain
// changes: a thread's cached search list is valid only for the generation
// it was made in.
std::atomic<uint64_t> generation{1};

// What a thread's last lookup context resolved to.  A lookup in the same
// context (the same locale name, LANGUAGE, OUTPUT_CHARSET, codeset, domain
// argument and generation) goes straight to the files, without the mutex.
struct thread_cache {
  uint64_t generation = 0;  // 0: nothing cached
  std::string locale_name;
  bool has_language = false;
  std::string language;
  bool has_output_charset = false;
  std::string output_charset;
  std::string codeset;
  // The count of the program's locale changes when the two above were read
  // from it; 0 when they came from the thread's own locale or the changes go
  // unseen.
  uint64_t program_locale_generation = 0;
  // Whether the codeset decides anything: not when nothing is translated,
  // nor when OUTPUT_CHARSET names the target.
  bool codeset_matters = true;
  bool has_domain = false;  // a domain was named (else the current one)
  std::string domain;
  bool none = false;   // this context translates nothing
  std::string target;  // the charset translations are returned in
  struct file {
    loaded_file *f;
    bool identity;  // the catalog is already in the target charset
  };
  std::vector<file> files;
  // Where LANGUAGE and OUTPUT_CHARSET were found in the environment (see
  // env_unchanged).
  char **env = nullptr;
  size_t env_count = 0;
  const char *env_last = nullptr;
  const char *language_entry = nullptr;
  size_t language_index = 0;
  const char *output_charset_entry = nullptr;
  size_t output_charset_index = 0;
};

// The thread's cache is reached through a plain pointer: a thread_local
// with a constructor would cost a guard on every lookup.  The holder,
// touched only when the cache is made, frees it at thread exit; lookups after
// that (from exit handlers) fill a cache of their own for each call.
thread_local thread_cache *tcache = nullptr;
thread_local bool cache_gone = false;
struct cache_holder {
  std::unique_ptr<thread_cache> cache;
  ~cache_holder() {
    tcache = nullptr;
    cache_gone = true;
  }
};
thread_local cache_holder tcache_holder;

bool same_optional(bool had, const std::string &cached, const char *now) {
  return now == nullptr ? !had : had && strcmp(cached.c_str(), now) == 0;
}
void set_optional(bool *had, std::string *cached, const char *now) {
  *had = now != nullptr;
  if (now != nullptr)
    cached->assign(now);
  else
    cached->clear();
}

// Whether the environment still holds what C saw, without a scan: the same
// array with the same number of entries and the same last one (adding or
// removing a variable changes one of them), and the same entries for the two
// variables (setting a variable replaces its entry; the value is compared too,
// for a string changed in place).  An absent variable cannot appear without
// an entry being added.
bool env_unchanged(const thread_cache *c) {
  char **e = environ;
  if (e == nullptr || e != c->env || e[c->env_count] != nullptr) return false;
  if (c->env_count > 0 && e[c->env_count - 1] != c->env_last) return false;
  if (c->language_entry != nullptr &&
      (e[c->language_index] != c->language_entry ||
       strcmp(c->language.c_str(), c->language_entry + sizeof "LANGUAGE") != 0))
    return false;
  if (c->output_charset_entry != nullptr &&
      (e[c->output_charset_index] != c->output_charset_entry ||
       strcmp(c->output_charset.c_str(), c->output_charset_entry + sizeof "OUTPUT_CHARSET") != 0))
    return false;
  return true;
}

// Reads the two variables as getenv would (the first entry of each name)
// and notes where they were.
void read_env(thread_cache *c, const char **language, const char **output_charset) {
  *language = *output_charset = nullptr;
  c->language_entry = c->output_charset_entry = nullptr;
  c->env = environ;
  c->env_count = 0;
  c->env_last = nullptr;
  if (c->env == nullptr) return;
  size_t i = 0;
  for (; c->env[i] != nullptr; i++) {
    const char *v = c->env[i];
    if (c->language_entry == nullptr && strncmp(v, "LANGUAGE=", 9) == 0) {
      c->language_entry = v;
      c->language_index = i;
    } else if (c->output_charset_entry == nullptr && strncmp(v, "OUTPUT_CHARSET=", 15) == 0) {
      c->output_charset_entry = v;
      c->output_charset_index = i;
    }
  }
  c->env_count = i;
  if (i > 0) c->env_last = c->env[i - 1];
  if (c->language_entry != nullptr) *language = c->language_entry + 9;
  if (c->output_charset_entry != nullptr) *output_charset = c->output_charset_entry + 15;
}

// Fills C for the context it describes; under the mutex.
void fill_cache(state &s, thread_cache *c) {
  c->files.clear();
  c->none = true;
  c->codeset_matters = false;
  const std::string &locale_name = c->locale_name;
  if (locale_name.empty() || locale_name == "C" || locale_name == "POSIX") return;
  const std::string domain = c->has_domain ? c->domain : s.current_domain;
  // A domain name is a file name: no directory parts.
  if (domain.find('/') != std::string::npos) return;
  c->codeset_matters = !(c->has_output_charset && !c->output_charset.empty());
  c->target = c->codeset_matters ? c->codeset : c->output_charset;
  auto b = s.bindings.find(domain);
  const std::string &dir = b != s.bindings.end() ? b->second : s.default_dir;
  for (loaded_file *f : search_list(s, dir, domain, locale_name.c_str(),
                                    c->has_language ? c->language.c_str() : nullptr)) {
    // The conversion for this target is settled once; the bytes of a
    // translation are converted when it is first asked for.
    c->files.push_back({f, conversion_for(f, c->target).identity});
  }
  c->none = false;
}

// Whether the cached context is still the one of this call.  Every part is
// compared, so that a change between two calls is never missed; the cheap
// parts come first.
__attribute__((always_inline)) inline bool context_unchanged(const thread_cache *c,
                                                             const char *dom) {
  if (c->generation != generation.load(std::memory_order_acquire)) return false;
  if (!same_optional(c->has_domain, c->domain, dom)) return false;
  if (!env_unchanged(c)) return false;
  if (c->program_locale_generation != 0 && uselocale((locale_t)0) == LC_GLOBAL_LOCALE &&
      c->program_locale_generation ==
          moro::program_locale_generation.load(std::memory_order_acquire))
    return true;
  locale_view v;
  view_locale(&v, c->codeset_matters);
  if (strcmp(c->locale_name.c_str(), v.name) != 0) return false;
  return !c->codeset_matters || strcmp(c->codeset.c_str(), v.codeset) == 0;
}

// Reads the whole context of this call into C and, when any part of it
// changed, finds the files for it under the mutex.
__attribute__((noinline)) void refresh(thread_cache *c, const char *dom) {
  bool same = c->generation == generation.load(std::memory_order_acquire);
  // Read before the names: a change made meanwhile then shows in the next
  // call.
  c->program_locale_generation =
      uselocale((locale_t)0) == LC_GLOBAL_LOCALE && moro::program_locale_watched()
          ? moro::program_locale_generation.load(std::memory_order_acquire)
          : 0;
  {
    locale_view v;
    view_locale(&v, true);
    if (strcmp(c->locale_name.c_str(), v.name) != 0) {
      same = false;
      c->locale_name.assign(v.name);
    }
    if (strcmp(c->codeset.c_str(), v.codeset) != 0) {
      same = false;
      c->codeset.assign(v.codeset);
    }
  }
  const char *language, *output_charset;
  read_env(c, &language, &output_charset);
  if (!same_optional(c->has_language, c->language, language)) {
    same = false;
    set_optional(&c->has_language, &c->language, language);
  }
  if (!same_optional(c->has_output_charset, c->output_charset, output_charset)) {
    same = false;
    set_optional(&c->has_output_charset, &c->output_charset, output_charset);
  }
  if (!same_optional(c->has_domain, c->domain, dom)) {
    same = false;
    set_optional(&c->has_domain, &c->domain, dom);
  }
  if (same) return;
  state &s = st();
  std::lock_guard<std::mutex> lock(s.mu);
  c->generation = generation.load(std::memory_order_relaxed);
  fill_cache(s, c);
}

// Converts a translation found in a catalog of another charset; under the
// mutex, since the converted strings are shared.
__attribute__((noinline)) const char *convert_found(loaded_file *f, const thread_cache *c,
                                                    size_t index, const char *trans, size_t *len) {
  state &s = st();
  std::lock_guard<std::mutex> lock(s.mu);
  bool identity;
  const std::string *conv = converted(f, c->target, index, trans, *len, &identity);
  if (conv == nullptr) return nullptr;
  *len = conv->size();
  return conv->c_str();
}

// The translation in the context C, or null.  The checks of the context do
// not touch errno; the steps that may (opening files, converting, copying
// the locale) keep it.
__attribute__((always_inline)) inline const char *lookup_in(thread_cache *c, const char *dom,
                                                            const char *msgid, bool plural,
                                                            unsigned long n) {
  if (!context_unchanged(c, dom)) {
    int saved_errno = errno;
    refresh(c, dom);
    errno = saved_errno;
  }
  if (c->none) return nullptr;

  for (const thread_cache::file &cf : c->files) {
    loaded_file *f = cf.f;
    const char *trans;
    size_t len, index;
    if (!moro::mo_catalog_find(f->catalog.get(), msgid, &trans, &len, &index)) continue;
    // An empty translation stands for none.
    if (len == 0) continue;
    if (!cf.identity) {
      int saved_errno = errno;
      trans = convert_found(f, c, index, trans, &len);
      errno = saved_errno;
      if (trans == nullptr) return nullptr;
    }
    if (!plural) return trans;
    bool error = false;
    unsigned long k = plural_eval(f->catalog->plural, n, &error);
    if (error || k >= f->catalog->nplurals) k = 0;
    const char *form = nth_form(trans, len, k);
    if (form == nullptr || *form == '\0') return nullptr;
    return form;
  }
  return nullptr;
}

// The first lookup of a thread makes its cache; one after the thread's exit
// handlers destroyed it works with a cache of its own.
__attribute__((noinline)) const char *lookup_without_cache(const char *dom, const char *msgid,
                                                           bool plural, unsigned long n) {
  if (cache_gone) {
    thread_cache local;
    return lookup_in(&local, dom, msgid, plural, n);
  }
  tcache_holder.cache = std::make_unique<thread_cache>();
  tcache = tcache_holder.cache.get();
  return lookup_in(tcache, dom, msgid, plural, n);
}

// The translation, or null.
__attribute__((always_inline)) inline const char *lookup(const char *domainname, const char *msgid,
                                                         bool plural, unsigned long n) {
  const char *dom = domainname != nullptr && *domainname != '\0' ? domainname : nullptr;
  thread_cache *c = tcache;
  if (c == nullptr) return lookup_without_cache(dom, msgid, plural, n);
  return lookup_in(c, dom, msgid, plural, n);
}

std::atomic<bool> threads_seen{false};

}  // namespace

const char *libmoro_bindtextdomain(const char *domain, const char *dirname) {
  if (domain == nullptr || *domain == '\0') return nullptr;
  state &s = st();
  std::lock_guard<std::mutex> lock(s.mu);
  if (dirname != nullptr) {
    std::string dir = dirname;
    // Bound directories are absolute, so that a later chdir changes nothing.
    if (!dir.empty() && dir[0] != '/') {
      char cwd[4096];
      if (getcwd(cwd, sizeof cwd) != nullptr) dir = std::string(cwd) + "/" + dir;
    }
    s.bindings[domain] = dir;
    generation.fetch_add(1, std::memory_order_release);
    return intern(s, dir);
  }
  auto b = s.bindings.find(domain);
  return b != s.bindings.end() ? intern(s, b->second) : LOCALEDIR;
}

const char *libmoro_textdomain(const char *domain) {
  state &s = st();
  std::lock_guard<std::mutex> lock(s.mu);
  if (domain != nullptr) {
    s.current_domain = *domain != '\0' ? domain : "messages";
    generation.fetch_add(1, std::memory_order_release);
  }
  return intern(s, s.current_domain);
}

const char *libmoro_dtralato(const char *domain, const char *msgid) {
  if (msgid == nullptr) return nullptr;
  const char *r = lookup(domain, msgid, false, 0);
  return r != nullptr ? r : msgid;
}

const char *libmoro_dntralato(const char *domain, const char *msgid, const char *msgid_plural,
                              unsigned long n) {
  if (msgid == nullptr) return nullptr;
  const char *r = lookup(domain, msgid, true, n);
  if (r != nullptr) return r;
  return n == 1 || msgid_plural == nullptr ? msgid : msgid_plural;
}

const char *libmoro_tralato(const char *msgid) { return libmoro_dtralato(nullptr, msgid); }

const char *libmoro_ntralato(const char *msgid, const char *msgid_plural, unsigned long n) {
  return libmoro_dntralato(nullptr, msgid, msgid_plural, n);
}

// Whether the process runs more than one thread.  Linux lists a process's
// threads in /proc/self/task; once more than one was seen the answer stays
// true (threads that ended may have left shared state behind).  Where that
// directory cannot be read the answer is false: callers that must be safe
// regardless take their locks anyway.
bool libmoro_thread_in_use() {
  if (threads_seen.load(std::memory_order_relaxed)) return true;
  DIR *d = opendir("/proc/self/task");
  if (d == nullptr) return false;
  int count = 0;
  while (struct dirent *e = readdir(d))
    if (e->d_name[0] != '.') count++;
  closedir(d);
  if (count > 1) threads_seen.store(true, std::memory_order_relaxed);
  return count > 1;
}
