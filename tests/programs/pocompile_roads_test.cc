// pocompile keeps the messages of MO output from PO input lean; the records
// every other output needs stay available under POCOMPILE_ROAD=general.
// Both must write the same bytes and say the same things, for every PO
// catalog of the test data, alone and together, under options that steer
// what is kept and what is checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> all_po_fixtures() {
  std::vector<std::string> files;
  for (const auto &e : fs::recursive_directory_iterator(harness::data_path("")))
    if (e.is_regular_file() && e.path().extension() == ".po") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

struct outcome {
  int status;
  std::string out, err;
  std::map<std::string, std::string> files;  // what the run left in its directory
};

outcome compile(const std::vector<std::string> &args, bool general) {
  harness::temp_dir dir;
  harness::run_options o;
  o.cwd = dir.path();
  if (general) o.env.push_back({"POCOMPILE_ROAD", "general"});
  harness::run_result r = harness::run("pocompile", args, o);
  outcome c{r.status, r.out, r.err, {}};
  for (const auto &e : fs::directory_iterator(dir.path()))
    c.files[e.path().filename().string()] = harness::read_file(e.path().string());
  return c;
}

void expect_same_roads(const std::vector<std::string> &args, const std::string &what) {
  outcome lean = compile(args, false), general = compile(args, true);
  SCOPED_TRACE(what);
  EXPECT_EQ(lean.status, general.status);
  EXPECT_EQ(lean.out, general.out);
  EXPECT_EQ(lean.err, general.err);
  EXPECT_EQ(lean.files.size(), general.files.size());
  for (const auto &[name, bytes] : general.files) {
    auto it = lean.files.find(name);
    ASSERT_NE(it, lean.files.end()) << name;
    EXPECT_TRUE(it->second == bytes) << name << " differs";
  }
}

// Option sets that change what is kept (fuzzy, untranslated), what is
// checked and reported, and how the file is laid out.
const std::vector<std::vector<std::string>> option_sets = {
    {},
    {"-o", "out.mo"},
    {"-c", "--statistics", "-o", "out.mo"},
    {"-f", "-C", "--check-accelerators", "-v", "-v", "-o", "out.mo"},
    {"--use-untranslated", "--check-format", "-a", "8", "--endianness=big", "-o", "out.mo"},
    {"--no-hash", "--check-header", "--check-domain", "--strict", "-o", "out"},
    {"-o", "-"},
};

TEST(PocompileRoads, EveryFixtureAlone) {
  std::vector<std::string> files = all_po_fixtures();
  ASSERT_GT(files.size(), 20u);
  for (const std::string &f : files)
    for (const auto &opts : option_sets) {
      std::vector<std::string> args = opts;
      args.push_back(f);
      std::string what = f;
      for (const std::string &a : opts) what += " " + a;
      expect_same_roads(args, what);
    }
}

// Several inputs into one domain meet each other's keys: duplicates across
// files, and obsolete entries that only count within their own file.
TEST(PocompileRoads, FixturesTogether) {
  std::vector<std::string> ours;
  for (const char *name : {"keys.po", "fuzzy-header.po", "duplicate.po", "domains.po"})
    ours.push_back(harness::data_path(std::string("pocompile/") + name));
  for (const auto &opts : option_sets) {
    std::vector<std::string> args = opts;
    args.insert(args.end(), ours.begin(), ours.end());
    expect_same_roads(args, "together");
    // Without the header that would clash, the files compile into one.
    std::vector<std::string> two = opts;
    two.push_back(harness::data_path("pocompile/no-header.po"));
    two.push_back(harness::data_path("pocompile/keys.po"));
    expect_same_roads(two, "no-header + keys");
  }
}

}  // namespace
