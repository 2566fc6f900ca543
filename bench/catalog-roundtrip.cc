// Reads a catalog through the library and writes it again: the program the
// catalog benchmark times.  Usage: catalog-roundtrip INPUT OUTPUT [--times]
#include <chrono>
#include <cstdio>
#include <cstring>

#include "lib/progname.h"
#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/write-catalog.h"

int main(int argc, char **argv) {
  set_program_name(argv[0]);
  if (argc < 3) {
    fprintf(stderr, "Usage: %s INPUT OUTPUT [--times]\n", argv[0]);
    return 1;
  }
  bool times = argc > 3 && strcmp(argv[3], "--times") == 0;
  auto t0 = std::chrono::steady_clock::now();
  msgdomain_list *mdlp = read_catalog_file(argv[1], input_format_po);
  auto t1 = std::chrono::steady_clock::now();
  msgdomain_list_print(mdlp, argv[2], output_format_po, true, false);
  auto t2 = std::chrono::steady_clock::now();
  msgdomain_list_free(mdlp);
  if (times)
    printf("read %.3f s, write %.3f s\n", std::chrono::duration<double>(t1 - t0).count(),
           std::chrono::duration<double>(t2 - t1).count());
  return 0;
}
