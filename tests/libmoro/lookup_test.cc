// The lookup through bound directories, locale names, plural rules and
// character sets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libmoro/libmoro.h"
#include "libmoro/locale-watch.h"
#include "tests/harness/harness.h"
#include "tests/libmoro/mo_builder.h"

namespace {

void mkdirs(const std::string &path) {
  for (size_t p = 1; p <= path.size(); p++)
    if (p == path.size() || path[p] == '/') mkdir(path.substr(0, p).c_str(), 0755);
}

// Writes DIR/LOCALE/LC_MESSAGES/DOMAIN.mo.
void install(const std::string &dir, const std::string &locale, const std::string &domain,
             const std::string &image) {
  std::string d = dir + "/" + locale + "/LC_MESSAGES";
  mkdirs(d);
  harness::write_file(d + "/" + domain + ".mo", image);
}

std::string catalog(const std::string &charset, const std::string &plural_forms,
                    std::vector<std::pair<std::string, std::string>> entries) {
  mo_test::builder b;
  std::string header = "Content-Type: text/plain; charset=" + charset + "\n";
  if (!plural_forms.empty()) header += "Plural-Forms: " + plural_forms + "\n";
  b.entries = std::move(entries);
  b.entries.push_back({"", header});
  return b.build();
}

// A second thread that waits, doing nothing, for as long as it lives: the
// process then counts as threaded, and the program's locale may not be
// read in place.
struct parked_thread {
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  std::thread t{[this] {
    std::unique_lock<std::mutex> lock(mu);
    cv.wait(lock, [this] { return done; });
  }};
  ~parked_thread() {
    {
      std::lock_guard<std::mutex> lock(mu);
      done = true;
    }
    cv.notify_one();
    t.join();
  }
};

class Lookup : public ::testing::Test {
 protected:
  void SetUp() override {
    if (setlocale(LC_ALL, "C.UTF-8") == nullptr && setlocale(LC_ALL, "C.utf8") == nullptr)
      GTEST_SKIP() << "no C.UTF-8 locale";
    unsetenv("OUTPUT_CHARSET");
    setenv("LANGUAGE", "de", 1);
  }
  void TearDown() override {
    setlocale(LC_ALL, "C");
    unsetenv("LANGUAGE");
    unsetenv("OUTPUT_CHARSET");
  }
  harness::temp_dir dir;
};

TEST_F(Lookup, TranslatesAndReturnsTheSamePointerOtherwise) {
  install(dir.path(), "de", "d1", catalog("UTF-8", "", {{"Hello", "Hallo"}, {"Empty", ""}}));
  libmoro_bindtextdomain("d1", dir.path().c_str());
  EXPECT_STREQ(libmoro_dtralato("d1", "Hello"), "Hallo");
  const char *missing = "Goodbye";
  EXPECT_EQ(libmoro_dtralato("d1", missing), missing);
  // An empty translation is no translation.
  const char *empty = "Empty";
  EXPECT_EQ(libmoro_dtralato("d1", empty), empty);
  // Another domain, and a domain whose catalog is missing.
  const char *hello = "Hello";
  EXPECT_EQ(libmoro_dtralato("nosuchdomain", hello), hello);
  // The current domain serves the plain lookup.
  libmoro_textdomain("d1");
  EXPECT_STREQ(libmoro_tralato("Hello"), "Hallo");
  EXPECT_STREQ(libmoro_textdomain(nullptr), "d1");
  libmoro_textdomain("");
  EXPECT_STREQ(libmoro_textdomain(nullptr), "messages");
}

TEST_F(Lookup, TheCLocaleTranslatesNothingWhateverLanguageSays) {
  install(dir.path(), "de", "d2", catalog("UTF-8", "", {{"Hello", "Hallo"}}));
  libmoro_bindtextdomain("d2", dir.path().c_str());
  setlocale(LC_ALL, "C");
  const char *hello = "Hello";
  EXPECT_EQ(libmoro_dtralato("d2", hello), hello);
  setlocale(LC_ALL, "POSIX");
  EXPECT_EQ(libmoro_dtralato("d2", hello), hello);
  ASSERT_TRUE(setlocale(LC_ALL, "C.UTF-8") != nullptr || setlocale(LC_ALL, "C.utf8") != nullptr);
  EXPECT_STREQ(libmoro_dtralato("d2", hello), "Hallo");
}

TEST_F(Lookup, LanguageListAndLocaleNameFallbacks) {
  install(dir.path(), "de", "d3", catalog("UTF-8", "", {{"Hello", "Hallo"}, {"Car", "Auto"}}));
  install(dir.path(), "fr_CA", "d3", catalog("UTF-8", "", {{"Car", "Char"}}));
  libmoro_bindtextdomain("d3", dir.path().c_str());
  struct {
    const char *language, *msgid, *expected;
  } cases[] = {
      {"de_AT.UTF-8@euro", "Hello", "Hallo"},  // down to the bare language
      {"it:de", "Hello", "Hallo"},             // the first list item has no catalog
      {"fr_CA:de", "Car", "Char"},             // the first catalog that has it wins
      {"fr_CA:de", "Hello", "Hallo"},          // ...and the next one fills gaps
      {"fr_CA.utf8", "Car", "Char"},
      {"C:de", "Hello", "Hello"},   // C in the list stops the search
      {"../de", "Hello", "Hello"},  // names never leave the directory
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.language);
    setenv("LANGUAGE", c.language, 1);
    EXPECT_STREQ(libmoro_dtralato("d3", c.msgid), c.expected);
  }
}

