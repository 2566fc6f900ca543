// Fuzzes both MO readers: the run-time loader (which must refuse or accept
// without ever reading outside the file) and the decompiler's parser (which
// must report a problem instead of crashing).
#include <cstddef>
#include <cstdint>
#include <string>

#include "libmoro/mo-file.h"
#include "libtralatosrc/message.h"
#include "src/podecompile/read-mo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (auto cat = moro::mo_catalog_from_bytes(data, size)) {
    const char *t;
    size_t len, index;
    for (const char *key : {"", "a",
                            "ctx\x04"
                            "a",
                            "%ld bytes", "Hello"})
      if (moro::mo_catalog_find(cat.get(), key, &t, &len, &index)) {
        volatile char sink = len > 0 ? t[len - 1] : t[0];
        (void)sink;
      }
  }
  message_list *mlp = message_list_alloc(false);
  std::string diagnostic;
  read_mo_image(mlp, "fuzz.mo", reinterpret_cast<const char *>(data), size, &diagnostic);
  message_list_free(mlp, 0);
  return 0;
}
