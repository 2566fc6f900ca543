// nodeident against the C library's own host-name query.
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

// gethostname need not write a terminator when it cuts a name short, so the buffer starts zeroed
// and is offered one byte less than it holds: the last byte stays zero. A failed call gives "",
// which the test rejects before it builds any expectation.
std::string host_name() {
  char buf[HOST_NAME_MAX + 1] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return "";
  return buf;
}

TEST(Nodeident, Formats) {
  std::string name = host_name();
  ASSERT_FALSE(name.empty());
  // Without a dot, find returns npos and substr keeps the whole name, so the short and long forms
  // are then equal. "a.b.c" gives "a".
  std::string first_label = name.substr(0, name.find('.'));
  struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{}, name + "\n"},
      {{"-f"}, name + "\n"},
      {{"--fqdn"}, name + "\n"},
      {{"--long"}, name + "\n"},
      {{"-s"}, first_label + "\n"},
      {{"--short"}, first_label + "\n"},
      {{"-s", "-f"}, name + "\n"},  // the last option wins
      {{"-f", "-s"}, first_label + "\n"},
      {{"-i"}, ""},
      {{"--ip-address"}, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    auto r = harness::run("nodeident", c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

TEST(Nodeident, Errors) {
  auto r = harness::run("nodeident", {"extra"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "nodeident: too many arguments\n");
  r = harness::run("nodeident", {"-x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "nodeident: invalid option -- 'x'\nTry 'nodeident --help' for more information.\n");
  r = harness::run("nodeident", {"--help"});
  EXPECT_EQ(r.status, 0);
  // rfind from position 0 can match only at the start, so this is a prefix test and the option
  // list below may change freely.
  EXPECT_EQ(r.out.rfind("Usage: nodeident [OPTION]\n\nPrint the machine's nodeident.\n", 0), 0u);
}

}  // namespace
