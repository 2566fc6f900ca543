#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "libtralatosrc/pos.h"

namespace {

// More names than the per-thread memory of recent names and the pool's first
// table hold, so that both are overrun and the pool grows while in use.
std::vector<std::string> many_names() {
  std::vector<std::string> names;
  for (int i = 0; i < 5000; i++)
    names.push_back("src/module" + std::to_string(i % 37) + "/file" + std::to_string(i) + ".c");
  return names;
}

TEST(InternedName, ThreadsAgreeOnOneCopyPerName) {
  std::vector<std::string> names = many_names();
  std::vector<std::vector<interned_name>> seen(4);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < seen.size(); t++)
    threads.emplace_back([&, t] {
      // Each thread walks the names from a different start.
      seen[t].resize(names.size());
      for (size_t k = 0; k < names.size(); k++) {
        size_t i = (k + t * 1234) % names.size();
        seen[t][i] = interned_name(names[i]);
      }
    });
  for (std::thread &th : threads) th.join();
  for (size_t i = 0; i < names.size(); i++) {
    interned_name here(names[i]);
    EXPECT_EQ(here.str(), names[i]);
    for (const std::vector<interned_name> &s : seen) ASSERT_EQ(s[i].identity(), here.identity());
  }
  EXPECT_NE(interned_name(names[0]), interned_name(names[1]));
}

TEST(InternedName, BehavesLikeTheString) {
  interned_name none;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none, interned_name(""));
  EXPECT_STREQ(none.c_str(), "");

  // Order and comparison follow the text, not the order of interning.
  interned_name z("zz.c"), a("aa.c"), ab("aa.cc");
  EXPECT_TRUE(a < z);
  EXPECT_FALSE(z < a);
  EXPECT_TRUE(a < ab);
  EXPECT_LT(a.compare(z), 0);
  EXPECT_EQ(z.compare(interned_name(std::string("zz.c"))), 0);
  EXPECT_EQ(a, "aa.c");
  EXPECT_EQ(a, std::string("aa.c"));
  EXPECT_NE(a, "aa");
  EXPECT_EQ(a + ":" + "3", "aa.c:3");
  EXPECT_EQ("in " + a, "in aa.c");

  // A name with a NUL inside is its own name.
  std::string with_nul("aa.c\0x", 6);
  interned_name n(with_nul);
  EXPECT_EQ(n.size(), 6u);
  EXPECT_NE(n, a);

  source_position p{"aa.c", 4};
  p.file_name = std::string("zz.c");
  EXPECT_EQ(p, (source_position{z, 4}));
}

}  // namespace
