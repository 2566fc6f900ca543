// For the tests of the runtime programs: catalogs compiled by this build's
// pocompile into the directory layout the lookup searches.
#ifndef TESTS_PROGRAMS_INSTALL_CATALOG_H
#define TESTS_PROGRAMS_INSTALL_CATALOG_H

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/harness/harness.h"

namespace install_catalog_test {

inline void mkdirs(const std::string &path) {
  for (size_t p = 1; p <= path.size(); p++)
    if (p == path.size() || path[p] == '/') mkdir(path.substr(0, p).c_str(), 0755);
}

// Compiles PO into DIR/LOCALE/LC_MESSAGES/DOMAIN.mo.
inline void install(const harness::temp_dir &dir, const std::string &locale,
                    const std::string &domain, const std::string &po) {
  std::string d = dir.path() + "/" + locale + "/LC_MESSAGES";
  mkdirs(d);
  std::string in = dir.write(domain + "-" + locale + ".po", po);
  auto r = harness::run("pocompile", {"-o", d + "/" + domain + ".mo", in});
  ASSERT_EQ(r.status, 0) << r.err;
}

}  // namespace install_catalog_test

#endif