TEST_F(Lookup, PluralFormsFollowTheCatalogsRule) {
  install(dir.path(), "de", "d4",
          catalog("UTF-8", "nplurals=3; plural=n==1 ? 0 : n>=2 && n<=4 ? 1 : 2;",
                  {{std::string("file\0files", 10), std::string("plik\0pliki\0plikow", 18)}}));
  install(
      dir.path(), "de", "d5",
      catalog("UTF-8", "", {{std::string("file\0files", 10), std::string("Datei\0Dateien", 13)}}));
  libmoro_bindtextdomain("d4", dir.path().c_str());
  libmoro_bindtextdomain("d5", dir.path().c_str());
  EXPECT_STREQ(libmoro_dntralato("d4", "file", "files", 1), "plik");
  EXPECT_STREQ(libmoro_dntralato("d4", "file", "files", 3), "pliki");
  EXPECT_STREQ(libmoro_dntralato("d4", "file", "files", 7), "plikow");
  // Without Plural-Forms: one form for 1, the other for everything else.
  EXPECT_STREQ(libmoro_dntralato("d5", "file", "files", 1), "Datei");
  EXPECT_STREQ(libmoro_dntralato("d5", "file", "files", 0), "Dateien");
  const char *one = "dir", *many = "dirs";
  EXPECT_EQ(libmoro_dntralato("d5", one, many, 1), one);
  EXPECT_EQ(libmoro_dntralato("d5", one, many, 2), many);
}

TEST_F(Lookup, ConvertsToTheLocaleOrOutputCharset) {
  install(dir.path(), "de", "d6", catalog("ISO-8859-1", "", {{"Mayor", "B\xfcrgermeister"}}));
  install(dir.path(), "de", "d7", catalog("UTF-8", "", {{"Mayor", "B\xc3\xbcrgermeister"}}));
  libmoro_bindtextdomain("d6", dir.path().c_str());
  libmoro_bindtextdomain("d7", dir.path().c_str());
  EXPECT_STREQ(libmoro_dtralato("d6", "Mayor"), "B\xc3\xbcrgermeister");
  EXPECT_STREQ(libmoro_dtralato("d7", "Mayor"), "B\xc3\xbcrgermeister");
  setenv("OUTPUT_CHARSET", "ISO-8859-1", 1);
  EXPECT_STREQ(libmoro_dtralato("d7", "Mayor"), "B\xfcrgermeister");
}

