#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "lib/malloca.h"
#include "lib/replace-file.h"
#include "lib/xalloc.h"
#include "tests/harness/harness.h"

// Out of line, so that the compiler cannot see that a caller which may not
// throw calls it, and does not warn about what the test does on purpose.
[[noreturn]] __attribute__((noinline)) void throw_bad_alloc() { throw std::bad_alloc(); }

extern void *mmalloca_results[257];

// Impossible requests must reach our null check under the address
// sanitizer too, instead of stopping in the sanitizer's allocator.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }

static bool in_chain(void *p) {
  size_t k = reinterpret_cast<uintptr_t>(p) % 257;
  for (void *q = mmalloca_results[k]; q != nullptr;
       q = *reinterpret_cast<void **>(static_cast<char *>(q) - 16))
    if (q == p) return true;
  return false;
}

TEST(CheckedAllocation, ZeroSizesNeverGiveNull) {
  void *p = xmalloc(0);
  EXPECT_NE(p, nullptr);
  p = xrealloc(p, 0);
  EXPECT_NE(p, nullptr);
  free(p);
  void *z = xzalloc(64);
  EXPECT_EQ(memcmp(z, std::string(64, '\0').data(), 64), 0);
  free(z);
}

TEST(CheckedAllocation, OversizedRequestsEndWithMemoryExhausted) {
  const size_t bound = SIZE_MAX / 8;
  EXPECT_EXIT(xnboundedmalloc(bound + 1, bound, 8), testing::ExitedWithCode(1), "memory exhausted");
  EXPECT_EXIT(xnmalloc(SIZE_MAX / 2 + 1, 2), testing::ExitedWithCode(1), "memory exhausted");
  EXPECT_EXIT(xmalloc(SIZE_MAX - 8), testing::ExitedWithCode(1), "memory exhausted");
  // A product that wraps to 0 must not be taken for a request of 0 bytes.
  EXPECT_EXIT(xcalloc((SIZE_MAX >> 1) + 1, 2), testing::ExitedWithCode(1), "memory exhausted");
  EXPECT_EXIT(
      {
        xmalloc_exit_failure = 0;
        xalloc_die();
      },
      testing::ExitedWithCode(1), "memory exhausted");
}

TEST(CheckedAllocation, StatusFollowsExitFailure) {
  EXPECT_EXIT(
      {
        xmalloc_exit_failure = 3;
        xalloc_die();
      },
      testing::ExitedWithCode(3), "memory exhausted");
}

TEST(CheckedAllocation, ConcatenatedFilename) {
  struct {
    const char *dir, *name, *suffix, *expected;
  } cases[] = {
      {"dir", "file", nullptr, "dir/file"},
      {"dir/", "file", ".po", "dir/file.po"},
      {"", "file", ".mo", "file.mo"},
      {"/", "etc", nullptr, "/etc"},
  };
  for (auto &c : cases) {
    char *s = xconcatenated_filename(c.dir, c.name, c.suffix);
    EXPECT_STREQ(s, c.expected) << c.dir << " + " << c.name;
    free(s);
  }
}

TEST(CheckedAllocation, Asprintf) {
  std::string big(1000, 'y');
  char *s = xasprintf("%s-%d-%s", "a", 42, big.c_str());
  EXPECT_EQ(std::string(s), "a-42-" + big);
  free(s);
}

// The scratch blocks must be released in the function that made them, so
// each probe runs in its own frame.
static bool scratch_is_heap(size_t n) {
  void *p = malloca(n);
  memset(p, 0xab, n);
  bool heap = in_chain(p);
  freea(p);
  EXPECT_FALSE(in_chain(p));
  return heap;
}

TEST(ScratchBlocks, StackBelowBoundaryHeapFromIt) {
  EXPECT_FALSE(scratch_is_heap(1));
  EXPECT_FALSE(scratch_is_heap(4015));
  EXPECT_TRUE(scratch_is_heap(4016));
  EXPECT_TRUE(scratch_is_heap(100000));
}

TEST(ScratchBlocks, HugeRequestsFailWithoutAllocating) {
  EXPECT_EQ(mmalloca(SIZE_MAX - 15), nullptr);
  EXPECT_EQ(mmalloca(SIZE_MAX), nullptr);
  freea(nullptr);
}

TEST(ScratchBlocks, FakeMagicBeforeForeignPointerIsIgnored) {
  alignas(16) unsigned char buf[64];
  uint32_t magic = 0x1415fb4a;
  memcpy(buf + 32 - 4, &magic, 4);
  freea(buf + 32);  // not in any chain: must be left alone
  SUCCEED();
}

TEST(ScratchBlocks, SharedBucketReleasesInEitherOrder) {
  // Collect heap blocks until two share a bucket.
  std::vector<void *> blocks;
  void *a = nullptr, *b = nullptr;
  for (int i = 0; i < 600 && a == nullptr; i++) {
    void *p = mmalloca(4016);
    ASSERT_NE(p, nullptr);
    for (void *q : blocks)
      if (reinterpret_cast<uintptr_t>(q) % 257 == reinterpret_cast<uintptr_t>(p) % 257) {
        a = q;
        b = p;
        break;
      }
    if (a == nullptr) blocks.push_back(p);
  }
  ASSERT_NE(a, nullptr);
  // Release the older one first (it sits deeper in the chain), then the other.
  freea(a);
  EXPECT_FALSE(in_chain(a));
  EXPECT_TRUE(in_chain(b));
  freea(b);
  EXPECT_FALSE(in_chain(b));
  for (void *q : blocks)
    if (q != a) freea(q);
  for (void *q : blocks) EXPECT_FALSE(in_chain(q));
}

TEST(ScratchBlocks, CheckedScratchNeverNull) {
  void *p = xmmalloca(5000);
  EXPECT_TRUE(in_chain(p));
  freea(p);
  EXPECT_EXIT(xmmalloca(SIZE_MAX - 10), testing::ExitedWithCode(1), "memory exhausted");
}

// Failed allocations of the C++ library end the program as ours do, and the
// temporary file of a pending output goes with it.
TEST(CheckedAllocation, FailedNewEndsWithMemoryExhausted) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reports a failed operator new itself";
#else
  harness::temp_dir d;
  std::string target = d.write("out.po", "old");
  volatile size_t huge = SIZE_MAX / 4;
  EXPECT_EXIT(
      {
        xalloc_install_handlers();
        static replace_file rf;
        replace_file_open(&rf, target.c_str(), false);
        char *p = new char[huge];
        p[0] = 0;
      },
      testing::ExitedWithCode(1), "memory exhausted");
  EXPECT_EXIT(
      {
        xalloc_install_handlers();
        // Escaping a function that may not throw: the end of the program.
        []() noexcept { throw_bad_alloc(); }();
      },
      testing::ExitedWithCode(1), "memory exhausted");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.path()),
                          std::filesystem::directory_iterator()),
            1);
#endif
}
