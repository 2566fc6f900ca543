// Fuzzes the locale alias reader: any file contents give some pairs or
// none, never a crash or a read outside the pool as the table grows.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "src/pocreate/localealias.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static std::string dir;
  if (dir.empty()) {
    char tmpl[] = "/tmp/tralato-fuzz-alias-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) abort();
    dir = tmpl;
    atexit([] { rmdir(dir.c_str()); });
  }
  std::string file = dir + "/locale.alias";
  FILE *fp = fopen(file.c_str(), "wb");
  if (fp == nullptr) abort();
  fwrite(data, 1, size, fp);
  fclose(fp);
  locale_alias_path_reset((dir + "::" + dir + "/none").c_str());
  // The first word of the input, and a few fixed names.
  std::string first(reinterpret_cast<const char *>(data), size < 16 ? size : 16);
  first = first.substr(0, first.find_first_of(" \t\n"));
  for (const std::string &name : {first, std::string("a"), std::string("francais")})
    if (const char *v = _nl_expand_alias(name.c_str())) {
      volatile char sink = v[0];
      (void)sink;
    }
  unlink(file.c_str());
  return 0;
}