// A lookup reuses what the previous one found while its context stays the
// same: every change between two calls must still be seen, both alone and
// with another thread alive (the program's locale is then read another way).
TEST_F(Lookup, EveryChangeBetweenCallsIsSeen) {
  // With a second thread, a lookup trusts its count of the program's locale
  // changes here: this test must see every change through it.
  ASSERT_TRUE(moro::program_locale_watched());
  harness::temp_dir other;
  const char *mayor_utf8 = "B\xc3\xbcrgermeister";
  install(dir.path(), "de", "d11",
          catalog("UTF-8", "", {{"Hello", "Hallo"}, {"Mayor", mayor_utf8}}));
  install(dir.path(), "fr", "d11", catalog("UTF-8", "", {{"Hello", "Bonjour"}}));
  install(other.path(), "de", "d11", catalog("UTF-8", "", {{"Hello", "Servus"}}));
  install(dir.path(), "de", "d12", catalog("UTF-8", "", {{"Hello", "Guten Tag"}}));
  // Found under one spelling of the locale's name only: "C.utf8" is tried as
  // itself and "C", never as "C.UTF-8".
  install(dir.path(), "C.UTF-8", "d14", catalog("UTF-8", "", {{"Hello", "Hi there"}}));
  auto utf8_locale = [] {
    if (setlocale(LC_ALL, "C.UTF-8") == nullptr) setlocale(LC_ALL, "C.utf8");
  };
  auto utf8_object = [] {
    locale_t l = newlocale(LC_ALL_MASK, "C.UTF-8", (locale_t)0);
    return l != (locale_t)0 ? l : newlocale(LC_ALL_MASK, "C.utf8", (locale_t)0);
  };
  locale_t own = utf8_object();
  locale_t plain = newlocale(LC_ALL_MASK, "C", (locale_t)0);
  ASSERT_NE(own, (locale_t)0);
  ASSERT_NE(plain, (locale_t)0);
  static char in_place[] = "LANGUAGE=de";
  static char domain_buf[] = "d11";
  struct step {
    const char *what;
    std::function<void()> change;
    const char *msgid;
    const char *expected;
    bool equal = true;             // else: anything but EXPECTED
    const char *domain = nullptr;  // else the current domain
  };
  std::vector<step> steps = {
      {"first lookup", [] { setenv("TRALATO_AFTER", "1", 1); }, "Hello", "Hallo"},
      // Replaced while another variable follows it: the same number of
      // entries, the same last one.
      {"LANGUAGE replaced", [] { setenv("LANGUAGE", "fr", 1); }, "Hello", "Bonjour"},
      {"variable added after it", [] { setenv("TRALATO_LATER", "2", 1); }, "Hello", "Bonjour"},
      {"LANGUAGE removed", [] { unsetenv("LANGUAGE"); }, "Hello", "Hello"},
      {"LANGUAGE added again", [] { setenv("LANGUAGE", "de", 1); }, "Hello", "Hallo"},
      {"a variable before it removed", [] { unsetenv("TRALATO_AFTER"); }, "Hello", "Hallo"},
      {"LANGUAGE from putenv", [] { putenv(in_place); }, "Hello", "Hallo"},
      {"...changed in place", [] { memcpy(in_place + 9, "fr", 2); }, "Hello", "Bonjour"},
      {"OUTPUT_CHARSET set",
       [] {
         setenv("LANGUAGE", "de", 1);
         setenv("OUTPUT_CHARSET", "ISO-8859-1", 1);
       },
       "Mayor", "B\xfcrgermeister"},
      {"OUTPUT_CHARSET emptied", [] { setenv("OUTPUT_CHARSET", "", 1); }, "Mayor", mayor_utf8},
      {"OUTPUT_CHARSET set again", [] { setenv("OUTPUT_CHARSET", "ISO-8859-1", 1); }, "Mayor",
       "B\xfcrgermeister"},
      {"OUTPUT_CHARSET removed", [] { unsetenv("OUTPUT_CHARSET"); }, "Mayor", mayor_utf8},
      // Only the character set changes: the messages locale stays.
      {"codeset of the C locale", [] { setlocale(LC_CTYPE, "C"); }, "Mayor", mayor_utf8, false},
      {"codeset back", utf8_locale, "Mayor", mayor_utf8},
      {"a C locale of the thread's own", [&] { uselocale(plain); }, "Hello", "Hello"},
      {"a C.UTF-8 locale of the thread's own", [&] { uselocale(own); }, "Hello", "Hallo"},
      // A new object where the old one was (the allocator reuses the freed
      // block): the same pointer, another locale.
      {"the thread's locale object replaced",
       [&] {
         uselocale(LC_GLOBAL_LOCALE);
         freelocale(own);
         own = newlocale(LC_ALL_MASK & ~LC_MESSAGES_MASK, "C.UTF-8", (locale_t)0);
         if (own == (locale_t)0)
           own = newlocale(LC_ALL_MASK & ~LC_MESSAGES_MASK, "C.utf8", (locale_t)0);
         uselocale(own);
       },
       "Hello", "Hello"},
      {"back to the program's locale", [] { uselocale(LC_GLOBAL_LOCALE); }, "Hello", "Hallo"},
      {"directory rebound", [&] { libmoro_bindtextdomain("d11", other.path().c_str()); }, "Hello",
       "Servus"},
      {"domain named in a buffer", [] {}, "Hello", "Servus", true, domain_buf},
      {"...changed in place", [] { memcpy(domain_buf, "d12", 3); }, "Hello", "Guten Tag", true,
       domain_buf},
      {"current domain changed", [] { libmoro_textdomain("d12"); }, "Hello", "Guten Tag"},
      {"C locale", [] { setlocale(LC_ALL, "C"); }, "Hello", "Hello"},
      {"back to C.UTF-8", utf8_locale, "Hello", "Guten Tag"},
  };
  // Two names of one locale, where the C library knows both.
  if (setlocale(LC_ALL, "C.utf8") != nullptr && setlocale(LC_ALL, "C.UTF-8") != nullptr) {
    auto at = steps.begin();
    while (strcmp(at->what, "LANGUAGE removed") != 0) ++at;
    const char *d14 = "d14";
    steps.insert(at + 1, {{"the locale's own name", [] {}, "Hello", "Hi there", true, d14},
                          {"another name of the same locale",
                           [] { setlocale(LC_MESSAGES, "C.utf8"); }, "Hello", "Hello", true, d14},
                          {"the first name again", [] { setlocale(LC_MESSAGES, "C.UTF-8"); },
                           "Hello", "Hi there", true, d14}});
  }
  auto run = [&] {
    // Each round starts from the same context.
    utf8_locale();
    freelocale(own);
    own = utf8_object();
    ASSERT_NE(own, (locale_t)0);
    setenv("LANGUAGE", "de", 1);
    memcpy(in_place + 9, "de", 2);
    memcpy(domain_buf, "d11", 3);
    libmoro_bindtextdomain("d11", dir.path().c_str());
    libmoro_bindtextdomain("d12", dir.path().c_str());
    libmoro_bindtextdomain("d14", dir.path().c_str());
    libmoro_textdomain("d11");
    for (const step &st : steps) {
      SCOPED_TRACE(st.what);
      st.change();
      const char *got =
          st.domain != nullptr ? libmoro_dtralato(st.domain, st.msgid) : libmoro_tralato(st.msgid);
      if (st.equal)
        EXPECT_STREQ(got, st.expected);
      else
        EXPECT_STRNE(got, st.expected);
    }
  };
  {
    SCOPED_TRACE("one thread");
    run();
  }
  {
    SCOPED_TRACE("with a second thread");
    parked_thread parked;
    run();
  }
  unsetenv("LANGUAGE");  // no longer pointing at the static buffer
  unsetenv("TRALATO_LATER");
  libmoro_textdomain("messages");
  freelocale(own);
  freelocale(plain);
}

// Callers read errno after a call whose message is looked up in the same
// expression: opening catalogs, converting and copying the locale must not
// change it.
TEST_F(Lookup, LookupsKeepErrno) {
  install(dir.path(), "de", "d13", catalog("ISO-8859-1", "", {{"Mayor", "B\xfcrgermeister"}}));
  libmoro_bindtextdomain("d13", dir.path().c_str());
  auto kept = [](const std::function<const char *()> &call) {
    errno = EACCES;
    call();
    return errno == EACCES;
  };
  EXPECT_TRUE(kept([] { return libmoro_dtralato("d13-missing", "Mayor"); }));
  EXPECT_TRUE(kept([] { return libmoro_dtralato("d13", "Mayor"); }));  // converted
  parked_thread parked;
  setenv("LANGUAGE", "fr:de", 1);
  EXPECT_TRUE(kept([] { return libmoro_dtralato("d13", "Mayor"); }));
  EXPECT_STREQ(libmoro_dtralato("d13", "Mayor"), "B\xc3\xbcrgermeister");
}

TEST_F(Lookup, CorruptFileIsTreatedAsAbsent) {
  std::string img = catalog("UTF-8", "", {{"Hello", "Hallo"}});
  img.resize(img.size() - 4);  // cuts into the strings
  install(dir.path(), "de", "d8", img);
  libmoro_bindtextdomain("d8", dir.path().c_str());
  const char *hello = "Hello";
  EXPECT_EQ(libmoro_dtralato("d8", hello), hello);
}

TEST_F(Lookup, BindingsAreAbsoluteAndReported) {
  EXPECT_STREQ(libmoro_bindtextdomain("d9", "/some/where"), "/some/where");
  EXPECT_STREQ(libmoro_bindtextdomain("d9", nullptr), "/some/where");
  std::string rel = libmoro_bindtextdomain("d9", "rel/dir");
  EXPECT_EQ(rel[0], '/');
  EXPECT_EQ(rel.substr(rel.size() - 8), "/rel/dir");
}

// A thread's cached context is dropped when another thread changes the
// program's locale, and taken again when it is changed back.
TEST_F(Lookup, ALocaleChangeOfAnotherThreadIsSeen) {
  install(dir.path(), "de", "d15", catalog("UTF-8", "", {{"Hello", "Hallo"}}));
  libmoro_bindtextdomain("d15", dir.path().c_str());
  std::mutex mu;
  std::condition_variable cv;
  int turn = 0;  // even: the worker looks up; odd: the main thread changes
  std::vector<std::string> seen;
  std::thread worker([&] {
    for (int i = 0; i < 3; i++) {
      std::unique_lock<std::mutex> lock(mu);
      cv.wait(lock, [&] { return turn == 2 * i; });
      seen.push_back(libmoro_dtralato("d15", "Hello"));
      turn++;
      cv.notify_all();
    }
  });
  std::string utf8 = setlocale(LC_ALL, nullptr);
  for (const char *next : {"C", utf8.c_str()}) {
    std::unique_lock<std::mutex> lock(mu);
    cv.wait(lock, [&] { return turn % 2 == 1; });
    setlocale(LC_ALL, next);
    turn++;
    cv.notify_all();
  }
  worker.join();
  EXPECT_EQ(seen, (std::vector<std::string>{"Hallo", "Hello", "Hallo"}));
}

TEST_F(Lookup, ConcurrentLookupsAgree) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < 200; i++)
    entries.push_back({"m" + std::to_string(i), "t" + std::to_string(i)});
  install(dir.path(), "de", "d10", catalog("ISO-8859-1", "", entries));
  libmoro_bindtextdomain("d10", dir.path().c_str());
  std::atomic<int> wrong{0};
  std::atomic<bool> seen_threads{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; t++)
    threads.emplace_back([&] {
      // Asked from a thread that is running, so there are two at least.
      if (libmoro_thread_in_use()) seen_threads = true;
      for (int round = 0; round < 20; round++)
        for (int i = 0; i < 200; i++) {
          std::string id = "m" + std::to_string(i);
          if (libmoro_dtralato("d10", id.c_str()) != "t" + std::to_string(i)) wrong++;
        }
    });
  for (auto &t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_TRUE(seen_threads.load());
}

}  // namespace

// A thread with a locale of its own is served in that locale's language,
// whatever the program's locale says.
TEST_F(Lookup, ThreadLocaleDecides) {
  install(dir.path(), "de", "d_thread", catalog("UTF-8", "", {{"Hello", "Hallo"}}));
  libmoro_bindtextdomain("d_thread", dir.path().c_str());
  locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", (locale_t)0);
  if (utf8 == (locale_t)0) utf8 = newlocale(LC_ALL_MASK, "C.utf8", (locale_t)0);
  locale_t plain = newlocale(LC_ALL_MASK, "C", (locale_t)0);
  ASSERT_NE(utf8, (locale_t)0);
  ASSERT_NE(plain, (locale_t)0);
  auto in_thread = [](locale_t loc) {
    std::string got;
    std::thread t([&] {
      uselocale(loc);
      got = libmoro_dtralato("d_thread", "Hello");
      uselocale(LC_GLOBAL_LOCALE);
    });
    t.join();
    return got;
  };
  // The program in C.UTF-8, a thread in C: not translated.
  EXPECT_EQ(in_thread(plain), "Hello");
  EXPECT_EQ(std::string(libmoro_dtralato("d_thread", "Hello")), "Hallo");
  // The program in C, a thread in C.UTF-8: translated.
  setlocale(LC_ALL, "C");
  EXPECT_EQ(in_thread(utf8), "Hallo");
  EXPECT_EQ(std::string(libmoro_dtralato("d_thread", "Hello")), "Hello");
  freelocale(utf8);
  freelocale(plain);
}

// Lookups while another thread keeps switching the program's locale: the
// locale's name is read under the lookup's own lock and copied (the
// address sanitizer catches a read of a freed name).
TEST_F(Lookup, LocaleSwitchedByAnotherThread) {
  install(dir.path(), "de", "d_switch", catalog("UTF-8", "", {{"Hello", "Hallo"}}));
  libmoro_bindtextdomain("d_switch", dir.path().c_str());
  std::atomic<bool> stop{false};
  std::thread switcher([&] {
    for (int i = 0; i < 2000 && !stop; i++) setlocale(LC_MESSAGES, i % 2 ? "C" : "C.UTF-8");
  });
  for (int i = 0; i < 2000; i++) {
    std::string got = libmoro_dtralato("d_switch", "Hello");
    ASSERT_TRUE(got == "Hallo" || got == "Hello") << got;
  }
  stop = true;
  switcher.join();
}
